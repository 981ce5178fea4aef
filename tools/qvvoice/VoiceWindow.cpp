/*
 * Runs the script editor's top-level window: a wrapping row of command buttons, a pane holding the
 * voice editor, and a status line, laid out again on each resize. Buttons, shortcuts and the
 * editor's Space key all send WM_COMMAND into Command, which sets busy_ so that nested commands
 * are dropped and handed-over files wait. Files a second start sends by WM_COPYDATA queue in
 * handed_. They open one at a time through kMsgHandedOver once no box or command is active,
 * retried by a 200 ms timer while one is. Each activation reads the main program's request file
 * and carries out a request not seen before. Saves write a reply and notify the main program.
 */
#include "tools/qvvoice/VoiceWindow.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "mainapp/editors/CommunicationWindow.h"
#include "mainapp/editors/EditorReply.h"
#include "platform/io/TempDir.h"
#include "platform/io/UserFolders.h"
#include "platform/win/CommonDialogs.h"
#include "platform/win/Dialog.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"
#include "platform/win/WinKeys.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinStyles.h"
#include "platform/win/WindowLimits.h"
#include "tools/qvvoice/TextDialog.h"
#include "tools/qvvoice/VoiceCommands.h"
#include "tools/tpstool/TextCommands.h"
#include "voxbench/window/EditorMessages.h"

namespace fs = std::filesystem;

