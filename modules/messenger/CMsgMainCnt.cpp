/*
 * Runs the messenger page's main content. Init maps each kMsgChildren entry to a child control;
 * clicks then go, by mapping code, to the choice sub-pages, the format dialog, packaging, mail,
 * the loop and auto-play switches, and the frame player's edit modes. InitProc runs the one-time
 * set-up: strings, cursors, message preload, window and mapping. Start rebuilds the frame player,
 * the hidden export host and the HTML view for each visit, while ReleaseParts, called from
 * LeaveProc, DestroyProc and the destructor, tears them down. settings_ holds the format, switches
 * and paths across visits, album_ remembers each album's last folder and file, and frameRegion_
 * keeps the frame area's shape between Starts. While busy_ is positive, page switches are refused
 * and the export host's release is deferred. parts_, given to the constructor or made in InitProc,
 * builds the player and HTML view and runs the format dialog.
 */
#include "modules/messenger/CMsgMainCnt.h"

#include "common/CommunicationInfo.h"
#include "modules/common/BusyCursorFile.h"
#include "modules/common/CChoicePage.h"
#include "modules/common/CQvPackWnd.h"
#include "modules/common/ModuleCursors.h"
#include "modules/common/ModuleStrings.h"
#include "modules/messenger/main/ButtonPress.h"
#include "modules/messenger/main/EditValues.h"
#include "modules/messenger/main/FrameAreaShape.h"
#include "modules/messenger/main/MessengerStrings.h"
#include "modules/messenger/main/MsgChoiceOwner.h"
#include "modules/messenger/main/MsgCommands.h"
#include "modules/messenger/main/MsgPageParts.h"
#include "modules/messenger/main/MsgPageShared.h"
#include "modules/messenger/settings/PlayerSetup.h"
#include "modules/messenger/subpages/MessengerCursors.h"
#include "platform/io/Paths.h"
#include "platform/io/TempDir.h"
#include "platform/io/UserFolders.h"
#include "platform/win/Cursor.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"

namespace win = platform::win;
using namespace messenger;

CMsgMainCnt::CMsgMainCnt() = default;

CMsgMainCnt::CMsgMainCnt(std::unique_ptr<MsgPageParts> parts) : parts_(std::move(parts)) {}

// ReleaseParts comes first so the player is stopped and hidden before it goes. The null checks let
// this run after DestroyProc, which already cleared the region and the preload.
CMsgMainCnt::~CMsgMainCnt() {
    ReleaseParts();
    if (frameRegion_) win::DeleteObject(frameRegion_);
    if (messagePreload_) DestroyControlPreload(messagePreload_);
}

// ---- Small helpers ----------------------------------------------------------------------------

std::string CMsgMainCnt::String(int id) const {
    // Before InitProc makes strings_, the id itself is the text; 5106 reads as "5106".
    return strings_ ? strings_->Get(uint32_t(id)) : std::to_string(id);
}

// The id is recorded before the box appears, and the box uses messagePreload_, which is null until
// InitProc preloads it.
void CMsgMainCnt::Message(int id) {
    messages_.push_back(id);
    const std::string text = String(id);
    CntMessageBox(text.c_str(), nullptr, win::MB_OK, messagePreload_);
}

// -1 for an index that has no child.
int CMsgMainCnt::MappingCode(int index) const {
    const panel::CNTCHILD* c = GetChild(index);
    return c ? c->mappingCode : -1;
}

// A code outside mapping_ gives -1. Until Init fills mapping_ it is empty, so every code gives -1
// and callers that check for a negative index skip the child.
int CMsgMainCnt::ChildOf(int code) const {
    if (code < 0 || size_t(code) >= mapping_.size()) return -1;
    return mapping_[size_t(code)].childIndex;
}

// The frame player, the HTML view and the frame region all live in the window of the child mapped
// to kCmdBrowse.
win::HWND CMsgMainCnt::FrameArea() const { return GetChildResponseHWND(ChildOf(kCmdBrowse)); }

