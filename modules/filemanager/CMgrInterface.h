#pragma once
// The call-backs the file manager's albums, tab contents and preview window make into the
// page. The base versions do nothing and answer 1; the page overrides them.

class CMgrInterface {
public:
    virtual ~CMgrInterface() = default;
    // new: 1 asks the editor for a new file, 0 to edit the selected one.
    virtual int LaunchExpressionEditor(int /*isNew*/) { return 1; }
    virtual int LaunchPageSmith(int /*isNew*/) { return 1; }
    virtual int LaunchDovazozEditor(int /*isNew*/) { return 1; }
    // state: 0 playing, 1 stopped, 2 paused, 3 at the end.
    virtual int ResetPlayerControlBar(int /*state*/) { return 1; }
    // Both empty when the album lost its selection.
    virtual int OnSelectTJMFile(const char* /*category*/, const char* /*path*/) { return 1; }
    // Answers whether the script differs from the one selected before.
    virtual int OnSelectTPSFile(const char* /*category*/, const char* /*path*/) { return 1; }
    // button: 0 launch, 1 create, 2 edit.
    virtual int ClickTJMToolbar(int /*button*/) { return 1; }
    virtual int ClickTPSToolbar(int /*button*/) { return 1; }
};