namespace qvvoice {

using namespace platform::win;

namespace {

// Posted on each activation, so the request file is read after the activation itself has been
// handled.
constexpr UINT kMsgFollowRequest = WM_APP + 1;
// Posted to open the next handed-over file; each one opens a single entry and posts itself again
// for the rest.
constexpr UINT kMsgHandedOver = WM_APP + 2;
// One-shot timer that retries the handover 200 ms later while a box is still open.
constexpr UINT_PTR kHandOverTimer = 1;
// The title's changed mark follows the editor: its edits happen in its own windows too.
constexpr UINT_PTR kChangedMarkTimer = 2;
// Interval at which the timer refreshes the title's changed star.
constexpr UINT kChangedMarkMs = 250;
constexpr int kEditorStyle = 0x9F;
constexpr int kButtonHeight = 24;
// Seconds of voice the save dialog's preview passes to the editor.
constexpr int kPreviewSeconds = 5;

// The path in the block a second start hands over: its bytes up to the first NUL. False when
// no NUL ends it within the block and kMaxHandedBytes.
bool HandedPath(const COPYDATASTRUCT& data, std::string* path) {
    if (!data.lpData) return false;
    const auto* bytes = static_cast<const char*>(data.lpData);
    // The NUL is searched for only within min(cbData, kMaxHandedBytes). For example, cbData 10
    // holding "/v/a.wav" plus its NUL yields "/v/a.wav", and a block holding only a NUL yields the
    // empty path that means "read the request again".
    const auto* end = static_cast<const char*>(std::memchr(bytes, 0, std::min<size_t>(data.cbData, kMaxHandedBytes)));
    // A block with no NUL inside that limit is refused, so no read runs past the data.
    if (!end) return false;
    path->assign(bytes, end);
    return true;
}

bool IsWave(const std::string& path) {
    std::string ext = fs::path(path).extension().string();
    // The comparison ignores case, so "VOICE.WAV" counts as a wave, while "voice.wav.tps" does
    // not.
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".wav";
}

// For example, "Open Ctrl+O" has 11 characters, giving 12 + 66 = 78 pixels.
int ButtonWidth(const char* label) { return 12 + 6 * int(std::char_traits<char>::length(label)); }

// The smallest client area that still shows the whole editor with some of its wave: the
// editor's toolbar buttons side by side, its scroll strip, key track and toolbar, and 80
// pixels of wave under the command bar as it wraps at that width.
constexpr int kLeastClientWidth = 320;
// 236 pixels of pane in all.
constexpr int kLeastPaneHeight = 10 + 122 + 24 + 80;

// The pane class is registered only once per process, since GetClassInfo finds it on a later call.
// Its procedure is DefWindowProc, so the pane only holds the editor's window on a black
// background.
bool RegisterClasses() {
    WNDCLASS wc{};
    if (!GetClassInfo(nullptr, kPaneClass, &wc)) {
        wc.lpfnWndProc = DefWindowProc;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        wc.lpszClassName = kPaneClass;
        if (!RegisterClass(wc)) return false;
    }
    return true;
}

// Each shortcut carries the same id as its command bar button, so TranslateAccelerator's
// WM_COMMAND reaches Command just as a click does.
constexpr ACCEL kShortcuts[] = {
    {FVIRTKEY | FCONTROL, 'O', kCmdOpen},      {FVIRTKEY | FCONTROL, 'S', kCmdSave},
    {FVIRTKEY, VK_F12, kCmdSaveAs},            {FVIRTKEY | FCONTROL, 'R', kCmdRecord},
    {FVIRTKEY, VK_F5, kCmdPlay},               {FVIRTKEY, VK_ESCAPE, kCmdStop},
    {FVIRTKEY | FCONTROL, 'X', kCmdCut},       {FVIRTKEY | FCONTROL, 'C', kCmdCopy},
    {FVIRTKEY | FCONTROL, 'V', kCmdPaste},     {FVIRTKEY, VK_DELETE, kCmdDelete},
    {FVIRTKEY | FCONTROL, 'Z', kCmdUndo},      {FVIRTKEY | FCONTROL, 'L', kCmdLipSync},
    {FVIRTKEY | FCONTROL, 'E', kCmdExpression},
};

}  // namespace

// The window is the editor's host. Until Create sets hwnd_, DialogOwner returns null.
VoiceWindow::VoiceWindow() : editor_(this) {}

VoiceWindow::~VoiceWindow() {
    // Cleared first so that destroying the window from the destructor does not post WM_QUIT.
    quitOnDestroy_ = false;
    // WM_DESTROY nulls hwnd_, so a window already destroyed is not destroyed twice.
    if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
    if (accelerators_) DestroyAcceleratorTable(accelerators_);
}

bool VoiceWindow::Create(int x, int y, int width, int height, std::string* error) {
    WNDCLASS wc{};
    // The top-level class is registered once per process. The window passes `this` as the creation
    // parameter, which Proc stores on WM_CREATE.
    if (!GetClassInfo(nullptr, kWindowClass, &wc)) {
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = Proc;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1));
        wc.lpszClassName = kWindowClass;
        // The comma expression stores the reason and then returns false.
        if (!RegisterClass(wc)) return *error = "cannot register the window class", false;
    }
    if (!RegisterClasses()) return *error = "cannot register the pane class", false;
    hwnd_ = CreateWindowEx(0, kWindowClass, kWindowTitle, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, x, y, width, height,
                           nullptr, nullptr, nullptr, this);
    if (!hwnd_) return *error = "cannot make the window", false;
    // Each button's control id is its command, so its click arrives as WM_COMMAND with that
    // command in the low word.
    for (const CommandButton& b : kCommandBar)
        buttons_.push_back(CreateWindowEx(0, "BUTTON", b.label, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0,
                                          ButtonWidth(b.label), kButtonHeight, hwnd_,
                                          reinterpret_cast<HMENU>(intptr_t(b.command)), nullptr, nullptr));
    statusLine_ = CreateWindowEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_SUNKEN, 0, 0, 10, kStatusHeight,
                                 hwnd_, reinterpret_cast<HMENU>(intptr_t(kStatusId)), nullptr, nullptr);
    pane_ = CreateWindowEx(0, kPaneClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, kCommandBarHeight, 10, 10,
                           hwnd_, nullptr, nullptr, nullptr);
    if (!pane_ || !statusLine_) return *error = "cannot make the window's parts", false;
    // The pane gets its real size before the editor's window is made inside it.
    Layout();
    editor_.SetStyle(kEditorStyle);
    if (!editor_.ApplyWindow(pane_)) return *error = "the voice editor's window was not made", false;
    editor_.Show(1);
    // A null table only disables the shortcuts, because TranslateShortcut checks for it.
    accelerators_ = CreateAcceleratorTable(kShortcuts, int(std::size(kShortcuts)));
    ShowStatus("Open a voice (Ctrl+O), record one (Ctrl+R) or follow the main program's request.");
    UpdateTitle();
    // The timer keeps the title's changed star in step with edits made in the editor's own
    // windows.
    SetTimer(hwnd_, kChangedMarkTimer, kChangedMarkMs, nullptr);
    ShowWindow(hwnd_, SW_SHOW);
    UpdateWindow(hwnd_);
    return true;
}

