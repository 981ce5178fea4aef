#include "album/logic/AlbumCommandSink.h"

#include <unistd.h>

#include <algorithm>

#include "album/data/CategoryInfo.h"
#include "album/data/FileOperation.h"
#include "album/data/ItemFileSet.h"
#include "album/data/NameCheck.h"
#include "album/logic/AlbumCore.h"
#include "album/logic/AlbumNotifyInterface.h"
#include "album/logic/AlbumStrings.h"
#include "album/logic/AlbumView.h"
#include "album/logic/MessageText.h"

namespace album {

namespace {

// Models and scripts are each a single file; cards and frames are a record whose files come from
// ItemFileSet.
bool IsFileKind(DisplayType type) { return type == DisplayType::Models || type == DisplayType::Scripts; }

constexpr unsigned kBoxOk = 0;
constexpr unsigned kBoxYesNo = 4;
// The answer a yes/no message box returns when Yes was chosen; every other answer counts as No.
constexpr int kAnswerYes = 6;

// Stands in when the album has no trash: every operation that would need one refuses.
class NoTrash final : public Trash {
public:
    bool Available(std::string* why) const override {
        if (why) *why = "no trash";
        return false;
    }
    bool MoveToTrash(const std::string&, std::string* error, const std::string&) override {
        if (error) *error = "no trash";
        return false;
    }
};

// The text after the last '/', such as "b" for "/a/b", or the whole string when there is no slash.
std::string LastPart(const std::string& folder) {
    size_t slash = folder.find_last_of('/');
    return slash == std::string::npos ? folder : folder.substr(slash + 1);
}

// For example, "/a/b" gives "/a", "/b" gives "/" and "b" gives ".".
std::string ParentOf(const std::string& folder) {
    size_t slash = folder.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : folder.substr(0, slash));
}

// "name", else "name(n)" with the smallest n from 1 that no category uses.
std::string FreeCategoryName(const CCategoryInfo& categories, const std::string& base, bool tryPlain) {
    // Paste passes tryPlain as false, so a copy is always numbered: "Trips" becomes "Trips(1)", or
    // "Trips(2)" if "Trips(1)" is taken. The loop ends at the first free name.
    if (tryPlain && !categories.NameInUse(base)) return base;
    for (int n = 1;; ++n) {
        std::string name = base + "(" + std::to_string(n) + ")";
        if (!categories.NameInUse(name)) return name;
    }
}

// Row 0 is not an item (ItemSelected treats it as "nothing selected"), so only rows above 0 are
// kept, in the order given.
std::vector<int> RealItems(const std::vector<int>& selected) {
    std::vector<int> rows;
    for (int row : selected)
        if (row > 0) rows.push_back(row);
    return rows;
}

}  // namespace

// ---- Helpers ----------------------------------------------------------------------------

void CAlbumCommandSink::Enable(const char* name, bool on) { core_.view().EnableButton(name, on); }

// lastFailure_ is set only while it is empty, so the first failure's reason wins. The
// rename-related messages get the rename caption and all others have none. The box's answer is
// returned.
int CAlbumCommandSink::Say(int id, const std::string& arg, unsigned type) {
    // A failed operation's box names what failed; the reason is kept for LastFailure.
    if (id == text::kOperationFailed && lastFailure_.empty()) lastFailure_ = arg;
    std::string caption = id == text::kFileExists || id == text::kCannotRename || id == text::kRenameFailed ||
                                  id == text::kNameEmpty || id == text::kNameTooLong
                              ? core_.strings().Load(text::kRenameCaption)
                              : std::string();
    return core_.view().MessageBox(FormatMessageText(core_.strings().Load(id), arg), caption, type);
}

// ---- Categories ---------------------------------------------------------------------------

