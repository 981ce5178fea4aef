#pragma once
// The album's commands. The toolbar, the context menus, the keys and the lists' notices
// call these; each acts on the active list (the one last focused) of the album it serves.
// File commands never delete for good: what is replaced or deleted goes to the trash, and
// without a trash they refuse. Names are checked before any file is touched.
#include <string>

namespace album {

class AlbumCore;
struct FileOpResult;

class CAlbumCommandSink {
public:
    explicit CAlbumCommandSink(AlbumCore& core) : core_(core) {}
    virtual ~CAlbumCommandSink() = default;
    virtual int MoveUp();
    virtual int MoveDown();
    virtual int Copy();
    virtual int Cut();
    virtual int Delete();
    virtual int Paste();
    virtual int NewCategory();
    virtual int RequestExpressionEditor();
    virtual int RequestDovazozEditor();
    virtual int RequestPageSmith();
    virtual int RequestMail();
    virtual int ToggleView();
    virtual int NoItemSelected();
    virtual int ItemSelected();
    virtual int CategorySelected();
    virtual int DisableAllButtons();
    virtual int OpenCurrentCategory();
    virtual int CategoryListKillFocus();
    virtual int CategoryListFocused();
    virtual int GoToInternet();
    virtual int ShowItem();
    virtual int Reserved22();
    virtual int ItemListFocused();
    virtual int ItemDoubleClicked();
    virtual int RenameItem(int item, int column, const char* name);
    virtual int Refresh();
    virtual void Reserved27();
    virtual int ShowMessage(const char* text, const char* caption, unsigned type);
    virtual int IsClipboardFull();
    virtual int ClipboardHoldsItems();

    // Our own: renames the current category (label editing of the category list); the
    // message id shown when refused, 0 on success.
    int RenameCategory(int index, const char* name);
    // Why the last command that failed on a file failed (the system's reason, with the file),
    // for callers without message boxes; empty when none did since ForgetFailure.
    const std::string& LastFailure() const { return lastFailure_; }
    void ForgetFailure() { lastFailure_.clear(); }

private:
    int MoveCategory(int step);
    int PasteCategory();
    int PasteItems();
    int DeleteItems();
    int DeleteCategory();
    bool ShowSelected(bool doubleClick);
    void ReportFailed(const FileOpResult& result);
    void Enable(const char* name, bool on);
    int Say(int id, const std::string& arg = {}, unsigned type = 0);

    AlbumCore& core_;
    std::string lastFailure_;
};

}  // namespace album