bool VoiceWindow::TranslateShortcut(MSG* m) {
    // False when there is no window or no accelerator table.
    return hwnd_ && accelerators_ && TranslateAccelerator(hwnd_, accelerators_, m);
}

LRESULT VoiceWindow::Proc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_CREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCT*>(l);
        // Messages arriving before WM_CREATE find no pointer and get DefWindowProc.
        SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create ? create->lpCreateParams : nullptr));
        return 0;
    }
    auto* self = reinterpret_cast<VoiceWindow*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    return self ? self->OnMessage(message, w, l) : DefWindowProc(hwnd, message, w, l);
}

LRESULT VoiceWindow::OnMessage(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_SIZE: Layout(); return 0;
        case WM_GETMINMAXINFO: {
            // Never so small that the wave goes (the frame around the client area added).
            RECT outer{}, client{};
            GetWindowRect(hwnd_, &outer);
            GetClientRect(hwnd_, &client);
            auto* info = reinterpret_cast<MINMAXINFO*>(l);
            // The frame's size is the window rectangle minus the client rectangle; for example, a
            // 336-pixel-wide window with a 320-pixel client needs 16 pixels of frame.
            info->ptMinTrackSize.x = kLeastClientWidth + (outer.right - outer.left) - client.right;
            // At 320 pixels the bar wraps into four rows (y = 2, 28, 54, 80), so its height is 80
            // + 24 + 2 = 106. The least client height is then 106 + 236 + 20 = 362 pixels, plus
            // the frame.
            info->ptMinTrackSize.y = PlaceCommandBar(kLeastClientWidth, false) + kLeastPaneHeight + kStatusHeight +
                                     (outer.bottom - outer.top) - client.bottom;
            return 0;
        }
        // Only the low word is used, so a child's notification code is ignored. The status line's
        // id matches no command and falls to the default case.
        case WM_COMMAND: Command(LOWORD(w)); return 0;
        case WM_ACTIVATE:
            if (LOWORD(w) != WA_INACTIVE) {
                // The break below still passes WM_ACTIVATE on to DefWindowProc.
                PostMessage(hwnd_, kMsgFollowRequest, 0, 0);
                // Back from a box: what a second start handed over meanwhile.
                if (!handed_.empty()) PostMessage(hwnd_, kMsgHandedOver, 0, 0);
            }
            break;
        case WM_SETFOCUS:
            // The keys are the editor's: the window passes the focus on when it gets it
            // back (activated again, or after a dialog).
            if (HWND e = editor_.GetEditorWindow(); e && IsWindowVisible(e)) {
                SetFocus(e);
                return 0;
            }
            break;
        case kMsgFollowRequest:
            // While a box is open the request is left alone. Closing the box reactivates the
            // window, which posts this message again.
            if (!BoxOpen()) FollowRequest();
            return 0;
        case WM_COPYDATA: {
            const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(l);
            std::string path;
            // Anything without the hand-over code or a terminated path is refused with 0. An
            // accepted path returns 1 and is queued even while a box is open.
            if (!data || data->dwData != kHandOverCode || !HandedPath(*data, &path)) return 0;
            handed_.push_back(std::move(path));
            if (BoxOpen()) {
                // The second start brought the main window forward: the box that waits for
                // an answer goes back on top of it, and the file waits for the box.
                RaiseBox();
                SetTimer(hwnd_, kHandOverTimer, 200, nullptr);
                ShowStatus(handed_.back().empty() ? std::string("The main program's request follows once the box is closed.")
                                                  : handed_.back() + " opens once the box is closed.");
            } else {
                PostMessage(hwnd_, kMsgHandedOver, 0, 0);
            }
            return 1;
        }
        case WM_TIMER:
            if (w == kChangedMarkTimer) {
                UpdateTitle();
                return 0;
            }
            if (w != kHandOverTimer) break;
            // The timer fires once; kMsgHandedOver sets it again if the box is still open.
            KillTimer(hwnd_, kHandOverTimer);
            PostMessage(hwnd_, kMsgHandedOver, 0, 0);
            return 0;
        case kMsgHandedOver: {
            if (handed_.empty()) return 0;
            if (BoxOpen()) {
                // Looked at again shortly: a box may close without this window hearing of it.
                SetTimer(hwnd_, kHandOverTimer, 200, nullptr);
                return 0;
            }
            // The entry is taken off the queue before it runs, so anything handed over meanwhile
            // queues behind it.
            const std::string file = std::move(handed_.front());
            handed_.pop_front();
            // busy_ makes BoxOpen true and drops commands while the file opens, since its dialogs
            // can run messages of their own.
            busy_ = true;
            if (file.empty()) FollowRequest();
            else OpenFile(file);
            busy_ = false;
            if (!handed_.empty()) PostMessage(hwnd_, kMsgHandedOver, 0, 0);
            return 0;
        }
        case WM_CLOSE:
            // When Switching(1) returns false the window stays open.
            if (editor_.Switching(1)) DestroyWindow(hwnd_);
            return 0;
        case WM_DESTROY:
            // Nulled so that later calls such as Layout, UpdateTitle and the destructor see no
            // window.
            hwnd_ = nullptr;
            if (quitOnDestroy_) PostQuitMessage(0);
            return 0;
        default: break;
    }
    return DefWindowProc(hwnd_, message, w, l);
}