int CAlbumCommandSink::MoveCategory(int step) {
    // Returns 0 when there is no valid current category. At either end of the list it returns 1
    // without moving anything.
    CCategoryInfo& categories = core_.categories();
    int index = core_.currentCategory();
    if (index < 0 || index >= static_cast<int>(categories.Count())) return 0;
    int other = index + step;
    if (other < 0 || other >= static_cast<int>(categories.Count())) return 1;
    categories.Exchange(static_cast<size_t>(index), static_cast<size_t>(other));
    std::string error;
    for (int i : {index, other})
        if (!categories.WriteInfo(static_cast<size_t>(i), &error)) Say(text::kOperationFailed, error, kBoxOk);
    // The moved folder is read before PrepareRoot rebuilds the list, so the same category can be
    // found again and selected.
    std::string moved = categories.At(static_cast<size_t>(other)).folder;
    if (!core_.PrepareRoot()) return 0;
    core_.ShowCategories();
    int now = categories.Find(moved);
    core_.SetCurrentCategory(now);
    core_.view().SelectCategory(now);
    return 1;
}

int CAlbumCommandSink::MoveUp() { return MoveCategory(-1); }
int CAlbumCommandSink::MoveDown() { return MoveCategory(+1); }

int CAlbumCommandSink::NewCategory() {
    // A new category can only be made from the category list.
    if (!core_.categoryListActive) return 0;
    CCategoryInfo& categories = core_.categories();
    std::string name = FreeCategoryName(categories, core_.strings().Load(text::kNewCategory), true);
    std::string error;
    // The folder is a new, unused name beginning with "User" under the album root.
    std::string folder = CFileOperation::UniqueFolder("User", core_.root(), &error);
    if (folder.empty()) {
        Say(text::kOperationFailed, error, kBoxOk);
        return 0;
    }
    categories.Append(folder, name, CCategoryInfo::kUnsetOrder);
    if (!categories.WriteInfo(categories.Count() - 1, &error)) Say(text::kOperationFailed, error, kBoxOk);
    if (!core_.PrepareRoot()) return 0;
    core_.ShowCategories();
    int index = categories.Find(folder);
    core_.SetCurrentCategory(index);
    core_.view().SelectCategory(index);
    // The new category is opened, and its label is put into edit mode so it can be named straight
    // away.
    OpenCurrentCategory();
    core_.view().EditCategoryLabel(index);
    return 1;
}

int CAlbumCommandSink::RenameCategory(int index, const char* name) {
    CCategoryInfo& categories = core_.categories();
    // A null name or an index out of range returns kNameEmpty without showing a box.
    if (!name || index < 0 || index >= static_cast<int>(categories.Count())) return text::kNameEmpty;
    std::string text = name;
    // Names over 200 bytes are refused; the comma operator shows the box and then returns its id.
    if (text.size() > 200) return Say(text::kNameTooLong, {}, kBoxOk), text::kNameTooLong;
    if (text.empty()) return Say(text::kNameEmpty, {}, kBoxOk), text::kNameEmpty;
    categories.SetName(static_cast<size_t>(index), text);
    std::string error;
    if (!categories.WriteInfo(static_cast<size_t>(index), &error)) Say(text::kOperationFailed, error, kBoxOk);
    core_.ShowCategories();
    core_.view().SelectCategory(index);
    core_.view().FocusList(ListKind::Categories);
    // Returns 0 once the name is set, even if writing it back failed.
    return 0;
}

// ---- Clipboard ----------------------------------------------------------------------------

int CAlbumCommandSink::Copy() {
    AlbumClipboard& clip = core_.clipboard();
    // From the item list, each selected row adds one entry across a, b, c and files. a holds the
    // file name for models and scripts, or the stem for cards and frames.
    if (core_.itemListActive) {
        std::vector<int> rows = RealItems(core_.view().SelectedItems());
        if (rows.empty()) return 0;
        clip.Clear();
        clip.operation = ClipOperation::Copy;
        clip.items = true;
        clip.type = core_.displayType();
        for (int row : rows) {
            const AlbumEntry* e = core_.Entry(row);
            if (!e) continue;
            clip.a.push_back(IsFileKind(clip.type) ? e->fileName : e->stem);
            clip.b.push_back(e->displayName);
            clip.c.push_back(e->folder);
            clip.files.push_back(e->fileName);
        }
        // If no selected row resolved to an entry, the clipboard is left empty and Paste stays as
        // it was.
        if (clip.a.empty()) return clip.Clear(), 0;
        Enable("Paste", true);
        clip.full = clip.holdsItems = true;
        return 1;
    }
    // From the category list the clipboard holds one category, and holdsItems stays false so that
    // ItemListFocused does not enable Paste for it.
    if (core_.categoryListActive) {
        int index = core_.currentCategory();
        if (index < 0 || index >= static_cast<int>(core_.categories().Count())) return 0;
        const CategoryEntry& category = core_.categories().At(static_cast<size_t>(index));
        clip.Clear();
        clip.operation = ClipOperation::Copy;
        clip.items = false;
        clip.type = core_.displayType();
        clip.a = {LastPart(category.folder)};
        clip.b = {category.name};
        clip.c = {category.folder};
        clip.categoryIndex = index;
        Enable("Paste", true);
        clip.full = true;
        clip.holdsItems = false;
        return 1;
    }
    return 0;
}

