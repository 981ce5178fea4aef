/*
 * Keeps the album's windowless state and drives it from the root folder down to the listed items.
 * PrepareRoot recovers interrupted category copies, loads the categories (making "User0" when
 * there are none), recovers interrupted placements and reports what recovery left, each report
 * once. FillAlbum shows the categories, picks the preselected one and opens it. OpenCategory
 * resets the entries, shows row 0 ("Add from Web") and asks the lazily made lister for the folder.
 * Deliver then appends the lister's batches in order, numbering rows from 1 so that row r is
 * entries_[r - 1].
 */
#include "album/logic/AlbumCore.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "album/data/CategoryInfo.h"
#include "album/data/FileOperation.h"
#include "album/logic/AlbumNotifyInterface.h"
#include "album/logic/AlbumStrings.h"
#include "album/logic/AlbumView.h"
#include "album/logic/ItemReader.h"
#include "platform/io/Paths.h"

namespace album {

namespace fs = std::filesystem;

namespace {

// Makes backslashes forward slashes so that later rfind('/') and comparisons see a single
// separator.
std::string Slashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// The size check keeps a lone "/" as the root; "a//" becomes "a".
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// A folder path in one spelling for comparing: forward slashes, "." and ".." resolved,
// no trailing slash, upper case.
std::string ComparableFolder(const std::string& path) {
    // Example: "C:\Album\.\User0\" becomes "C:/Album/./User0/", then "C:/Album/User0/" after
    // normalising, then "C:/ALBUM/USER0".
    std::string s = WithoutTrailingSlash(fs::path(Slashes(path)).lexically_normal().string());
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// notify_ starts on the core's own do-nothing interface, so notify() has an object even before the
// host sets one.
AlbumCore::AlbumCore(AlbumView& view, const AlbumStrings& strings, ItemReader& reader, Trash* trash)
    : view_(view), strings_(strings), reader_(reader), trash_(trash),
      ownNotify_(std::make_unique<CAlbumNotifyInterface>()), categories_(std::make_unique<CCategoryInfo>()),
      sink_(std::make_unique<CAlbumCommandSink>(*this)) {
    notify_ = ownNotify_.get();
}

AlbumCore::~AlbumCore() {
    lister_.reset();  // joins the worker before the state it reads goes
}

// Examples: "a\b\cat.ini" gives "a/b", "cat.ini" gives ".", and "/cat.ini" gives "/".
void AlbumCore::SetCategoryIniFile(const std::string& path) {
    std::string p = Slashes(path);
    size_t slash = p.rfind('/');
    root_ = slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : p.substr(0, slash));
}

void AlbumCore::SetPreSelectInfo(const std::string& categoryPath, const std::string& fileName) {
    preselectCategory_ = categoryPath;
    preselectFile_ = fileName;
}

// Null returns notify_ to the core's own interface instead of leaving it null.
void AlbumCore::SetNotify(CAlbumNotifyInterface* notify) { notify_ = notify ? notify : ownNotify_.get(); }

// The lister is made on first use; each batch it produces goes through Deliver.
ItemInfoThread& AlbumCore::lister() {
    if (!lister_)
        lister_ = std::make_unique<ItemInfoThread>(view_, reader_, [this](ListBatch&& batch) { Deliver(std::move(batch)); });
    return *lister_;
}

bool AlbumCore::PrepareRoot() {
    // An unset root fails before any folder is touched.
    if (root_.empty()) return false;
    // What category pastes killed while copying left goes before the categories are read.
    std::vector<std::string> report;
    CFileOperation::RecoverCategoryCopies(root_, &report);
    bool found = categories_->Load(root_);
    if (!found) {
        std::error_code ec;
        fs::create_directories(root_, ec);
        fs::create_directory(fs::path(root_) / "User0", ec);
        if (ec || !fs::is_directory(fs::path(root_) / "User0")) return false;
        // Loading again makes the new "User0" folder entry 0, which is then named.
        if (!categories_->Load(root_) || categories_->Count() == 0) return false;
        categories_->SetName(0, strings_.Load(text::kNewCategory));
        std::string error;
        if (!categories_->WriteInfo(0, &error)) view_.MessageBox(error, strings_.Load(text::kRenameCaption), 0);
    }
    // Errors from writing category info during Load are shown, not returned; PrepareRoot still
    // succeeds.
    for (const std::string& error : categories_->WriteErrors())
        view_.MessageBox(error, strings_.Load(text::kRenameCaption), 0);
    // Pastes that were killed half-way are finished or undone before anything is listed; the
    // user is told what was done, and what was left alone.
    if (trash_)
        for (const CategoryEntry& e : categories_->Entries())
            CFileOperation::RecoverPlacements(e.folder, *trash_, &report);
    // leftAloneShown_ outlives each call, so a later Refresh does not repeat the same report.
    for (const std::string& left : report) {
        if (std::find(leftAloneShown_.begin(), leftAloneShown_.end(), left) != leftAloneShown_.end()) continue;
        leftAloneShown_.push_back(left);
        view_.MessageBox(left, strings_.Load(text::kRenameCaption), 0);
    }
    // A category index beyond a shrunken list is dropped rather than kept pointing at another
    // folder.
    if (currentCategory_ >= static_cast<int>(categories_->Count())) currentCategory_ = -1;
    return true;
}

void AlbumCore::ShowCategories() {
    std::vector<CategoryRow> rows;
    for (const CategoryEntry& e : categories_->Entries()) rows.push_back({e.name, e.folder});
    view_.FillCategories(rows);
}

void AlbumCore::SetCurrentCategory(int index) {
    // Any out-of-range index, -1 included, clears both the index and the path.
    if (index < 0 || index >= static_cast<int>(categories_->Count())) {
        currentCategory_ = -1;
        currentPath_.clear();
        return;
    }
    currentCategory_ = index;
    currentPath_ = categories_->At(index).folder;
}

bool AlbumCore::FillAlbum() {
    ShowCategories();
    // Neither list is active until one gets focus again.
    categoryListActive = itemListActive = false;
    if (categories_->Count() == 0) return false;
    int chosen = 0;
    if (!preselectCategory_.empty()) {
        std::string wanted = ComparableFolder(preselectCategory_);
        // The loop does not stop at a match, so the last matching category wins; with no match,
        // category 0 is opened.
        for (size_t i = 0; i < categories_->Count(); ++i)
            if (ComparableFolder(categories_->At(i).folder) == wanted) chosen = static_cast<int>(i);
    }
    SetCurrentCategory(chosen);
    OpenCategory(currentPath_);
    view_.SelectCategory(chosen);
    sink_->CategorySelected();
    return true;
}

bool AlbumCore::OpenCategory(const std::string& path) {
    std::error_code ec;
    if (path.empty() || !fs::is_directory(path, ec)) return false;
    // currentPath_ is kept without a trailing slash; the request below adds one, matching
    // AlbumEntry::folder.
    currentPath_ = WithoutTrailingSlash(Slashes(path));
    // Clearing entries_ before the request makes Deliver accept only a batch starting at row 1.
    entries_.clear();
    listed_ = false;
    view_.ClearItems();
    ItemRow web;
    web.index = 0;
    web.columns = {strings_.Load(text::kAddFromWeb)};
    view_.InsertItems({web});
    lister().Request({type_, currentPath_ + "/"});
    return true;
}

bool AlbumCore::Refresh() {
    view_.ClearThumbnails();
    if (!PrepareRoot()) return false;
    return FillAlbum();
}

bool AlbumCore::RefreshItems() { return OpenCategory(currentPath_); }

bool AlbumCore::IsMultiSelected() const { return view_.SelectedItems().size() > 1; }

const AlbumEntry* AlbumCore::Entry(int row) const {
    // Row 1 maps to entries_[0]; row 0, the web row, gives null.
    return row >= 1 && row <= static_cast<int>(entries_.size()) ? &entries_[row - 1] : nullptr;
}

int AlbumCore::FindRow(const std::string& name) const {
    if (name.empty()) return -1;
    auto same = [&](const std::string& s) { return platform::io::EqualsNoCase(s, name); };
    for (size_t i = 0; i < entries_.size(); ++i) {
        const AlbumEntry& e = entries_[i];
        // Without a dot, rfind gives npos and the whole file name is kept.
        const std::string bare = e.fileName.substr(0, e.fileName.rfind('.'));
        if (same(e.displayName) || same(e.stem) || same(e.fileName) || same(bare)) return static_cast<int>(i) + 1;
    }
    return -1;
}

AlbumEntry* AlbumCore::MutableEntry(int row) {
    return row >= 1 && row <= static_cast<int>(entries_.size()) ? &entries_[row - 1] : nullptr;
}

void AlbumCore::Deliver(ListBatch&& batch) {
    // With 12 entries listed, only a batch whose first row is 13 is taken; stale or repeated
    // batches are dropped whole.
    if (batch.first != static_cast<int>(entries_.size()) + 1) return;  // not the continuation
    std::vector<ItemRow> rows;
    rows.reserve(batch.entries.size());
    int preselected = -1;
    for (AlbumEntry& entry : batch.entries) {
        entries_.push_back(std::move(entry));
        const AlbumEntry& e = entries_.back();
        int row = static_cast<int>(entries_.size());
        rows.push_back({row, e.columns, e.folder + e.thumbnailKey});
        // The match is on thumbnailKey, so for cards and frames it is the Thumbnail field, not the
        // file name; only the batch's first match is selected.
        if (preselected < 0 && !preselectFile_.empty() && e.thumbnailKey == preselectFile_) preselected = row;
    }
    view_.InsertItems(rows);
    if (preselected > 0) {
        view_.SelectOnlyItem(preselected);
        sink_->ShowItem();
        // The host may have opened another category while hearing of the selection.
        if (!lister_ || lister_->Generation() != batch.generation) return;
    }
    if (batch.last) {
        // listed_ turns true only on the last batch, which is what ListingComplete reports.
        listed_ = true;
        view_.RepaintItems();
    }
}

}  // namespace album
