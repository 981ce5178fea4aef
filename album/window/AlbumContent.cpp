/*
 * Window side of the album: builds the category list and the item list inside named skin children,
 * and fills them from rows the core hands over. It keeps a thumbnail key for each item row, and
 * also hosts the toolbar, message boxes, the busy cursor and a queue of tasks posted from other
 * threads. FillAlbum opens that queue to the window, sets up both lists, lets the core fill them
 * and then creates the toolbar. Post may be called from any thread: tasks collect under postMutex_
 * and run on the window thread when BeforeProc receives kRunPostedMessage. Programmatic list
 * changes raise quiet_ for their duration through Quiet.
 */
#include "album/window/AlbumContent.h"

#include <algorithm>
#include <utility>

#include "album/data/GioTrash.h"
#include "album/logic/AlbumItemReader.h"
#include "album/logic/AlbumNotifyInterface.h"
#include "album/window/AboveRoot.h"
#include "album/window/DeviceBitmaps.h"
#include "platform/io/UserFolders.h"
#include "platform/win/Controls.h"
#include "platform/win/Cursor.h"
#include "platform/win/User.h"

namespace album {

using namespace platform::win;

namespace {

constexpr UINT kRunPostedMessage = WM_APP + 0x3A1;
// An out-of-range kind is clamped to the table: kind 7 uses the last entry and kind -1 the first.
constexpr int kScriptKindBitmaps[] = {13018, 13020, 13021, 13019};

// Raises the counter for the guard's scope and lowers it on every exit, early returns included.
// Nested guards stack, so two nested changes hold it at 2.
struct Quiet {
    explicit Quiet(int& n) : n_(n) { ++n_; }
    ~Quiet() { --n_; }
    int& n_;
};

// An item of -1 applies the state to every row, which is how selections are cleared.
void SetState(HWND list, int item, UINT state, UINT mask) {
    LVITEM it;
    it.state = state;
    it.stateMask = mask;
    SendMessage(list, LVM_SETITEMSTATE, WPARAM(item), reinterpret_cast<LPARAM>(&it));
}

}  // namespace

// Each dependency is borrowed when given and owned otherwise. The initializers read members set by
// earlier ones (resources_ reads ownResources_, ownReader_ reads resources_), so this works only
// when the members are declared in this order.
CAlbumContent::CAlbumContent(ItemReader* reader, Trash* trash, const CResourceDll* resources)
    : ownResources_(resources ? nullptr : std::make_unique<CResourceDll>()),
      resources_(resources ? resources : ownResources_.get()),
      ownReader_(reader ? nullptr : std::make_unique<AlbumItemReader>(*resources_)),
      ownTrash_(trash ? nullptr : std::make_unique<GioTrash>()),
      thumbnails_([this](int kind) -> std::optional<DeviceBitmap> {
          HBITMAP bmp = resources_->LoadBitmap(kScriptKindBitmaps[std::clamp(kind, 0, 3)]);
          if (!bmp) return std::nullopt;
          auto device = DeviceFromBitmap(bmp);
          // The loaded bitmap is needed only for the conversion, so it is freed right after.
          DeleteObject(bmp);
          return device;
      }),
      core_(*this, *resources_, reader ? *reader : *ownReader_, trash ? trash : ownTrash_.get()),
      handler_(*this) {}

CAlbumContent::~CAlbumContent() {
    {
        // Posting is closed first, under the lock, so a Post from another thread during teardown
        // only queues and never messages a window that is going away; queued tasks are dropped.
        std::lock_guard lock(postMutex_);
        postWindow_ = nullptr;
        posted_.clear();
    }
    if (skipSkin_) DestroyControlPreload(skipSkin_);
    toolbar_.reset();
    Close();
    for (HIMAGELIST il : {categoryIcons_, largeImages_, smallImages_})
        if (il) ImageList_Destroy(il);
    // Only a cursor loaded from a file is destroyed. The system wait cursor from LoadCursor is
    // shared and stays.
    if (busyCursor_ && ownBusyCursor_) DestroyCursor(busyCursor_);
}

void CAlbumContent::SetDisplayType(int type) {
    core_.SetDisplayType(DisplayTypeFromInt(type));
    // The thumbnails take the type the core settled on, not the raw integer.
    thumbnails_.SetDisplayType(core_.displayType());
}

void CAlbumContent::SetMessageBoxContent(const std::string& path, const std::string& file, const std::string& imagePath,
                                         const std::string& imageExt) {
    messagePath_ = path, messageFile_ = file, messageImagePath_ = imagePath, messageImageExt_ = imageExt;
}

void CAlbumContent::SetToolbarContent(const std::string& path, const std::string& file, const std::string& imageExt) {
    toolbarPath_ = path, toolbarFile_ = file, toolbarImageExt_ = imageExt;
}

void CAlbumContent::SetupSkins() {
    if (!messagePath_.empty())
        LoadControlContent(messagePath_.c_str(), messageFile_.c_str(), messageImagePath_.c_str(), messageImageExt_.c_str(),
                           panel::kNoWindowRegion);
    // The message boxes' texts (their caption among them): an empty profile would leave the
    // boxes without a caption.
    SetMessageProfile(FileAboveRoot(core_.root(), "qvzoui.ini").c_str(), "MessageBox");
    // An owned cursor from an earlier call is freed before it is replaced.
    if (busyCursor_ && ownBusyCursor_) DestroyCursor(busyCursor_);
    std::string wait = FileAboveRoot(core_.root(), "waiting.ani");
    // The search order is waiting.ani above the root, then the install folder's content copy, then
    // the system wait cursor, which is not owned.
    if (wait.empty()) wait = platform::io::FindInstallFile("content/waiting.ani");
    busyCursor_ = wait.empty() ? nullptr : LoadCursorFromFile(wait);
    ownBusyCursor_ = busyCursor_ != nullptr;
    if (!busyCursor_) busyCursor_ = LoadCursor(nullptr, IDC_WAIT);
    if (skipSkin_) DestroyControlPreload(skipSkin_);
    skipSkin_ = messagePath_.empty() ? nullptr
                                     : PreloadControlContent(messagePath_.c_str(), "skip.cnt", messagePath_.c_str(), ".bmp",
                                                             panel::kNoWindowRegion);
}

bool CAlbumContent::FillAlbum() {
    {
        std::lock_guard lock(postMutex_);
        postWindow_ = m_hwnd;
        // Post sends a message only when the queue goes from empty to one task, so tasks queued
        // before any window existed need this message or they would never run.
        if (postWindow_ && !posted_.empty()) PostMessage(postWindow_, kRunPostedMessage, 0, 0);
    }
    if (!SetUpCategoryList() || !SetUpItemList()) return false;
    if (!core_.FillAlbum()) return false;
    return CreateToolbar();
}

bool CAlbumContent::Refresh() {
    if (!core_.Refresh()) return false;
    return CreateToolbar();
}

// Row 0 and rows beyond the stored keys give an empty key.
std::string CAlbumContent::ThumbnailKeyOf(int row) const {
    return row > 0 && row < int(itemKeys_.size()) ? itemKeys_[size_t(row)] : std::string();
}

// ---- Lists ------------------------------------------------------------------------------------

HWND CAlbumContent::MakeList(const char* childName, DWORD style, int id) {
    const int index = GetChildByName(childName);
    HWND resp = GetChildResponseHWND(index);
    if (!resp) return nullptr;
    RECT rc;
    GetClientRect(resp, &rc);
    // The list fills its child's response window. LVS_SHAREIMAGELISTS leaves the image lists to
    // this class to destroy, which is why the code replaces and frees them itself.
    HWND list = CreateWindowEx(0, WC_LISTVIEW, "", WS_CHILD | WS_VISIBLE | LVS_SHAREIMAGELISTS | style, 0, 0, rc.right,
                               rc.bottom, resp, reinterpret_cast<HMENU>(uintptr_t(id)), nullptr, nullptr);
    if (!list) return nullptr;
    // If attaching fails, the list is destroyed here so that no unattached window is left behind.
    if (!AttachControl(index, list, FALSE, &handler_)) {
        DestroyWindow(list);
        return nullptr;
    }
    return list;
}

bool CAlbumContent::SetUpCategoryList() {
    if (!categoryList_) {
        categoryList_ = MakeList("#category", LVS_SMALLICON | LVS_SINGLESEL | LVS_EDITLABELS | LVS_SHOWSELALWAYS,
                                 kCategoryListId);
        if (!categoryList_) return false;
        SendMessage(categoryList_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_TRACKSELECT | LVS_EX_FULLROWSELECT);
        SendMessage(categoryList_, LVM_SETBKCOLOR, 0, LPARAM(CAlbumListHandler::kListColour));
        if (!categoryBk_.empty()) {
            LVBKIMAGE bk;
            bk.ulFlags = LVBKIF_SOURCE_URL | LVBKIF_STYLE_TILE;
            bk.pszImage = categoryBk_.data();
            SendMessage(categoryList_, LVM_SETBKIMAGE, 0, reinterpret_cast<LPARAM>(&bk));
        }
    }
    // This runs on every call, not only at creation. Together with track-select, the very long
    // hover time keeps hovering from selecting an entry in any practical wait.
    SendMessage(categoryList_, LVM_SETHOVERTIME, 0, LPARAM(100000000));
    return true;
}

bool CAlbumContent::SetUpItemList() {
    if (!itemList_) {
        itemList_ = MakeList("#image", LVS_ICON | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER | LVS_EDITLABELS, kItemListId);
        if (!itemList_) return false;
    }
    // The list is created once, but it is cleared and reconfigured on every call.
    ClearItems();
    return true;
}

void CAlbumContent::SetColumns() {
    // Column 0 is deleted until none are left, which happens when the message returns zero.
    while (SendMessage(itemList_, LVM_DELETECOLUMN, 0, 0)) {
    }
    struct Column {
        int title, width;
    };
    std::vector<Column> columns;
    switch (core_.displayType()) {
    // Models and Scripts get four columns and differ only in the third title. Cards and Frames get
    // two.
    case DisplayType::Models: columns = {{13025, 180}, {13026, 60}, {13028, 60}, {13029, 200}}; break;
    case DisplayType::Scripts: columns = {{13025, 180}, {13026, 60}, {13030, 60}, {13029, 200}}; break;
    case DisplayType::Cards: columns = {{13031, 180}, {13027, 200}}; break;
    case DisplayType::Frames: columns = {{13032, 180}, {13027, 200}}; break;
    }
    for (size_t k = 0; k < columns.size(); ++k) {
        std::string title = resources_->Load(columns[k].title);
        LVCOLUMN c;
        c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        c.cx = columns[k].width;
        // The title string must outlive the SendMessage call, which reads pszText while it runs.
        c.pszText = title.data();
        c.iSubItem = int(k);
        SendMessage(itemList_, LVM_INSERTCOLUMN, WPARAM(k), reinterpret_cast<LPARAM>(&c));
    }
}

void CAlbumContent::SetItemImageLists() {
    const bool cards = core_.displayType() == DisplayType::Cards;
    handler_.BuildFrameImages(cards);
    const SIZE frame = handler_.frameSize();
    // The old lists are freed before new ones are made; std::exchange also leaves each handle null
    // in between.
    for (HIMAGELIST* il : {&largeImages_, &smallImages_})
        if (*il) ImageList_Destroy(std::exchange(*il, nullptr));
    // The large list has the frame's size, so that an item's icon place is its framed picture.
    largeImages_ = ImageList_Create(frame.cx, frame.cy, ILC_COLOR24 | ILC_MASK, 0, 1);
    // Cards use 30x20 small pictures, and every other type uses 30x30.
    smallImages_ = cards ? ImageList_Create(30, 20, ILC_COLOR24 | ILC_MASK, 0, 1)
                         : ImageList_Create(30, 30, ILC_COLOR24 | ILC_MASK, 0, 1);
    SendMessage(itemList_, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(largeImages_));
    SendMessage(itemList_, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(smallImages_));
    SendMessage(itemList_, LVM_SETICONSPACING, 0, cards ? MAKELPARAM(170, 130) : MAKELPARAM(115, 150));
}

// Each category row gets two pictures: icon_n.ico at 2*i and icon_r.ico at 2*i+1, so row 3 uses
// images 6 and 7. Each picture comes from the folder's file, else from a resource icon.
void CAlbumContent::FillCategories(const std::vector<CategoryRow>& rows) {
    if (!categoryList_) return;
    Quiet quiet(quiet_);
    SendMessage(categoryList_, LVM_DELETEALLITEMS, 0, 0);
    if (categoryIcons_) ImageList_Destroy(categoryIcons_);
    categoryIcons_ = ImageList_Create(42, 42, ILC_COLOR24 | ILC_MASK, int(rows.size()) * 2, 2);
    for (size_t i = 0; i < rows.size(); ++i) {
        for (int k = 0; k < 2; ++k) {
            const std::string file = platform::io::FindInFolder(rows[i].folder, k ? "icon_r.ico" : "icon_n.ico");
            HICON icon = file.empty() ? nullptr : LoadIconFromFile(file);
            if (!icon) icon = resources_->LoadIcon(k ? 13027 : 13026);
            // When no icon loads or adding it fails, a blank picture is added instead. Without it,
            // every later row's pair would shift by one.
            if (!icon || ImageList_AddIcon(categoryIcons_, icon) < 0) {
                // Keeps the pairs in step: an empty picture.
                HDC screen = GetDC(nullptr);
                HBITMAP blank = CreateCompatibleBitmap(screen, 42, 42);
                ReleaseDC(nullptr, screen);
                ImageList_AddMasked(categoryIcons_, blank, RGB(0, 0, 0));
                DeleteObject(blank);
            }
            // The image list keeps its own copy of an added icon, so the loaded icon is freed
            // here.
            if (icon) DestroyIcon(icon);
        }
    }
    SendMessage(categoryList_, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(categoryIcons_));
    for (size_t i = 0; i < rows.size(); ++i) {
        std::string name = rows[i].name;
        LVITEM it;
        it.mask = LVIF_TEXT | LVIF_IMAGE;
        it.iItem = int(i);
        it.pszText = name.data();
        // Only the first picture of the pair is shown in the list.
        it.iImage = int(2 * i);
        SendMessage(categoryList_, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it));
    }
}