int CAlbumCommandSink::Cut() {
    if (!core_.itemListActive) return 0;
    bool wasItems = core_.itemListActive;
    int result = Copy();
    core_.itemListActive = wasItems;
    // The operation becomes Cut only when Copy succeeded; with nothing selected, Copy leaves the
    // clipboard untouched.
    if (result) core_.clipboard().operation = ClipOperation::Cut;
    return result;
}

int CAlbumCommandSink::Paste() {
    AlbumClipboard& clip = core_.clipboard();
    if (!clip.full || clip.size() == 0) return 0;
    // The items flag that Copy set decides between the item paste and the category paste.
    return clip.items ? PasteItems() : PasteCategory();
}

int CAlbumCommandSink::PasteCategory() {
    AlbumClipboard& clip = core_.clipboard();
    CCategoryInfo& categories = core_.categories();
    // A category paste needs an open category; the copy is placed beside it, in the current
    // category's parent folder.
    if (core_.currentCategoryPath().empty()) return 0;
    core_.view().SetBusy(true);
    // With tryPlain false the pasted category always gets a numbered name, even when the plain
    // name is free.
    std::string name = FreeCategoryName(categories, clip.b[0], false);
    std::string error;
    std::string folder = CFileOperation::UniqueFolder(CFileOperation::kCategoryCopyPrefix, ParentOf(core_.currentCategoryPath()), &error);
    if (folder.empty()) {
        core_.view().SetBusy(false);
        Say(text::kOperationFailed, error, kBoxOk);
        return 0;
    }
    NoTrash none;
    // Without a trash of its own the album uses NoTrash, so any step that needs a trash fails
    // instead of deleting.
    CFileOperation files(core_.trash() ? *core_.trash() : static_cast<Trash&>(none));
    // The category's files come as a whole: a paste that fails leaves no part of a category.
    FileOpResult copied = files.CopyFolderFiles(clip.c[0], folder);
    if (!copied.ok()) {
        ::rmdir(folder.c_str());
        core_.view().SetBusy(false);
        ReportFailed(copied);
        return 0;
    }
    categories.Append(folder, name, CCategoryInfo::kUnsetOrder);
    if (!categories.WriteInfo(categories.Count() - 1, &error)) Say(text::kOperationFailed, error, kBoxOk);
    // The paste counts as done only if the root can be read again; the busy state is cleared
    // either way.
    bool prepared = core_.PrepareRoot();
    if (prepared) {
        core_.ShowCategories();
        int index = categories.Find(folder);
        core_.SetCurrentCategory(index);
        core_.view().SelectCategory(index);
        core_.OpenCategory(core_.currentCategoryPath());
    }
    core_.view().SetBusy(false);
    return prepared ? 1 : 0;
}

// For example, failed paths "/x/a.tjm" and "/x/b.tjm" with the error "disk full" give "a.tjm,
// b.tjm (disk full)". With no failed paths the error alone is shown.
void CAlbumCommandSink::ReportFailed(const FileOpResult& result) {
    // The files that failed, and why the first one did.
    if (!result.error.empty()) lastFailure_ = result.error;
    std::string names;
    for (const std::string& path : result.failed) names += (names.empty() ? "" : ", ") + LastPart(path);
    if (names.empty()) names = result.error;
    else if (!result.error.empty()) names += " (" + result.error + ")";
    Say(text::kOperationFailed, names, kBoxOk);
}

