#pragma once
// The album's state and operations without windows: the root and its categories, the
// current category and its entries, the preselection, the clipboard and delete list, which
// list is active, and the lister. The album's panel owns one and shows it through its
// AlbumView; the command-line tool drives one through a headless view.
#include <memory>
#include <string>
#include <vector>

#include "album/logic/AlbumClipboard.h"
#include "album/logic/AlbumCommandSink.h"
#include "album/logic/AlbumEntry.h"
#include "album/data/DisplayType.h"
#include "album/logic/ItemInfoThread.h"

namespace album {

class AlbumStrings;
class AlbumView;
class CAlbumNotifyInterface;
class CCategoryInfo;
class ItemReader;
class Trash;

class AlbumCore {
public:
    // `trash` may be null: then nothing is deleted or overwritten.
    AlbumCore(AlbumView& view, const AlbumStrings& strings, ItemReader& reader, Trash* trash);
    ~AlbumCore();
    AlbumCore(const AlbumCore&) = delete;
    AlbumCore& operator=(const AlbumCore&) = delete;

    // ---- Set-up ----------------------------------------------------------------------------
    void SetDisplayType(DisplayType type) { type_ = type; }
    DisplayType displayType() const { return type_; }
    // The root is the folder of that file, whatever the file's name.
    void SetCategoryIniFile(const std::string& path);
    const std::string& root() const { return root_; }  // without trailing slash
    // The category (compared without regard to case, after normalising) and the file name
    // (compared exactly) to select when the album is filled.
    void SetPreSelectInfo(const std::string& categoryPath, const std::string& fileName);
    const std::string& preselectedFile() const { return preselectFile_; }
    void ForgetPreselectedFile() { preselectFile_.clear(); }
    void SetNotify(CAlbumNotifyInterface* notify);
    CAlbumNotifyInterface& notify() { return *notify_; }
    void SetHideLaunchEditor(bool hide) { hideLaunchEditor_ = hide; }
    bool hideLaunchEditor() const { return hideLaunchEditor_; }

    // ---- Operations ----------------------------------------------------------------------
    // Loads the categories; a root without any gets "User0" named "New Category" (the root
    // is made when missing). false when a folder cannot be made.
    bool PrepareRoot();
    // Fills the category list, chooses the preselected category (else the first), opens
    // it, selects it and runs CategorySelected. false when there is no category.
    bool FillAlbum();
    // Makes `path` the current category and lists it; false when it is no folder.
    bool OpenCategory(const std::string& path);
    // Thumbnails forgotten, root prepared again, album filled again.
    bool Refresh();
    // The current category listed again.
    bool RefreshItems();
    bool IsMultiSelected() const;

    // ---- State the commands share ------------------------------------------------------------
    AlbumView& view() { return view_; }
    const AlbumStrings& strings() const { return strings_; }
    Trash* trash() { return trash_; }
    CCategoryInfo& categories() { return *categories_; }
    int currentCategory() const { return currentCategory_; }
    void SetCurrentCategory(int index);  // also its path
    // Shows the loaded categories in the category list.
    void ShowCategories();
    const std::string& currentCategoryPath() const { return currentPath_; }
    // Entry of a list row (1..); null for row 0 and rows not listed (yet).
    const AlbumEntry* Entry(int row) const;
    AlbumEntry* MutableEntry(int row);
    int EntryCount() const { return static_cast<int>(entries_.size()); }
    // The first listed row whose item is called `name`, without regard to case: its shown
    // name, its stem, its file name or that without the extension; -1 when none is.
    int FindRow(const std::string& name) const;
    AlbumClipboard& clipboard() { return clipboard_; }
    AlbumClipboard& deleteList() { return deleteList_; }
    bool categoryListActive = false;
    bool itemListActive = false;
    bool iconView = true;
    CAlbumCommandSink& sink() { return *sink_; }
    // Replaces the command sink (the window side may add to it).
    void SetSink(std::unique_ptr<CAlbumCommandSink> sink) { sink_ = std::move(sink); }

    // ---- Listing ---------------------------------------------------------------------------
    // Whether the newest listing has been delivered whole.
    bool ListingComplete() const { return listed_; }
    // The lister, for tuning batches in tests and benchmarks (made on first use).
    ItemInfoThread& lister();

private:
    void Deliver(ListBatch&& batch);

    AlbumView& view_;
    const AlbumStrings& strings_;
    ItemReader& reader_;
    Trash* trash_;
    CAlbumNotifyInterface* notify_;
    std::unique_ptr<CAlbumNotifyInterface> ownNotify_;
    std::unique_ptr<CCategoryInfo> categories_;
    std::unique_ptr<CAlbumCommandSink> sink_;
    DisplayType type_ = DisplayType::Models;
    std::string root_;
    std::string preselectCategory_, preselectFile_;
    bool hideLaunchEditor_ = false;
    int currentCategory_ = -1;
    std::string currentPath_;  // without trailing slash
    std::vector<AlbumEntry> entries_;
    bool listed_ = false;
    AlbumClipboard clipboard_, deleteList_;
    std::unique_ptr<ItemInfoThread> lister_;
    std::vector<std::string> leftAloneShown_;  // what recovery left, said once
};

}  // namespace album