win::HWND CMsgMainCnt::PageWindow() const { return m_hwnd; }

std::string CMsgMainCnt::ProgramFolder() const { return m_tszModulePath; }

// Falls back to the program folder plus "content" when the folder search finds nothing.
std::string CMsgMainCnt::ContentFolder() const {
    const std::string found = platform::io::FindInFolder(m_tszModulePath, "content");
    return found.empty() ? ProgramFolder() + "content" : found;
}

std::string CMsgMainCnt::TempFolder() const { return tempFolder_; }

// editMode_ is kept as well, because KeyDown passes it to the player with every key.
void CMsgMainCnt::SetEditMode(int mode) {
    editMode_ = mode;
    if (player_) player_->SetEditMode(mode);
}

// Mode 3 is the mode Start and MakeFramePlayer both begin in, with the zoom button shown pressed.
void CMsgMainCnt::PressZoom() {
    SetEditMode(3);
    ShowPressed(*this, ChildOf(kCmdZoom), true);
}

// Codes from kCmdHome onwards are touched only while the format is 4; for any other format those
// buttons keep their state.
void CMsgMainCnt::EnableAllButton(int enable) {
    for (int code = 0; code < int(kMsgChildren.size()); ++code) {
        if (code >= kCmdHome && settings_.format != 4) continue;
        const int index = ChildOf(code);
        if (index >= 0) EnableChild(index, enable);
    }
}

void CMsgMainCnt::EnableCommand(int code, bool on) {
    const int index = ChildOf(code);
    if (index >= 0) EnableChild(index, on ? 1 : 0);
}

// Takes a mapping code, not a child index, and shows or hides both the response window and the
// image window.
void CMsgMainCnt::ShowChildWindow(int child, int show) {
    const int index = ChildOf(child);
    if (index < 0) return;
    if (win::HWND w = GetChildResponseHWND(index)) win::ShowWindow(w, show);
    if (win::HWND w = GetChildImageHWND(index)) win::ShowWindow(w, show);
}

// index is a child index; it matches an edit button (kCmdHome to kCmdMove) or the image child
// linked to it.
bool CMsgMainCnt::IsEditButtonWindow(int index) const {
    for (int code = kCmdHome; code <= kCmdMove; ++code) {
        const int child = ChildOf(code);
        if (child >= 0 && (index == child || index == LinkedImageChild(child))) return true;
    }
    return false;
}

void CMsgMainCnt::ShowEditButtons(int show) {
    // ShowAllButton reads this flag to keep the edit buttons hidden when everything else is shown.
    editButtonsShown_ = show != win::SW_HIDE;
    for (int code = kCmdHome; code <= kCmdMove; ++code) {
        ShowChildWindow(code, show);
        // The image child that draws the pressed mode goes and comes with its button.
        const int pressed = LinkedImageChild(ChildOf(code));
        if (win::HWND w = pressed >= 0 ? GetChildImageHWND(pressed) : nullptr) win::ShowWindow(w, show);
    }
}

void CMsgMainCnt::ShowAllButton(int show) {
    // Covers every child, mapped or not.
    for (int i = 0; i < m_count; ++i) {
        // The edit buttons stay away while a web format is previewed.
        if (show != win::SW_HIDE && !editButtonsShown_ && IsEditButtonWindow(i)) continue;
        if (win::HWND w = GetChildResponseHWND(i)) win::ShowWindow(w, show);
        if (win::HWND w = GetChildImageHWND(i)) win::ShowWindow(w, show);
    }
}

win::HCURSOR CMsgMainCnt::BusyShape() const { return busyCursor_ ? busyCursor_->get() : nullptr; }

// Uses the module's hand cursor when it loaded, else the system hand.
win::HCURSOR CMsgMainCnt::HandShape() const {
    win::HCURSOR hand = cursors_ ? cursors_->Get(subpages::kHandCursor) : nullptr;
    return hand ? hand : win::LoadCursor(nullptr, win::IDC_HAND);
}