int CAlbumCommandSink::PasteItems() {
    AlbumClipboard& clip = core_.clipboard();
    const DisplayType type = clip.type;
    const bool move = clip.operation == ClipOperation::Cut;
    const std::string target = core_.currentCategoryPath() + "/";
    // Items are pasted only into an open category of the same kind as the one shown when they were
    // copied.
    if (core_.currentCategoryPath().empty() || type != core_.displayType()) return 0;
    if (move) clip.holdsItems = false;

    NoTrash none;
    Trash& trash = core_.trash() ? *core_.trash() : static_cast<Trash&>(none);
    CFileOperation files(trash);
    FileOpResult failures;
    bool ask = true, stopped = false, sameFolder = false;
    core_.view().SetBusy(true);
    for (size_t k = 0; k < clip.size() && !stopped; ++k) {
        const std::string& source = clip.c[k];
        // A cut into its own category stops the whole paste. A card or frame copy into its own
        // category is refused, while a model or script gets a copy placed beside itself.
        const bool inPlace = CFileOperation::SameObject(source, target);
        if (inPlace && move) {
            Say(text::kMoveSameCategory, {}, kBoxOk);
            stopped = sameFolder = true;
            break;
        }
        if (inPlace && !IsFileKind(type)) {
            Say(text::kCardCopySameCategory, {}, kBoxOk);
            stopped = true;
            break;
        }
        // For a model or script, the file is taken only if it still exists; for a card or frame,
        // the record's whole file set is taken. A source with nothing left is reported as failed
        // and skipped.
        std::vector<std::string> names = IsFileKind(type)
                                             ? (CFileOperation::Exists(source + clip.a[k])
                                                    ? std::vector<std::string>{clip.a[k]}
                                                    : std::vector<std::string>{})
                                             : ItemFileSet(source, clip.files[k], type);
        if (names.empty()) {
            failures.failed.push_back(source + clip.a[k]);
            continue;
        }
        if (inPlace) {  // a copy of a model or script beside itself
            FileOpResult r = files.CopyBeside(source + clip.a[k]);
            if (!r.ok()) failures.failed.push_back(source + clip.a[k]);
            continue;
        }
        // The target's existing files for the same item are found by the same rule.
        std::vector<std::string> existing = IsFileKind(type)
                                                ? (CFileOperation::Exists(target + clip.a[k])
                                                       ? std::vector<std::string>{clip.a[k]}
                                                       : std::vector<std::string>{})
                                                : ItemFileSet(target, clip.files[k], type);
        if (!existing.empty()) {
            // Cancel ends the loop, No skips this item, and Yes to all stops asking for the items
            // that follow.
            if (ask) {
                int answer = core_.view().MessageBox(
                    FormatMessageText(core_.strings().Load(text::kOverwriteQuestion), clip.b[k]), "",
                    panel::OverwriteQuestionButtons(), true);
                if (answer == panel::kOverwriteCancel) break;
                if (answer == panel::kOverwriteNo) continue;
                if (answer == panel::kOverwriteYesAll) ask = false;
            }
            // Overwriting needs a trash, because the old item's files go there.
            if (!trash.Available()) {
                Say(text::kNoTrash, {}, kBoxOk);
                stopped = true;
                break;
            }
        }
        // The new files are put in place as a whole; what the old item had goes to the trash
        // only then, its files beyond the new one's included.
        std::vector<PlacedFile> placed;
        for (const std::string& name : names) placed.push_back({source + name, target + name});
        std::vector<std::string> stale;
        for (const std::string& old : existing)
            if (std::find(names.begin(), names.end(), old) == names.end()) stale.push_back(target + old);
        // The move flag makes PlaceSet move the files for a cut and copy them otherwise.
        FileOpResult r = files.PlaceSet(placed, stale, move);
        failures.failed.insert(failures.failed.end(), r.failed.begin(), r.failed.end());
        // All failed paths are collected, but only the first error text is kept.
        if (!r.ok() && failures.error.empty()) failures.error = r.error;
    }
    // After a cut the clipboard is emptied and Paste is disabled, unless the paste stopped because
    // the target was the cut's own category.
    if (move) {
        if (sameFolder) {
            clip.holdsItems = true;  // nothing moved: the cut stays on the clipboard
        } else {
            clip.Clear();
            Enable("Paste", false);
        }
    }
    OpenCurrentCategory();
    core_.view().SetBusy(false);
    if (!failures.failed.empty()) ReportFailed(failures);
    // Returns 1 only when no stop occurred and no file failed.
    return stopped || !failures.failed.empty() ? 0 : 1;
}

