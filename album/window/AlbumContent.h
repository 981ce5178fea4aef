#pragma once
// The album panel: a skinned panel whose child "#category" holds the category list (a list
// view, id 53987), "#image" the item list (id 53988) and "#toolbar" the album toolbar. It
// shows the album's window-free state (AlbumCore) as the AlbumView those lists implement,
// turns the lists' notices, keys and right clicks into the album's commands, and draws the
// lists through its list handler.
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "album/data/ThumbnailCache.h"
#include "album/logic/AlbumCore.h"
#include "album/logic/AlbumView.h"
#include "album/window/AlbumListHandler.h"
#include "album/window/AlbumToolbar.h"
#include "album/window/ResourceDll.h"
#include "panel/content/Content.h"
#include "platform/win/ListView.h"

namespace album {

class ItemReader;
class Trash;

inline constexpr int kCategoryListId = 53987;
inline constexpr int kItemListId = 53988;

class CAlbumContent : public panel::CContent, public AlbumView {
public:
    // `reader` and `trash` null: the album's own reader and the desktop trash. `resources`
    // null: the bundle beside the running program over the album's own resources.
    CAlbumContent(ItemReader* reader = nullptr, Trash* trash = nullptr, const CResourceDll* resources = nullptr);
    ~CAlbumContent() override;

    // ---- Set-up, as the control calls it ----------------------------------------------------
    void SetDisplayType(int type);
    void SetCategoryIniFile(const std::string& path) { core_.SetCategoryIniFile(path); }
    void SetPreSelectInfo(const std::string& category, const std::string& file) { core_.SetPreSelectInfo(category, file); }
    void SetNotify(CAlbumNotifyInterface* notify) { core_.SetNotify(notify); }
    void SetCategoryBkImage(const std::string& path) { categoryBk_ = path; }
    void SetThumbnailBkImage(const std::string& path) { thumbnailBk_ = path; }
    void SetMessageBoxContent(const std::string& path, const std::string& file, const std::string& imagePath,
                              const std::string& imageExt);
    void SetToolbarContent(const std::string& path, const std::string& file, const std::string& imageExt);
    void HideLaunchEditor() { core_.SetHideLaunchEditor(true); }
    // The message-box skin, the message profile and busy cursor from the folder above the
    // root, and the overwrite question's skin ("skip.cnt").
    void SetupSkins();
    bool PrepareRoot() { return core_.PrepareRoot(); }
    // Lists set up, the preselected category (else the first) opened, the toolbar made;
    // false when the toolbar cannot be made or there is no category.
    bool FillAlbum();
    bool Refresh();
    bool RefreshItems() { return core_.RefreshItems(); }
    bool IsMultiSelected() const { return core_.IsMultiSelected(); }
    // A toolbar child by name (any case); false when there is none.
    bool EnableToolbarButton(const std::string& name, bool enable) { return EnableButton(name, enable); }

    AlbumCore& core() { return core_; }
    const CResourceDll& resources() const { return *resources_; }
    platform::win::HWND categoryList() const { return categoryList_; }
    platform::win::HWND itemList() const { return itemList_; }
    CAlbumToolbar* toolbar() { return toolbar_.get(); }
    CThumbnailCache& thumbnails() { return thumbnails_; }
    DisplayType displayType() const { return core_.displayType(); }
    // The thumbnail key of an item row ("" for row 0 and rows not listed).
    std::string ThumbnailKeyOf(int row) const;
    bool contextMenuOpen() const { return menuOpen_; }

    // ---- The lists' notices (from the list handler) ------------------------------------------
    // Nonzero when handled; custom drawing is the handler's.
    int OnListNotify(int id, platform::win::NMHDR* header);

    // ---- AlbumView ---------------------------------------------------------------------------
    void FillCategories(const std::vector<CategoryRow>& rows) override;
    void SelectCategory(int index) override;
    int CurrentCategory() const override;
    void EditCategoryLabel(int index) override;
    void FocusList(ListKind list) override;
    void ClearItems() override;
    void InsertItems(const std::vector<ItemRow>& rows) override;
    int ItemCount() const override;
    std::vector<int> SelectedItems() const override;
    void SetItemSelected(int index, bool selected) override;
    void SelectOnlyItem(int index) override;
    void SetItemText(int index, const std::string& text) override;
    void SetItemThumbnail(int index, const std::string& thumbnailKey) override;
    void EditItemLabel(int index) override;
    void SetReportView(bool report) override;
    void RepaintItems() override;
    void ClearThumbnails() override;
    void InvalidateThumbnail(const std::string& path) override;
    bool EnableButton(std::string_view name, bool enable) override;
    void SetButtonState(std::string_view name, int state, int face) override;
    int MessageBox(const std::string& text, const std::string& caption, unsigned type) override;
    int MessageBox(const std::string& text, const std::string& caption,
                   const std::vector<panel::MSGBUTTONLIST>& buttons, bool skipSkin) override;
    void SetBusy(bool busy) override;
    void Post(std::function<void()> task) override;

protected:
    platform::win::DWORD BeforeProc(platform::win::HWND hwnd, platform::win::UINT message, platform::win::WPARAM w,
                                    platform::win::LPARAM l) override;

private:
    bool SetUpCategoryList();
    bool SetUpItemList();
    bool CreateToolbar();
    platform::win::HWND MakeList(const char* child, platform::win::DWORD style, int id);
    void SetColumns();
    void SetItemImageLists();
    int OnCategoryNotify(platform::win::NMHDR* header);
    int OnItemNotify(platform::win::NMHDR* header);
    void CategoryContextMenu();
    void ItemContextMenu();
    void OnKey(ListKind list, int key);
    void RunCommand(ListKind list, AlbumCommand command);
    void SelectAsClicked(int item);  // selects an item as a click would (the album hears of it)
    void RunPosted();

    // Tasks posted to the UI thread (first: the lister may post until the core is gone).
    std::mutex postMutex_;
    std::deque<std::function<void()>> posted_;
    platform::win::HWND postWindow_ = nullptr;
    std::unique_ptr<const CResourceDll> ownResources_;
    const CResourceDll* resources_;
    std::unique_ptr<ItemReader> ownReader_;
    std::unique_ptr<Trash> ownTrash_;
    CThumbnailCache thumbnails_;
    AlbumCore core_;
    CAlbumListHandler handler_;
    std::unique_ptr<CAlbumToolbar> toolbar_;
    platform::win::HWND categoryList_ = nullptr, itemList_ = nullptr;
    platform::win::HIMAGELIST categoryIcons_ = nullptr, largeImages_ = nullptr, smallImages_ = nullptr;
    std::vector<std::string> itemKeys_;  // thumbnail key per row
    std::string categoryBk_, thumbnailBk_;
    std::string messagePath_, messageFile_, messageImagePath_, messageImageExt_ = ".bmp";
    std::string toolbarPath_, toolbarFile_, toolbarImageExt_ = ".bmp";
    panel::CControlPreload* skipSkin_ = nullptr;
    platform::win::HCURSOR busyCursor_ = nullptr;
    bool ownBusyCursor_ = false;
    platform::win::HCURSOR cursorBefore_ = nullptr;
    bool menuOpen_ = false;
    int quiet_ = 0;  // nonzero while the album itself changes the lists (their notices are ignored)
};

}  // namespace album