// Names whose first byte is '#' or lower ("", "#pal", "!x") get no hand, and neither does
// "Browse", the frame area. The comparison is on unsigned bytes, so names starting with bytes
// above 127 do get the hand.
void CMsgMainCnt::HandOver(const char* name) const {
    if (name && static_cast<unsigned char>(name[0]) > '#' && !platform::io::EqualsNoCase(name, "Browse"))
        win::SetCursor(HandShape());
}

// Answers 0 when there is no HTML view.
int CMsgMainCnt::AccessIEPlayerObject(int action) { return html_ ? html_->AccessPlayerObject(action) : 0; }

void CMsgMainCnt::StopPreviews() {
    if (player_) player_->Stop();
    // The HTML view's player is halted only for formats 1 and 2.
    if (settings_.format == 1 || settings_.format == 2) AccessIEPlayerObject(modules::IHtmlView::kHalt);
}

void CMsgMainCnt::DropFrameRegion() {
    if (frameRegion_) win::DeleteObject(frameRegion_);
    frameRegion_ = nullptr;
}

// The frame area's current region is copied into a fresh one; when it can't be read, the copy is
// deleted and no region is kept.
void CMsgMainCnt::KeepFrameRegion() {
    DropFrameRegion();
    win::HWND area = FrameArea();
    if (!area) return;
    win::HRGN copy = win::CreateRectRgn(0, 0, 0, 0);
    if (win::GetWindowRgn(area, copy) == win::RGN_ERROR) {
        win::DeleteObject(copy);
        return;
    }
    frameRegion_ = copy;
}

// Start uses this instead of building the shape again from the content folder.
void CMsgMainCnt::RestoreFrameRegion() {
    if (!frameRegion_) return;
    if (win::HWND area = FrameArea()) win::SetWindowRgn(area, frameRegion_, win::TRUE);
    frameRegion_ = nullptr;  // the window owns it now
}

// The player is stopped and hidden before it is destroyed; the choice sub-pages go last.
void CMsgMainCnt::ReleaseParts() {
    DropRetiredPages();
    if (player_) {
        player_->Stop();
        player_->Show(win::SW_HIDE);
    }
    player_.reset();
    html_.reset();
    // The export host goes once the call it serves has returned.
    if (busy_ > 0) {
        // releaseExportHost_ records that the host still has to be released after the running
        // call.
        releaseExportHost_ = true;
    } else {
        pack_ = nullptr;
        packWnd_.reset();
    }
    chooseFrame_.reset();
    chooseModel_.reset();
    chooseScript_.reset();
}

// ---- Life cycle -------------------------------------------------------------------------------

int CMsgMainCnt::InitProc() {
    // tempFolder_ always ends in '/' unless it is empty.
    tempFolder_ = platform::io::ProcessTempPath();
    if (!tempFolder_.empty() && tempFolder_.back() != '/') tempFolder_ += '/';
    // strings_ must come first, because the cursors load from its library.
    strings_ = std::make_unique<modules::ModuleStrings>(kMessengerStrings, ProgramFolder());
    // The module's cursors: the hand, the busy cursor, then the edit modes' zoom, rotate, move.
    cursors_ = std::make_unique<modules::ModuleCursors>(strings_->library(), subpages::OwnCursorPicture, "messenger");
    cursors_->Get(subpages::kHandCursor);
    busyCursor_ = std::make_unique<modules::BusyCursorFile>(ProgramFolder());
    for (unsigned id : {subpages::kZoomCursor, subpages::kRotateCursor, subpages::kMoveCursor}) cursors_->Get(id);
    BusyCursor busy(BusyShape());
    // A parts_ given to the constructor is kept.
    if (!parts_) parts_ = MakeMessengerParts();
    if (!choiceOwner_) choiceOwner_ = std::make_unique<MsgChoiceOwner>(*this);
    const std::string ui = ProgramFolder() + "qvzoui.ini";
    SetMessageProfile(ui.c_str(), "MessageBox");
    const std::string content = ContentFolder();
    // The preload must succeed before anything can show a message box. Each failure below records
    // its id, exits with it and answers 0: 5106 for the preload, 5107 for the window, 5076 for
    // Init.
    if (!messagePreload_)
        messagePreload_ = PreloadControlContent(content.c_str(), "message.cnt", content.c_str(), ".bmp", 0);
    if (!messagePreload_) {
        messages_.push_back(5106);
        ErrorExit(String(5106).c_str(), 5106);
        return 0;
    }
    // The window is created only once, so a second InitProc reuses it.
    if (!m_hwnd && !Create(GetMainHWND(), 0, 0, win::WS_CHILD, content.c_str(), "2.cnt", content.c_str(), ".bmp", 0)) {
        messages_.push_back(5107);
        ErrorExit(String(5107).c_str(), 5107);
        return 0;
    }
    OptimizeContent(0);
    if (!Init()) {
        messages_.push_back(5076);
        ErrorExit(String(5076).c_str(), 5076);
        return 0;
    }
    return 1;
}