int CAlbumCommandSink::IsClipboardFull() { return core_.clipboard().full ? 1 : 0; }
int CAlbumCommandSink::ClipboardHoldsItems() { return core_.clipboard().holdsItems ? 1 : 0; }

// ---- Delete -------------------------------------------------------------------------------

int CAlbumCommandSink::Delete() {
    if (core_.itemListActive) return DeleteItems();
    if (core_.categoryListActive) return DeleteCategory();
    return 0;
}

int CAlbumCommandSink::DeleteItems() {
    std::vector<int> rows = RealItems(core_.view().SelectedItems());
    if (rows.empty()) return 0;
    // The delete list has the clipboard's layout but is a separate object, so deleting leaves the
    // clipboard's contents in place.
    AlbumClipboard& list = core_.deleteList();
    list.Clear();
    list.operation = ClipOperation::Delete;
    list.type = core_.displayType();
    for (int row : rows) {
        const AlbumEntry* e = core_.Entry(row);
        if (!e) continue;
        list.a.push_back(IsFileKind(list.type) ? e->fileName : e->stem);
        list.b.push_back(e->displayName);
        list.c.push_back(e->folder);
        list.files.push_back(e->fileName);
    }
    if (list.size() == 0) return 0;
    // One item is named in the question; several are counted instead.
    int answer = list.size() == 1 ? Say(text::kDeleteOne, list.b[0], kBoxYesNo)
                                  : Say(text::kDeleteMany, std::to_string(list.size()), kBoxYesNo);
    // Answering No still returns 1, because the command was handled.
    if (answer != kAnswerYes) return 1;
    Trash* trash = core_.trash();
    if (!trash || !trash->Available()) {
        Say(text::kNoTrash, {}, kBoxOk);
        return 0;
    }
    core_.view().SetBusy(true);
    CFileOperation files(*trash);
    std::vector<std::string> paths;
    for (size_t k = 0; k < list.size(); ++k) {
        if (IsFileKind(list.type)) {
            paths.push_back(list.c[k] + list.a[k]);
        } else {
            // A card or frame is deleted as every file in its record's set.
            for (const std::string& name : ItemFileSet(list.c[k], list.files[k], list.type)) paths.push_back(list.c[k] + name);
        }
    }
    FileOpResult result = files.MoveToTrash(paths);
    OpenCurrentCategory();
    for (const char* name : {"Del", "Paste", "Copy", "Cut", "Fit"}) Enable(name, false);
    // The clipboard is marked empty after a delete, though its lists are not cleared.
    core_.clipboard().full = core_.clipboard().holdsItems = false;
    NoItemSelected();
    core_.view().SetBusy(false);
    if (!result.ok()) ReportFailed(result);
    return result.ok() ? 1 : 0;
}

int CAlbumCommandSink::DeleteCategory() {
    CCategoryInfo& categories = core_.categories();
    int index = core_.currentCategory();
    if (index < 0 || index >= static_cast<int>(categories.Count())) return 0;
    // The entry is copied because PrepareRoot below rebuilds the category list.
    const CategoryEntry category = categories.At(static_cast<size_t>(index));
    if (Say(text::kDeleteCategory, category.name, kBoxYesNo) != kAnswerYes) return 1;
    // The clipboard is marked empty as soon as the user says Yes, before the trash is checked.
    core_.clipboard().full = core_.clipboard().holdsItems = false;
    Trash* trash = core_.trash();
    if (!trash || !trash->Available()) {
        Say(text::kNoTrash, {}, kBoxOk);
        return 0;
    }
    CFileOperation files(*trash);
    // The whole category folder goes to the trash in one step.
    if (!files.MoveToTrash({category.folder}).ok()) {
        Say(text::kDeleteCategoryFailed, {}, kBoxOk);
        return 0;
    }
    if (!core_.PrepareRoot()) return 0;
    core_.ShowCategories();
    // Selects the category before the deleted one, kept within the list. Deleting index 0 with
    // categories left selects 0; deleting the last entry of four selects index 2; if the list is
    // now empty the selection is -1.
    int now = std::min(std::max(index - 1, 0), static_cast<int>(categories.Count()) - 1);
    core_.SetCurrentCategory(now);
    core_.view().SelectCategory(now);
    Enable("Paste", false);
    NoItemSelected();
    OpenCurrentCategory();
    return 1;
}

