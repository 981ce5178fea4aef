#pragma once
// A choice page: a sub-page built round an album control where the user picks a card, a
// frame, a model or a script. One class for all of them; ChoicePageParams says which.
#include <memory>
#include <string>
#include <vector>

#include "framework/QVZOProcBase.h"
#include "modules/common/CAlbumWnd.h"
#include "modules/common/CInterface.h"
#include "modules/common/ChoicePageOwner.h"
#include "modules/common/ChoicePageParams.h"

namespace modules {

class CScriptPreview;
class ModuleStrings;

class CChoicePage final : public CQVZOProcBase, public CInterface {
public:
    // strings: the module's (for the messages); owner and strings outlive the page.
    CChoicePage(const ChoicePageParams& params, ChoicePageOwner* owner, const ModuleStrings* strings,
                platform::win::HWND mainWindow);
    ~CChoicePage() override;

    // The set-up once the panel is made from the page's layout: mapping, album host and
    // album, the preselection {folder, file}. 1, or 0 after a message.
    int SetUp(const char* folder, const char* file);

    int ChildClick(int index, const char* name) override;
    int ChildMouseMove(int index, const char* name, UINT keyFlags, short x, short y) override;
    void OnDialogCancel() override;

    // Album call-backs.
    void SelectCategoryAlbum(const char* category) override;
    void GoToInternet() override;
    void DoubleClickAlbumItem(char* path) override;
    void AlbumMultiSelected(int multi) override;
    void AlbumNoSelected() override;
    void Launch(int kind, char* path) override;

    const ChoicePageParams& params() const { return params_; }
    CAlbumWnd& albumWindow() { return album_; }
    bool previewOn() const { return previewOn_; }
    CScriptPreview* scriptPreview() const { return preview_.get(); }
    // The message ids shown so far (for tests and traces).
    const std::vector<int>& messages() const { return messages_; }
    // Whether the page's "ok" (and "Edit") can be clicked.
    bool CanChoose() const;
    // The cursor over children whose name starts after "#" (null: the system's hand).
    void SetHandCursor(platform::win::HCURSOR hand) { hand_ = hand; }

private:
    void Message(int id);
    void EnableChoose(bool on);
    void Choose(const std::string& item);
    void ClickNamed(const char* name);
    void TogglePreview();
    std::string ContentFolder() const;

    const ChoicePageParams& params_;
    ChoicePageOwner* owner_;
    const ModuleStrings* strings_;
    platform::win::HWND mainWindow_;
    CAlbumWnd album_;
    std::vector<panel::CCntMapping> mapping_;
    std::unique_ptr<CScriptPreview> preview_;
    bool previewOn_ = false;
    platform::win::HCURSOR hand_ = nullptr;
    std::vector<int> messages_;
};

}  // namespace modules