void CAlbumContent::SelectCategory(int index) {
    if (!categoryList_) return;
    Quiet quiet(quiet_);
    // Selection and focus are cleared from every row first, so an index below 0 leaves nothing
    // selected.
    SetState(categoryList_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    if (index < 0) return;
    SetState(categoryList_, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    SendMessage(categoryList_, LVM_ENSUREVISIBLE, WPARAM(index), FALSE);
}

int CAlbumContent::CurrentCategory() const {
    if (!categoryList_) return -1;
    // This returns the first selected row, or -1 when none is selected.
    return int(SendMessage(categoryList_, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
}

void CAlbumContent::EditCategoryLabel(int index) {
    if (!categoryList_ || index < 0) return;
    SetFocus(categoryList_);
    SendMessage(categoryList_, LVM_EDITLABEL, WPARAM(index), 0);
}

void CAlbumContent::FocusList(ListKind list) {
    HWND h = list == ListKind::Categories ? categoryList_ : itemList_;
    if (h) SetFocus(h);
}

void CAlbumContent::ClearItems() {
    if (!itemList_) return;
    Quiet quiet(quiet_);
    SendMessage(itemList_, LVM_DELETEALLITEMS, 0, 0);
    itemKeys_.clear();
    thumbnails_.SetDisplayType(core_.displayType());
    // Columns, styles, background and image lists are applied again on every clear, because the
    // display type may have changed since the last listing.
    SetColumns();
    SendMessage(itemList_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_TRACKSELECT | LVS_EX_FULLROWSELECT);
    SendMessage(itemList_, LVM_SETHOVERTIME, 0, LPARAM(10000000));
    SendMessage(itemList_, LVM_SETBKCOLOR, 0, LPARAM(CAlbumListHandler::kListColour));
    if (!thumbnailBk_.empty()) {
        LVBKIMAGE bk;
        bk.ulFlags = LVBKIF_SOURCE_URL | LVBKIF_STYLE_TILE;
        bk.pszImage = thumbnailBk_.data();
        SendMessage(itemList_, LVM_SETBKIMAGE, 0, reinterpret_cast<LPARAM>(&bk));
    }
    SetItemImageLists();
}

void CAlbumContent::InsertItems(const std::vector<ItemRow>& rows) {
    if (!itemList_) return;
    Quiet quiet(quiet_);
    for (const ItemRow& row : rows) {
        // Rows with a negative index are skipped. Otherwise the key table grows to fit: row 5 on
        // an empty table makes it 6 long, and rows 0 to 4 get empty keys.
        if (row.index < 0) continue;
        if (itemKeys_.size() <= size_t(row.index)) itemKeys_.resize(size_t(row.index) + 1);
        itemKeys_[size_t(row.index)] = row.thumbnailKey;
        std::string label = row.columns.empty() ? std::string() : row.columns[0];
        LVITEM it;
        it.mask = LVIF_TEXT | LVIF_IMAGE;
        it.iItem = row.index;
        it.pszText = label.data();
        // The picture is a callback, so the list asks for it when it draws the row, using the key
        // stored above.
        it.iImage = I_IMAGECALLBACK;
        const int at = int(SendMessage(itemList_, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it)));
        for (size_t k = 1; k < row.columns.size(); ++k) {
            std::string text = row.columns[k];
            LVITEM sub;
            sub.iSubItem = int(k);
            sub.pszText = text.data();
            // Subitem texts go to the position the insert returned, which is not necessarily
            // row.index.
            SendMessage(itemList_, LVM_SETITEMTEXT, WPARAM(at), reinterpret_cast<LPARAM>(&sub));
        }
    }
}

int CAlbumContent::ItemCount() const { return itemList_ ? int(SendMessage(itemList_, LVM_GETITEMCOUNT, 0, 0)) : 0; }

std::vector<int> CAlbumContent::SelectedItems() const {
    std::vector<int> out;
    if (!itemList_) return out;
    // The walk starts after row -1, takes each next selected row in turn, and stops at -1.
    for (int i = int(SendMessage(itemList_, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED)); i >= 0;
         i = int(SendMessage(itemList_, LVM_GETNEXTITEM, WPARAM(i), LVNI_SELECTED)))
        out.push_back(i);
    return out;
}

void CAlbumContent::SetItemSelected(int index, bool selected) {
    if (!itemList_) return;
    Quiet quiet(quiet_);
    SetState(itemList_, index, selected ? LVIS_SELECTED : 0, LVIS_SELECTED);
}

void CAlbumContent::SelectOnlyItem(int index) {
    if (!itemList_) return;
    Quiet quiet(quiet_);
    SetState(itemList_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    SetState(itemList_, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    SendMessage(itemList_, LVM_SETSELECTIONMARK, 0, LPARAM(index));
    SendMessage(itemList_, LVM_ENSUREVISIBLE, WPARAM(index), FALSE);
}

void CAlbumContent::SetItemText(int index, const std::string& text) {
    if (!itemList_) return;
    // This copy exists because LVITEM needs a writable pointer for the text.
    std::string copy = text;
    LVITEM it;
    it.pszText = copy.data();
    SendMessage(itemList_, LVM_SETITEMTEXT, WPARAM(index), reinterpret_cast<LPARAM>(&it));
}

void CAlbumContent::SetItemThumbnail(int index, const std::string& thumbnailKey) {
    if (!itemList_ || index < 0) return;
    if (itemKeys_.size() <= size_t(index)) itemKeys_.resize(size_t(index) + 1);
    itemKeys_[size_t(index)] = thumbnailKey;
    // Only this row is redrawn, so the list asks again for its callback picture with the new key.
    SendMessage(itemList_, LVM_REDRAWITEMS, WPARAM(index), LPARAM(index));
}

void CAlbumContent::EditItemLabel(int index) {
    // Row 0 is never edited; in the listings it is the web entry.
    if (!itemList_ || index <= 0) return;
    SetFocus(itemList_);
    SendMessage(itemList_, LVM_EDITLABEL, WPARAM(index), 0);
}

void CAlbumContent::SetReportView(bool report) {
    if (!itemList_) return;
    // Redrawing is off while the view style is swapped, and the whole list is then invalidated so
    // that it paints once in the new layout.
    SendMessage(itemList_, WM_SETREDRAW, FALSE, 0);
    const LONG_PTR style = GetWindowLongPtr(itemList_, GWL_STYLE);
    SetWindowLongPtr(itemList_, GWL_STYLE, (style & ~LONG_PTR(LVS_TYPEMASK)) | (report ? LVS_REPORT : LVS_ICON));
    if (report) SendMessage(itemList_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    SendMessage(itemList_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(itemList_, nullptr, TRUE);
}

void CAlbumContent::RepaintItems() {
    if (itemList_) InvalidateRect(itemList_, nullptr, TRUE);
}

void CAlbumContent::ClearThumbnails() { thumbnails_.ClearAll(); }
void CAlbumContent::InvalidateThumbnail(const std::string& path) { thumbnails_.Invalidate(path); }

// ---- Toolbar ------------------------------------------------------------------------------------

bool CAlbumContent::CreateToolbar() {
    const int index = GetChildByName("#toolbar");
    HWND resp = GetChildResponseHWND(index);
    if (!resp) return false;
    if (!toolbar_) {
        auto toolbar = std::make_unique<CAlbumToolbar>(*resources_, core_.sink(), core_.notify(), core_.root());
        if (!toolbar->Create(resp, 0, 0, WS_CHILD | WS_VISIBLE, toolbarPath_.c_str(), toolbarFile_.c_str(),
                             toolbarPath_.c_str(), toolbarImageExt_.c_str(), panel::kNoWindowRegion))
            return false;
        toolbar_ = std::move(toolbar);
    }
    toolbar_->SetMode(core_.displayType());
    toolbar_->SetInitialStates();
    toolbar_->ShowContent(SW_SHOW);
    return true;
}

bool CAlbumContent::EnableButton(std::string_view name, bool enable) {
    return toolbar_ && toolbar_->EnableButton(name, enable);
}

void CAlbumContent::SetButtonState(std::string_view name, int state, int face) {
    if (toolbar_) toolbar_->SetButtonState(name, state, face);
}

// ---- Boxes, cursor, posting ------------------------------------------------------------------------

int CAlbumContent::MessageBox(const std::string& text, const std::string& caption, unsigned type) {
    return CntMessageBox(text.c_str(), caption.c_str(), type);
}

int CAlbumContent::MessageBox(const std::string& text, const std::string& caption,
                              const std::vector<panel::MSGBUTTONLIST>& buttons, bool skipSkin) {
    return CntMessageBox(text.c_str(), caption.c_str(), buttons.data(), int(buttons.size()),
                         skipSkin ? skipSkin_ : nullptr);
}

void CAlbumContent::SetBusy(bool busy) {
    if (busy) {
        // The cursor returned here is kept so that the call with false can restore it, with the
        // arrow as the fallback.
        cursorBefore_ = SetCursor(busyCursor_ ? busyCursor_ : LoadCursor(nullptr, IDC_WAIT));
    } else {
        SetCursor(cursorBefore_ ? cursorBefore_ : LoadCursor(nullptr, IDC_ARROW));
    }
}

// Any thread may post. Only the task that makes the queue non-empty sends the message, and later
// tasks ride on it, because RunPosted takes the whole queue. With no window yet, tasks wait for
// FillAlbum.
void CAlbumContent::Post(std::function<void()> task) {
    std::lock_guard lock(postMutex_);
    posted_.push_back(std::move(task));
    if (postWindow_ && posted_.size() == 1) PostMessage(postWindow_, kRunPostedMessage, 0, 0);
}

void CAlbumContent::RunPosted() {
    std::deque<std::function<void()>> tasks;
    {
        std::lock_guard lock(postMutex_);
        // The queue is swapped out under the lock and the tasks run outside it. A task may then
        // call Post without deadlock, and because the queue is empty again, that post sends a
        // fresh message.
        tasks.swap(posted_);
    }
    for (auto& task : tasks) task();
}

DWORD CAlbumContent::BeforeProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    if (message == kRunPostedMessage) {
        RunPosted();
        return 1;
    }
    // When the window is destroyed, posting stops, pending tasks are dropped and the list handles
    // are forgotten, so later calls fall into the null checks and do nothing.
    if (message == WM_DESTROY) {
        std::lock_guard lock(postMutex_);
        postWindow_ = nullptr;
        posted_.clear();
        categoryList_ = itemList_ = nullptr;
    }
    return CContent::BeforeProc(hwnd, message, w, l);
}

}  // namespace album