// ---- Requests -----------------------------------------------------------------------------

int CAlbumCommandSink::RequestExpressionEditor() { return core_.notify().OnLaunchExpressionEditor(); }
int CAlbumCommandSink::RequestDovazozEditor() { return core_.notify().OnLaunchDovazozEditor(); }
int CAlbumCommandSink::RequestPageSmith() { return core_.notify().OnLaunchPageSmith(); }
int CAlbumCommandSink::RequestMail() { return core_.notify().OnSendMail(); }
int CAlbumCommandSink::GoToInternet() { return core_.notify().OnGoToInternet(); }

int CAlbumCommandSink::ToggleView() {
    core_.iconView = !core_.iconView;
    // The button face is 0 in icon view and 1 in report view.
    int face = core_.iconView ? 0 : 1;
    core_.view().SetButtonState("View", face, face);
    core_.view().SetReportView(!core_.iconView);
    return 1;
}

// ---- Selection and focus ------------------------------------------------------------------

int CAlbumCommandSink::NoItemSelected() {
    for (const char* name : {"Copy", "Cut", "Del", "Fit"}) Enable(name, false);
    core_.notify().OnSelectItem("");
    return 1;
}

int CAlbumCommandSink::ItemSelected() {
    std::vector<int> selected = core_.view().SelectedItems();
    // A selection starting at row 0 is treated as no item selected.
    if (!selected.empty() && selected.front() == 0) {
        NoItemSelected();
        return 0;
    }
    for (const char* name : {"Copy", "Cut", "Del"}) Enable(name, true);
    // Fit is offered only for models and scripts.
    if (IsFileKind(core_.displayType())) Enable("Fit", true);
    return 1;
}

int CAlbumCommandSink::CategorySelected() {
    core_.notify().OnSelectCategory(core_.currentCategoryPath().c_str());
    if (core_.categoryListActive) {
        for (const char* name : {"MoveUP", "MoveDown", "Add", "Copy", "Del"}) Enable(name, true);
        for (const char* name : {"Cut", "Fit"}) Enable(name, false);
    }
    return 1;
}

int CAlbumCommandSink::DisableAllButtons() {
    for (const char* name : {"MoveUP", "MoveDown", "Add", "Copy", "Cut", "Del", "Fit"}) Enable(name, false);
    return 1;
}

int CAlbumCommandSink::OpenCurrentCategory() {
    // NoItemSelected first disables Del and Copy; they are enabled again here for the freshly
    // loaded list.
    core_.RefreshItems();
    NoItemSelected();
    for (const char* name : {"Del", "Copy"}) Enable(name, true);
    for (const char* name : {"Paste", "Cut", "Fit"}) Enable(name, false);
    return 1;
}

int CAlbumCommandSink::CategoryListKillFocus() { return 1; }

int CAlbumCommandSink::CategoryListFocused() {
    core_.categoryListActive = true;
    core_.itemListActive = false;
    // Selects the current category again and enables the category buttons. Paste is enabled for
    // anything on the clipboard, whether a category or items.
    core_.view().SelectCategory(core_.currentCategory());
    for (const char* name : {"MoveUp", "MoveDown", "Del", "Copy", "Add"}) Enable(name, true);
    for (const char* name : {"Cut", "Fit"}) Enable(name, false);
    if (core_.clipboard().full) Enable("Paste", true);
    return 1;
}

int CAlbumCommandSink::ItemListFocused() {
    core_.itemListActive = true;
    core_.categoryListActive = false;
    for (const char* name : {"MoveUp", "MoveDown", "Add"}) Enable(name, false);
    // In the item list, Paste is enabled only when the clipboard holds items.
    if (core_.clipboard().holdsItems) Enable("Paste", true);
    return 1;
}