int CMsgMainCnt::Init() {
    SetColumn(2);
    mapping_.clear();
    // Entry i carries code i and the i-th name, so a mapping code doubles as an index into
    // mapping_. The end marker closes the list for PreprocessMapping.
    for (size_t i = 0; i < kMsgChildren.size(); ++i) mapping_.push_back({int32_t(i), kMsgChildren[i], 0});
    mapping_.push_back({panel::kMappingEnd, nullptr, 0});
    if (!PreprocessMapping(mapping_.data(), nullptr)) {
        Message(5098);
        return 0;
    }
    LoadProcAccelerator(m_hwnd, nullptr);
    return 1;
}

int CMsgMainCnt::StartProc() {
    BusyCursor busy(BusyShape());
    const std::string ui = ProgramFolder() + "qvzoui.ini";
    // The section name is read as written, "QVZOMessangerMain".
    LoadTextFromProfile(ui.c_str(), "QVZOMessangerMain");
    ShowContent(win::SW_SHOW);
    if (m_hwnd) win::InvalidateRect(m_hwnd, nullptr, win::TRUE);
    return 1;
}

void CMsgMainCnt::ActiveProc() {
    BusyCursor busy(BusyShape());
    Start();
    // fromOutside_, set by OnCommunication, lasts only until the page is next activated.
    fromOutside_ = false;
}