// The command bar's buttons in rows at that width: each button's place, and the bar's height.
int VoiceWindow::PlaceCommandBar(int width, bool move) {
    int x = 2, y = 2;
    for (size_t i = 0; i < std::size(kCommandBar); ++i) {
        const int bw = ButtonWidth(kCommandBar[i].label);
        // A button wraps only when it is not first in its row, so a button wider than the bar
        // stays on its row and overflows rather than wrapping forever.
        if (x > 2 && x + bw > width - 2) x = 2, y += kButtonHeight + 2;
        // With move false the bar is only measured, as WM_GETMINMAXINFO needs.
        if (move && i < buttons_.size()) MoveWindow(buttons_[i], x, y, bw, kButtonHeight, TRUE);
        x += bw + 2;
    }
    // One row gives 2 + 24 + 2 = 28, the same as kCommandBarHeight, which is also the least
    // height.
    return std::max(kCommandBarHeight, y + kButtonHeight + 2);
}

void VoiceWindow::Layout() {
    if (!hwnd_) return;
    RECT client{};
    GetClientRect(hwnd_, &client);
    // The width is floored at 64, so a minimized or tiny client still lays out.
    const int width = std::max<int>(client.right, 64);
    barHeight_ = PlaceCommandBar(width, true);
    // The pane keeps at least 1 pixel, and the status line sits directly under it.
    const int paneHeight = std::max<int>(int(client.bottom) - barHeight_ - kStatusHeight, 1);
    if (pane_) MoveWindow(pane_, 0, barHeight_, width, paneHeight, TRUE);
    if (statusLine_) MoveWindow(statusLine_, 0, barHeight_ + paneHeight, width, kStatusHeight, TRUE);
}

