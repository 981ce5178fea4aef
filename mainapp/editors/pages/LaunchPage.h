#pragma once
// A page of buttons, each asking the host for one editor launch; shared by the stand-in
// create-model and create-script pages. The page's layout is "<name>.cnt" in the content
// folder's "create" folder, its texts the section <name> of "<name>.ini" beside it. A
// launch the host refuses is reported in a message box; an editor's save shows in the
// child "#SAVED" and becomes the remembered last model or script. The fitting editor is
// asked to save a new model into the model album's category where the card and messenger
// pages open that album.
#include <span>
#include <string>

#include "framework/QVZOProcBase.h"

namespace createpages {

enum class Editor { Fitting, Script, Web };

struct LaunchButton {
    const char* child;
    Editor editor;
    int function;
    // Which file goes with the request: none, the last model, the last script, or one the
    // user picks (a picture or a wave).
    enum class File { None, LastModel, LastScript, Picture, Wave } file = File::None;
};

class CLaunchPage : public CQVZOProcBase {
public:
    CLaunchPage(const char* name, std::span<const LaunchButton> buttons);

    int InitProc() override;
    int StartProc() override;
    int LeaveProc() override;
    void DeactiveProc() override;
    int DestroyProc() override;
    void OnRefresh(int kind, const char* folder, const char* file) override;
    int ChildClick(int index, const char* name) override;

    // The folder of the page's layout, with a trailing '/'.
    std::string ContentFolder() const;

protected:
    // A file for the request; empty when the user cancels.
    virtual std::string ChooseFile(LaunchButton::File kind);
    // Tells the user that the editor did not start.
    virtual void ReportFailure(const char* child);

private:
    int Launch(const LaunchButton& button);

    std::string name_;
    std::span<const LaunchButton> buttons_;
};

}  // namespace createpages