int CMsgMainCnt::Start() {
    if (m_hwnd) win::SetFocus(m_hwnd);
    // A missing default profile is reported with 5092, but Start carries on.
    if (!GetDefaultIni()) Message(5092);

    // The model and script the host remembers from the other pages.
    char remembered[kQVZODocPathSize + 1] = {};
    const struct {
        QVZODOCTYPE kind;
        std::string messenger::settings::FrameSettings::*path;
        int album;
    } files[] = {{QVZODOC_LAST_MODEL_FILE, &messenger::settings::FrameSettings::modelPath, 1},
                 {QVZODOC_LAST_SCRIPT_FILE, &messenger::settings::FrameSettings::scriptPath, 2}};
    // Each remembered path is split at its last slash: "/m/ann.tjm" gives folder "/m" and file
    // "ann.tjm", and a path without a slash gives an empty folder. Entries 1 and 2 of album_ are
    // the model and script albums, the kinds GetSelectAlbumInfo uses.
    for (const auto& f : files) {
        if (!GetDocumentPath(f.kind, nullptr, remembered) || !*remembered) continue;
        settings_.*f.path = remembered;
        const std::string path = remembered;
        const size_t slash = path.find_last_of("/\\");
        album_[size_t(f.album)] = {slash == std::string::npos ? std::string() : path.substr(0, slash),
                                   slash == std::string::npos ? path : path.substr(slash + 1)};
    }

    ShowPressed(*this, ChildOf(kCmdAutoPlay), settings_.autoPlay != 0);
    ShowPressed(*this, ChildOf(kCmdLoop), settings_.loop != 0);
    PressZoom();

    // The frame area's shape.
    win::HWND area = FrameArea();
    win::RECT view{};
    if (area) win::GetClientRect(area, &view);
    // A region kept from an earlier visit is put back; otherwise the shape is built from the
    // content folder, and a failure there ends Start with 0 before any player is made.
    if (frameRegion_) {
        RestoreFrameRegion();
    } else if (area) {
        win::HRGN shape = FrameAreaRegion(ContentFolder(), area);
        if (!shape) return 0;
        win::SetWindowRgn(area, shape, win::TRUE);
    }
    ShowEditButtons(win::SW_SHOW);
    // The shape in place is copied again, so the next Start can restore it.
    KeepFrameRegion();

    // A frame player is made only once a frame has been chosen.
    if (dataState_ != kNoFrame) {
        if (MakeFramePlayer() == 0) return 0;
    }

    // The export control in its hidden host.
    pack_ = nullptr;
    packWnd_.reset();
    packWnd_ = std::make_unique<modules::CQvPackWnd>();
    if (!packWnd_->Create(m_hwnd, win::RECT{0, 0, 10, 10}, kExportHostId)) {
        packWnd_.reset();
        Message(5041);
        return 0;
    }
    pack_ = packWnd_->CreateControl();

    // The HTML view sits in the frame area with the area's client size.
    html_.reset();
    html_ = parts_->MakeHtmlView(this, area, view, win::WS_CHILD, kHtmlViewId);
    if (!html_) {
        Message(5042);
        return 0;
    }
    // The stored format is applied last, once the player and HTML view exist.
    SelectedFormat(settings_.format);
    return 1;
}

int CMsgMainCnt::MakeFramePlayer() {
    // The head in the page speaks as soon as it has its model and script, as the main
    // page's does; "Play at once" is the recipient's setting, kept for the message.
    frameplayer::STILLPLAYERINFO setup = messenger::settings::PlayerSetupOf(settings_);
    setup.autoPlay = 1;
    // The new frame is made beside the one shown, which goes only once the new one stands.
    std::unique_ptr<messenger::FramePlayerPort> made =
        parts_->MakePlayer(setup, strings_ ? strings_->own() : nullptr, cursors_.get());
    // The mode is set before Create, so the new frame starts zoomed.
    if (made) made->SetEditMode(3);
    // On failure the player already shown stays as it was.
    if (!made || !made->Create(FrameArea(), win::WS_CHILD | win::WS_GROUP)) {
        Message(5038);
        return 0;
    }
    if (player_) {
        player_->Show(win::SW_HIDE);
        player_.reset();
    }
    player_ = std::move(made);
    // The new player takes the edit values kept in settings_.
    player_->SetEditInfo(ToPlayer(settings_.edit));
    PressZoom();
    return 1;
}

int CMsgMainCnt::LeaveProc() {
    BusyCursor busy(BusyShape());
    // An export or a mail in progress keeps the page: the message loop it runs may bring
    // this switch, and the call it serves can only end once the switch has been answered.
    // The switch is held (OnProcChanged) and asked for again when the call is done.
    if (busy_ > 0) return 0;
    fromOutside_ = false;
    // Leaving sets the format to 4, the format for which EnableAllButton also reaches the edit
    // buttons.
    settings_.format = 4;
    ReleaseParts();
    openSubPage_ = kNoSubPage;
    return 1;
}

void CMsgMainCnt::OnProcChanged(int from, int to) {
    // A request for this page itself needs nothing once the call is done.
    if (busy_ > 0) heldPage_ = to == from ? -1 : to;
}

void CMsgMainCnt::DeactiveProc() {
    BusyCursor busy(BusyShape());
    ShowContent(win::SW_HIDE);
}