void VoiceWindow::UpdateTitle() {
    if (!hwnd_) return;
    // The saved file's name comes first, then an imported wave not yet saved as a script, then
    // "(untitled)".
    const std::string name = !file_.empty()        ? fs::path(file_).filename().string()
                             : !source_.empty()    ? source_ + " (not saved)"
                                                   : std::string("(untitled)");
    // Changes not saved yet are marked with a star after the name.
    const std::string title = std::string(kWindowTitle) + " - " + name + (editor_.IsChanged() ? "*" : "");
    // The text is set only when it differs, so the 250 ms timer does not rewrite an unchanged
    // title.
    if (GetWindowTextString(hwnd_) != title) SetWindowText(hwnd_, title.c_str());
}

void VoiceWindow::ShowStatus(const std::string& text) {
    // Kept in status_ even when the status line does not exist yet.
    status_ = text;
    if (statusLine_) SetWindowText(statusLine_, text.c_str());
}

int VoiceWindow::Warn(const std::string& text) {
    // The text goes to stderr and the status line before the modal box, which returns MessageBox's
    // result.
    std::fprintf(stderr, "qvvoice: %s\n", text.c_str());
    ShowStatus(text);
    return MessageBox(hwnd_, text.c_str(), kWindowTitle, MB_OK | MB_ICONEXCLAMATION);
}

void VoiceWindow::Command(int command) {
    // A command arriving while another runs, for example from a dialog's message loop, is dropped.
    if (busy_) return;
    busy_ = true;
    switch (command) {
        case kCmdOpen: AskOpen(); break;
        case kCmdSave: Save(false); break;
        case kCmdSaveAs: Save(true); break;
        case kCmdRecord: Record(); break;
        case kCmdPlay:
        case kCmdPlayAll: editor_.PlayAll(0); break;
        case kCmdStop:
        case kCmdStopAll:
        case kCmdStopSelection: editor_.Stop(); break;
        case kCmdPlaySelection: editor_.PlaySection(); break;
        case kCmdCut: editor_.Cut(); break;
        case kCmdCopy: editor_.Copy(); break;
        case kCmdPaste:
            // Paste runs only when the editor has something to paste.
            if (editor_.IsClip()) editor_.Paste();
            break;
        case kCmdDelete: editor_.Del(); break;
        case kCmdUndo: editor_.Undo(); break;
        case kCmdLipSync:
            if (!editor_.IsWaveData()) ShowStatus("There is no voice to lip-sync.");
            else if (editor_.LipSyncAgain() != 0) Warn("The lip-sync of the voice failed.");
            else ShowStatus("The mouth keys were made again from the voice.");
            break;
        case kCmdExpression:
            if (!editor_.IsWaveSelection()) ShowStatus("Select a part of the voice first.");
            else editor_.RequestEdit();
            break;
        default: break;
    }
    // With busy_ cleared, the focus goes back to the editor's window and any file handed over
    // during the command is taken up.
    busy_ = false;
    if (HWND e = editor_.GetEditorWindow(); e && hwnd_) SetFocus(e);
    if (!handed_.empty() && hwnd_) PostMessage(hwnd_, kMsgHandedOver, 0, 0);
}

// GetLastActivePopup returns the window itself when no owned popup is active, so any other result
// means a box waits for an answer.
bool VoiceWindow::BoxOpen() const { return busy_ || (hwnd_ && GetLastActivePopup(hwnd_) != hwnd_); }

void VoiceWindow::RaiseBox() {
    if (!hwnd_) return;
    if (HWND box = GetLastActivePopup(hwnd_); box && box != hwnd_) SetForegroundWindow(box);
}