bool CAlbumCommandSink::ShowSelected(bool doubleClick) {
    std::vector<int> selected = core_.view().SelectedItems();
    CAlbumNotifyInterface& notify = core_.notify();
    // With several rows selected, the notification receives an empty path and Fit and Web are
    // disabled. With exactly one row, a card or frame passes its record and any other kind passes
    // its file path and enables Fit.
    if (selected.size() > 1) {
        Enable("Fit", false);
        Enable("Web", false);
        doubleClick ? notify.OnDoubleClickItem("") : notify.OnSelectItem("");
    } else if (selected.size() == 1) {
        const AlbumEntry* e = core_.Entry(selected.front());
        if (e) {
            switch (core_.displayType()) {
            case DisplayType::Cards:
                doubleClick ? notify.OnDoubleClickCard(e->card.get()) : notify.OnSelectCard(e->card.get());
                break;
            case DisplayType::Frames:
                doubleClick ? notify.OnDoubleClickFrame(e->frame.get()) : notify.OnSelectFrame(e->frame.get());
                break;
            default: {
                std::string path = e->Path();
                doubleClick ? notify.OnDoubleClickItem(path.c_str()) : notify.OnSelectItem(path.c_str());
                Enable("Fit", true);
                break;
            }
            }
        }
    }
    // The preselected file is forgotten whatever was selected, and the method always returns true.
    core_.ForgetPreselectedFile();
    return true;
}

int CAlbumCommandSink::ShowItem() { return ShowSelected(false) ? 1 : 0; }
int CAlbumCommandSink::ItemDoubleClicked() { return ShowSelected(true) ? 1 : 0; }
int CAlbumCommandSink::Reserved22() { return 1; }
void CAlbumCommandSink::Reserved27() {}

// ---- Rename -------------------------------------------------------------------------------

int CAlbumCommandSink::RenameItem(int item, int column, const char* name) {
    (void)column;
    // Only models and scripts are renamed: their display name is the file name without its
    // extension. Cards and frames are refused with a message.
    if (!IsFileKind(core_.displayType())) {
        Say(text::kCannotRename, {}, kBoxOk);
        return 0;
    }
    // Row 0 and a null name are refused without a message.
    if (item <= 0 || !name) return 0;
    AlbumEntry* e = core_.MutableEntry(item);
    if (!e) return 0;
    const std::string newName = name;
    if (!IsValidItemName(newName)) {
        lastFailure_ = "\"" + newName + "\" is not a plain file name (empty, \".\", \"..\", or with '/', '\\' or a control character)";
        Say(text::kRenameFailed, {}, kBoxOk);
        return 0;
    }
    // The new name must not match another row's display name exactly; the row being renamed is
    // skipped.
    for (int row = 1; row <= core_.EntryCount(); ++row) {
        if (row != item && core_.Entry(row)->displayName == newName) {
            Say(text::kFileExists, {}, kBoxOk);
            return 0;
        }
    }
    const std::string extension = core_.displayType() == DisplayType::Models ? ".tjm" : ".tps";
    const std::string oldPath = e->Path();
    NoTrash none;
    CFileOperation files(core_.trash() ? *core_.trash() : static_cast<Trash&>(none));
    // The file is renamed on disk to the new name plus the kind's extension. A name that already
    // exists on disk gives its own message.
    FileOpResult result = files.Rename(oldPath, newName + extension);
    if (result.status == FileOpStatus::Exists) {
        Say(text::kFileExists, {}, kBoxOk);
        return 0;
    }
    if (!result.ok()) {
        lastFailure_ = result.error;
        Say(text::kRenameFailed, {}, kBoxOk);
        return 0;
    }
    // The old thumbnail is invalidated before the entry changes, because the cache key is the old
    // path.
    core_.view().InvalidateThumbnail(oldPath);
    e->fileName = newName + extension;
    e->displayName = e->stem = newName;
    e->thumbnailKey = e->fileName;
    if (!e->columns.empty()) e->columns[0] = newName;
    core_.view().SetItemText(item, newName);
    core_.view().SetItemThumbnail(item, e->folder + e->thumbnailKey);
    return 1;
}

int CAlbumCommandSink::Refresh() { return core_.Refresh() ? 1 : 0; }

int CAlbumCommandSink::ShowMessage(const char* text, const char* caption, unsigned type) {
    // Null text or caption is shown as an empty string.
    return core_.view().MessageBox(text ? text : "", caption ? caption : "", type);
}

}  // namespace album