// The busy cursor is given up before the cursor objects that supply its shape are destroyed.
int CMsgMainCnt::DestroyProc() {
    BusyCursor busy(BusyShape());
    ReleaseParts();
    DropFrameRegion();
    if (messagePreload_) DestroyControlPreload(messagePreload_);
    messagePreload_ = nullptr;
    busy.Release();
    cursors_.reset();
    busyCursor_.reset();
    Close();
    return 1;
}

// ---- Hand-overs and refreshes -----------------------------------------------------------------

void CMsgMainCnt::OnCommunication(void* record) {
    const auto* info = static_cast<const CommunicationInfo*>(record);
    // Only records with code 1 count. An empty or null model or script path leaves the stored one
    // in place.
    if (!info || info->nCode != 1) return;
    fromOutside_ = true;
    if (info->lpszModel && *info->lpszModel) settings_.modelPath = info->lpszModel;
    if (info->lpszScript && *info->lpszScript) settings_.scriptPath = info->lpszScript;
}

// Only a refresh of the album whose sub-page is open counts: kind 0 goes to the model page (album
// 1), kind 1 to the script page (album 2). The pre-selection is read from album_ after
// GetSelectAlbumInfo, so it is whatever that call left there.
void CMsgMainCnt::OnRefresh(int kind, const char* folder, const char* file) {
    modules::CChoicePage* page = nullptr;
    int album = 0;
    if (openSubPage_ == kChooseModel && kind == 0) {
        page = chooseModel_.get();
        album = 1;
    } else if (openSubPage_ == kChooseScript && kind == 1) {
        page = chooseScript_.get();
        album = 2;
    }
    if (!page) return;
    GetSelectAlbumInfo(album, folder, file);
    const AlbumMemory& m = album_[size_t(album)];
    page->albumWindow().album().SetPreSelectInfo(m.folder, m.file);
    page->albumWindow().album().RefreshAlbum();
}

// ---- Messages, mouse and keys -------------------------------------------------------------------

CQVZOProcBase::DWORD CMsgMainCnt::BeforeProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    // The busy cursor is read from its file again, so that a changed file shows at once.
    if (message == win::WM_SETCURSOR && busyCursor_) busyCursor_->Reload();
    if (message == win::WM_COMMAND) {
        // The low word of the wParam is the command id. Both close ids act as a click on the close
        // button and skip the base class.
        const unsigned id = unsigned(w & 0xFFFF);
        if (id == kCloseCommand || id == kCloseCommandAlt) {
            const int close = ChildOf(kCmdClose);
            ChildClick(close, kMsgChildren[kCmdClose]);
            return 1;
        }
    }
    return CQVZOProcBase::BeforeProc(hwnd, message, w, l);
}

int CMsgMainCnt::KeyDown(int key, long flags) {
    // The player gets each key along with the current edit mode before the base class sees it.
    if (player_) player_->SendKeyDown(editMode_, key);
    return CContent::KeyDown(key, flags);
}

int CMsgMainCnt::ChildMouseMove(int index, const char* name, UINT keyFlags, short x, short y) {
    HandOver(name);
    return CContent::ChildMouseMove(index, name, keyFlags, x, y);
}

int CMsgMainCnt::ChildMouseDown(int index, const char* name, UINT keyFlags, short button, short x, short y) {
    HandOver(name);
    return CQVZOProcBase::ChildMouseDown(index, name, keyFlags, button, x, y);
}

int CMsgMainCnt::ChildMouseUp(int index, const char* name, UINT keyFlags, short button, short x, short y) {
    HandOver(name);
    return CQVZOProcBase::ChildMouseUp(index, name, keyFlags, button, x, y);
}

// ---- Commands -----------------------------------------------------------------------------------