bool VoiceWindow::AskOpen() {
    // nMaxFile below is sizeof this buffer, 4096 chars.
    char file[4096] = {};
    OPENFILENAME ofn{};
    ofn.hwndOwner = hwnd_;
    // The literal's own terminating NUL follows the explicit one, ending the filter list with the
    // double NUL it needs.
    ofn.lpstrFilter = "Voices and voice scripts\0*.wav;*.tps\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrTitle = kOpenDialogTitle;
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    return GetOpenFileName(&ofn) && OpenFile(file);
}

bool VoiceWindow::OpenFile(const std::string& path) {
    std::error_code ec;
    // Checked before Switching, so a missing file raises no question about saving changes.
    if (!fs::is_regular_file(path, ec)) {
        Warn(path + ": no such file");
        return false;
    }
    if (!editor_.Switching(1)) return false;
    const bool wave = IsWave(path);
    const int result = wave ? editor_.ImportWave(path.c_str(), nullptr, 1) : editor_.LoadTPS(path.c_str());
    // A wave whose lip-sync failed is in, without keys; the editor said why.
    if (result != 0 && !(wave && editor_.IsWaveData())) {
        // The editor is empty now (or still holds the document it had when the file was
        // refused before anything was read): an empty editor belongs to no file, so that a
        // save cannot write the emptiness over the script that was open.
        if (!editor_.IsWaveData()) {
            file_.clear(), source_.clear(), save_.path.clear();
            UpdateTitle();
        }
        ShowStatus("Cannot open " + path);
        std::fprintf(stderr, "qvvoice: %s: cannot open (result %d)\n", path.c_str(), result);
        return false;
    }
    const std::string full = fs::absolute(path, ec).lexically_normal().string();
    // A wave has no script file yet. The next Save asks where to save, proposing the wave's name
    // with ".tps". For example, "/v/hello.wav" proposes "/v/hello.tps" and shows "hello.wav (not
    // saved)" in the title.
    file_ = wave ? std::string() : full;
    save_.path = wave ? fs::path(full).replace_extension(".tps").string() : full;
    source_ = wave ? fs::path(full).filename().string() : std::string();
    UpdateTitle();
    ShowStatus((result == 0 ? "Opened " : "Opened without lip-sync: ") + full);
    return true;
}

bool VoiceWindow::Save(bool ask) {
    // Works on a copy, so a cancelled dialog leaves save_ as it was.
    SaveChoice choice = save_;
    if (choice.path.empty()) {
        // A new script goes where the main program's request said (the album category the
        // page shows), else to the documents folder.
        std::error_code ec;
        // The category is used only while it names an existing folder.
        const std::string folder = !category_.empty() && fs::is_directory(category_, ec)
                                       ? category_
                                       : platform::io::MakeDocumentsFolder();
        choice.path = (fs::path(folder) / "untitled.tps").string();
    }
    const SavePreview preview = [this](HWND dialog, int quality) {
        if (editor_.IsWaveData()) editor_.Preview(dialog, kPreviewSeconds, quality);
    };
    // The dialog appears when `ask` is set or there is no current file; cancelling it returns
    // false.
    if ((ask || file_.empty()) && !RunSaveDialog(hwnd_, &choice, preview)) return false;
    // A plain save always writes to the current file, whatever path the remembered choice holds.
    if (!ask && !file_.empty()) choice.path = file_;
    // The quality and PCM choice come from the last save dialog, as remembered in save_.
    if (editor_.SaveTPS(choice.path.c_str(), choice.quality, choice.keepPcm ? 1 : 0) != 0) {
        ShowStatus("Cannot save " + choice.path);
        return false;
    }
    std::error_code ec;
    const std::string full = fs::absolute(choice.path, ec).lexically_normal().string();
    choice.path = full;
    // Remembered, so the next save uses the same path and options.
    save_ = choice;
    file_ = full;
    UpdateTitle();
    using namespace mainapp::editors;
    // The notification goes out only after the reply was written, and replied_ is true only when
    // both succeeded.
    replied_ = WriteSavedReply(kScriptSaved, full) && NotifyMainProgram(kScriptSaved);
    ShowStatus("Saved " + full + (replied_ ? "; the main program was told" : ""));
    return true;
}