int CMsgMainCnt::ChildClick(int index, const char* name) {
    // The words beside a button ("Save a package", "Send by mail", "Back to the main page")
    // act as the button, and the words beside a switch ("Loop", "Play at once") flip the switch.
    switch (MappingCode(index)) {
    case kCmdLoopLabel:
    case kCmdAutoPlayLabel: {
        // A label's control is the entry just before it, so each label's code must directly follow
        // its control's code in kMsgChildren. A disabled control ignores its label. After the
        // recursive click has flipped the setting, the switch is redrawn with the new value.
        const int toggle = ChildOf(MappingCode(index) - 1);
        if (toggle < 0 || !win::IsWindowEnabled(GetChildResponseHWND(toggle))) return 0;
        ChildClick(toggle, GetChild(toggle)->name);
        ShowPressed(*this, toggle, (MappingCode(index) == kCmdLoopLabel ? settings_.loop : settings_.autoPlay) != 0);
        return 0;
    }
    case kCmdSaveDefaultLabel:
    case kCmdSaveLabel:
    case kCmdSendLabel:
    case kCmdBackLabel: {
        // The label answers whatever its button's click answers, or 0 when the button is missing
        // or disabled.
        const int button = ChildOf(MappingCode(index) - 1);
        if (button >= 0 && win::IsWindowEnabled(GetChildResponseHWND(button)))
            return ChildClick(button, GetChild(button)->name);
        return 0;
    }
    default: break;
    }
    BusyCursor busy(BusyShape());
    // Retired sub-pages are dropped before a new one can open.
    DropRetiredPages();
    switch (MappingCode(index)) {
    case kCmdTjm:
        // The model and script pages stop both previews, while the frame page stops only the frame
        // player.
        StopPreviews();
        if (!OpenChoicePage(modules::ChoiceKind::Model)) return 0;
        break;
    case kCmdTps:
        StopPreviews();
        if (!OpenChoicePage(modules::ChoiceKind::Script)) return 0;
        break;
    case kCmdFrame:
        if (player_) player_->Stop();
        if (!OpenChoicePage(modules::ChoiceKind::Frame)) return 0;
        break;
    case kCmdFormat: {
        StopPreviews();
        openSubPage_ = kFormatDialog;
        int chosen = settings_.format;
        // For example, going from format 2 to a chosen 1: if SelectedFormat(1) fails, the page is
        // redrawn as 2 and settings_ returns to 2. CancelFormat runs whether or not the dialog
        // confirmed.
        if (parts_->RunFormatDialog(this, settings_.format, messagePreload_, HandShape(), &chosen)) {
            const int old = settings_.format;
            settings_.format = chosen;
            // A format that cannot be shown gives the page back as the old one had it.
            if (!SelectedFormat(chosen)) {
                SelectedFormat(old);
                settings_.format = old;
            }
        }
        CancelFormat();
        break;
    }
    case kCmdLoop:
        // The export control follows the switch only when it exists.
        settings_.loop = !settings_.loop;
        if (pack_) pack_->SetAutoLoop(settings_.loop != 0);
        break;
    case kCmdAutoPlay:
        settings_.autoPlay = !settings_.autoPlay;
        if (pack_) pack_->SetAutoPlay(settings_.autoPlay);
        break;
    case kCmdSaveDefault:
        SetDefaultIni();
        break;
    case kCmdSave:
        StopPreviews();
        Package(settings_.format);
        break;
    case kCmdSend:
        StopPreviews();
        Send();
        break;
    case kCmdBack:
        StopPreviews();
        // Back answers 0 without the base class click, because the page is switching away.
        GotoProcedure(0);
        return 0;
    case kCmdHome:
        // Home goes to mode 0 and resets the player's edit values.
        SetEditMode(0);
        if (player_) player_->ResetEditInfo();
        break;
    case kCmdZoom: SetEditMode(3); break;
    case kCmdRotate: SetEditMode(1); break;
    case kCmdMove: SetEditMode(2); break;
    default: break;
    }
    // The busy cursor ends before the base class handles the click.
    busy.Release();
    return CQVZOProcBase::ChildClick(index, name);
}