bool VoiceWindow::FollowRequest() {
    ScriptRequest request;
    std::string stamp;
    // The stamp identifies this writing of the request file. A stamp already seen means it was
    // handled, so activating the window again does nothing.
    if (!ReadScriptRequest(&request, &stamp) || stamp == seenRequest_) return false;
    // The stamp counts as seen even when the request names no function.
    seenRequest_ = stamp;
    if (request.function.empty()) return false;
    // Carried out once: a later start (or this window activated again) does not repeat it.
    ClearScriptRequest(request);
    // The category is taken before the request runs, so a new script saved from it is proposed in
    // that folder.
    category_ = request.category;
    CarryOut(PlanRequest(request));
    return true;
}

void VoiceWindow::IgnoreCurrentRequest() {
    ScriptRequest request;
    // Only the stamp is kept, so FollowRequest skips the request file as it stands.
    ReadScriptRequest(&request, &seenRequest_);
}

void VoiceWindow::CarryOut(const RequestPlan& plan) {
    // Restored rather than cleared at the end, since this also runs inside a handover that has
    // already set busy_.
    const bool wasBusy = busy_;
    busy_ = true;
    switch (plan.kind) {
        case RequestKind::None: break;
        case RequestKind::New:
            // The path, source and title are cleared only when StartEmpty succeeded.
            if (editor_.StartEmpty()) file_.clear(), source_.clear(), save_.path.clear(), UpdateTitle();
            break;
        case RequestKind::OpenScript:
        case RequestKind::ImportWave: OpenFile(plan.file); break;
        case RequestKind::Record: Record(); break;
        case RequestKind::Text: {
            std::string text;
            if (RunTextDialog(hwnd_, &text)) SpeakText(plan.model, text);
            break;
        }
        case RequestKind::Camera:
            // The editor is emptied as for a new script before the warning.
            if (editor_.StartEmpty()) file_.clear(), source_.clear(), save_.path.clear(), UpdateTitle();
            Warn("A voice from a digital camera is not available in this script editor.");
            break;
    }
    busy_ = wasBusy;
}

bool VoiceWindow::SpeakText(const std::string& model, const std::string& text) {
    std::string error;
    const std::string folder = platform::io::ProcessTempPath(&error);
    if (folder.empty()) return Warn("No temporary folder: " + error), false;
    std::error_code ec;
    // The model is passed on only when it names an existing file; otherwise the speaker is empty.
    const std::string speaker = !model.empty() && fs::is_regular_file(model, ec) ? model : std::string();
    const std::string typed = folder + "/qvvoice-text.tps", spoken = folder + "/qvvoice-voice.tps";
    // The typed text is written as a text script, then spoken into a second script; a failure at
    // either step warns.
    if (tpstool::WriteTextScript(text, speaker, typed) != 0 || tpstool::SpeakTextScript(typed, speaker, spoken) != 0)
        return Warn("The text could not be spoken."), false;
    // The question about changes comes only after speaking succeeded; refusing it returns false.
    if (!editor_.Switching(1)) return false;
    const bool loaded = editor_.LoadSpokenText(spoken.c_str()) == 0;
    // Both temporary scripts are removed whether or not the load succeeded.
    fs::remove(typed, ec);
    fs::remove(spoken, ec);
    if (!loaded) return Warn("The spoken text could not be loaded."), false;
    // The spoken text belongs to no file, so the next Save asks where to save.
    file_.clear();
    source_.clear();
    save_.path.clear();
    UpdateTitle();
    ShowStatus("The typed text was spoken.");
    return true;
}

void VoiceWindow::Record() {
    // The editor's own record command: the recorder dialog, then the take lip-synced.
    if (HWND e = editor_.GetEditorWindow()) SendMessage(e, WM_COMMAND, voxbench::window::kCmdRecord, 0);
}

}  // namespace qvvoice
