/*
 * Runs the program's modal host window, owns the page table, acts itself as the main page and
 * answers the pages' host calls: page switches, launches, boxes, menus and exit. RunModal installs
 * a message-filter hook that reaches the HostMessageFilter through a process-wide pointer, then
 * opens the dialog from a built template. OnInitDialog makes the main page; making the other
 * pages, loading the welcome face and switching pages on a request are posted as private messages,
 * so the window paints before slower work runs. The other pages are made once, by MakePages, on
 * the first switch, broadcast or posted message that needs them. Teardown runs once, from
 * WM_DESTROY, a fatal exit or the destructor.
 */
#include "mainapp/MainHostDlg.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>

#include "common/CommunicationInfo.h"
#include "mainapp/MenuItems.h"
#include "mainapp/PictureTextDlg.h"
#include "mainapp/TipsDlg.h"
#include "mainapp/WelcomePlayerPanel.h"
#include "mainapp/editors/EditorLaunch.h"
#include "mainapp/editors/pages/CreateTJMPage.h"
#include "mainapp/editors/pages/CreateTPSPage.h"
#include "mainapp/freshcheck/FreshCheck.h"
#include "modules/card/CCardMainCnt.h"
#include "modules/filemanager/CAlbumMgrMainCnt.h"
#include "modules/messenger/CMsgMainCnt.h"
#include "panel/extras/MenuControl.h"
#include "panel/extras/RegionProc.h"
#include "photoplayer/PhotoPlayerIdentity.h"
#include "platform/io/UserFolders.h"
#include "platform/win/Clock.h"
#include "platform/win/Cursor.h"
#include "platform/win/Gdi.h"
#include "platform/win/Png.h"
#include "platform/win/Presenter.h"
#include "platform/win/User.h"
#include "platform/win/process/Opener.h"
#include "platform/win/registry/Registry.h"

namespace mainapp {

namespace win = platform::win;
using platform::dispatch::Variant;

namespace {

// Set by RunModal and cleared only by this host's destructor; FilterHook reaches the filter
// through it, since a hook procedure gets no object.
CMainHostDlg* g_host = nullptr;  // the one host of the process (for the filter hook)

bool NameIs(const char* name, const char* wanted) { return name && strcasecmp(name, wanted) == 0; }

// Slots 1 to 4 and 6 give module pages; any other slot, 5 included, gives null, which MakePages
// skips. The pages made here are deleted by TearDownPages.
CQVZOProcBase* MakeModulePage(int slot) {
    switch (slot) {
    case 1: return new CCardMainCnt;
    case 2: return new CMsgMainCnt;
    case 3: return new CCreateTJMMainCnt;
    case 4: return new CCreateTPSMainCnt;
    case 6: return new CAlbumMgrMainCnt;
    default: return nullptr;
    }
}

}  // namespace

CMainHostDlg::CMainHostDlg(MainOptions options, HostServices services)
    : options_(std::move(options)),
      services_(std::move(services)),
      strings_(platform::io::InstallFolder()),
      filter_(FilterHooks{}) {
    // The filter starts with empty hooks and is replaced below once every hook can capture this
    // host; the lambdas read the page table when they are called, not now.
    FilterHooks hooks;
    hooks.hasCurrentPage = [this] { return pages_.current() != -1; };
    hooks.acceleratorWindow = [this] { return pages_.CurrentPage() ? pages_.CurrentPage()->m_hAccelWnd : nullptr; };
    hooks.acceleratorTable = [this] { return pages_.CurrentPage() ? pages_.CurrentPage()->m_hAccel : nullptr; };
    hooks.openHelp = [this] { OpenHelp(); };
    hooks.clickClose = [this] {
        CQVZOProcBase* page = pages_.CurrentPage();
        if (!page) return;
        // A page without a child named "Close" ignores the request.
        const int close = page->GetChildByName("Close");
        if (close >= 0) page->ChildClick(close, "Close");
    };
    hooks.postExit = [this] { iPostExit(); };
    // Before OnInitDialog dialog_ is null, so the accelerators never apply then.
    hooks.hostInFront = [this] { return dialog_ && win::GetForegroundWindow() == dialog_; };
    hooks.now = [] { return win::GetTickCount(); };
    hooks.cursor = [] {
        win::POINT p{};
        win::GetCursorPos(&p);
        return p;
    };
    hooks.translate = [](win::HWND w, win::HACCEL t, win::MSG* m) { return win::TranslateAccelerator(w, t, m); };
    hooks.sendToPanel = [](const win::MSG& m) { win::SendMessage(m.hwnd, m.message, m.wParam, m.lParam); };
    filter_ = HostMessageFilter(std::move(hooks));
    // Defaults when the caller supplies none: the built-in slot factory, and std::exit for a fatal
    // end.
    if (!services_.makePage) services_.makePage = &MakeModulePage;
    if (!services_.endProcess) services_.endProcess = [](int status) { std::exit(status); };
    pages_.SetTrace([this](const std::string& line) { Trace(line); });
    // The host is also the main page, so its own host pointer points to itself, as MakePages sets
    // for every other page.
    m_pHost = this;
}

CMainHostDlg::~CMainHostDlg() {
    // Does nothing when OnDestroy or iErrorExit already tore the pages down.
    TearDownPages();
    if (icon_) win::DestroyIcon(icon_);
    // Cleared only while it still points here, so a later host's pointer is left alone.
    if (g_host == this) g_host = nullptr;
}

void CMainHostDlg::Trace(const std::string& line) const {
    if (services_.trace) services_.trace(line);
}

std::string CMainHostDlg::ContentFolder() const { return std::string(m_tszModulePath) + "content/"; }

std::string CMainHostDlg::ProgramFile(const std::string& name) const {
    // The user's copy first, then the install folder's.
    const std::string found = platform::io::FindDataFile(name);
    // A name not found among the user's data falls back to the module path, e.g. "welcomes.txt"
    // becomes m_tszModulePath followed by "welcomes.txt".
    return found.empty() ? std::string(m_tszModulePath) + name : found;
}

uint32_t CMainHostDlg::IconId() {
    const std::string folder = platform::io::FindInstallFile("exprres");
    std::optional<platform::res::ResourceBundle> exprRes;
    if (!folder.empty()) exprRes = platform::res::ResourceBundle::Open(folder);
    const std::string* edition = exprRes ? exprRes->String(61840) : nullptr;
    // Picks one of two icon ids by whether the edition string parses to a nonzero integer; a
    // missing folder, bundle or string, or text such as "0" or "abc" (atoi gives 0), gives the
    // second.
    return edition && std::atoi(edition->c_str()) != 0 ? 2011 : 1998;
}

win::DialogTemplate CMainHostDlg::Template() {
    win::DialogTemplate t;
    t.style = win::WS_POPUP | win::WS_CLIPSIBLINGS | win::WS_CLIPCHILDREN | win::WS_SYSMENU | win::WS_MINIMIZEBOX;
    // No size: the main page gives the window its own before it shows (so the window needs no
    // font to lay itself out, and its first picture comes before any font is looked for).
    t.title = "Parlamo v3.0 Zolan Edition";
    return t;
}

win::INT_PTR CMainHostDlg::RunModal() {
    g_host = this;
    // The message-filter hook sees messages of modal loops, the dialog's and those of boxes and
    // menus inside it, before they are handled; g_host is set first because the hook reads it.
    hook_ = win::SetWindowsHookEx(win::WH_MSGFILTER, &CMainHostDlg::FilterHook, nullptr, 0);
    // The object pointer comes in as the init parameter, so DialogProc can store it at
    // WM_INITDIALOG; the hook is removed only after the dialog returns.
    const win::INT_PTR r = win::DialogBoxIndirectParam(nullptr, Template(), nullptr, &CMainHostDlg::DialogProc,
                                                       reinterpret_cast<win::LPARAM>(this));
    if (hook_) win::UnhookWindowsHookEx(hook_);
    hook_ = nullptr;
    return r;
}

win::LRESULT CMainHostDlg::FilterHook(int code, win::WPARAM w, win::LPARAM l) {
    auto* msg = reinterpret_cast<win::MSG*>(l);
    // Negative codes pass straight to the next hook, as the hook protocol requires; Filter runs
    // only when PreTranslate did not use the message, and returning 1 makes the loop drop it.
    if (g_host && msg && code >= 0) {
        if (g_host->filter_.PreTranslate(*msg) || g_host->filter_.Filter(*msg)) return 1;
    }
    return win::CallNextHookEx(nullptr, code, w, l);
}

win::INT_PTR CMainHostDlg::DialogProc(win::HWND h, win::UINT msg, win::WPARAM w, win::LPARAM l) {
    if (msg == win::WM_INITDIALOG) {
        auto* self = reinterpret_cast<CMainHostDlg*>(l);
        // Every later message finds the object in the window's user data; messages that come
        // before WM_INITDIALOG find 0 there and get the default handling.
        win::SetWindowLongPtr(h, win::GWLP_USERDATA, l);
        return self->OnInitDialog(h) ? 1 : 0;
    }
    auto* self = reinterpret_cast<CMainHostDlg*>(win::GetWindowLongPtr(h, win::GWLP_USERDATA));
    if (!self) return 0;
    switch (msg) {
    case win::WM_COMMAND:
        switch (win::LOWORD(w)) {
        case win::IDOK: self->OnEnter(); return 1;
        case win::IDCANCEL: self->OnEscape(); return 1;
        // Posted by iPostExit; the dialog ends with 0.
        case kExitCommand: self->EndDialog(0); return 1;
        default: return 0;
        }
    case kGotoPageMessage:
        // wParam carries the page number posted by ReplyGotoPage or ReplyOpenFiles.
        self->iGotoProcedure(int(w));
        return 1;
    case kMakePagesMessage:
        // The main page shows first; a page that cannot initialise then ends the program.
        win::PaintPendingNow();
        // MakePages returns true once the pages exist, so a second posted message does nothing.
        if (!self->MakePages()) self->EndDialog(kFatalStatus);
        return 1;
    case kLoadWelcomeMessage:
        // The page shows first: the face's model and photo take longer to load than the
        // page to paint, and the window appears with its first picture.
        win::PaintPendingNow();
        self->LoadWelcome();
        return 1;
    case win::WM_SYSCOMMAND:
        // The low four bits of a system command are used by Windows itself, so they are masked
        // before comparing with SC_CLOSE.
        if ((w & 0xFFF0) == win::SC_CLOSE) {
            self->OnSystemClose();
            return 1;
        }
        return 0;
    case win::WM_DISPLAYCHANGE:
        // lParam packs the width in its low word and the height in its high word, wParam the bits
        // per pixel; e.g. l = 0x04000780 gives width 1920 and height 1024.
        self->OnDisplayChange(int(w), int(l & 0xFFFF), int((l >> 16) & 0xFFFF));
        return 1;
    case win::WM_TIMER:
        self->OnTimer(w);
        return 1;
    case win::WM_PAINT:
        // A failure noted by OnInitDialog or MakePages is acted on at the first paint: the dialog
        // ends with the fatal status instead of staying up.
        if (self->initFailed_) {
            self->EndDialog(kFatalStatus);
            return 0;
        }
        // The ready file is written once, at the first paint after the window became visible.
        if (!self->readyWritten_ && win::IsWindowVisible(h)) {
            self->readyWritten_ = true;
            self->WriteReady();
        }
        return 0;
    case win::WM_DESTROY:
        self->OnDestroy();
        return 0;
    default:
        return 0;
    }
}

bool CMainHostDlg::OnInitDialog(win::HWND dialog) {
    dialog_ = dialog;
    tips_ = std::make_unique<CTipsDlg>(dialog, m_tszModulePath);
    win::SetWindowLongPtr(dialog, win::GWL_STYLE,
                          win::LONG_PTR(win::WS_POPUP | win::WS_CLIPSIBLINGS | win::WS_CLIPCHILDREN | win::WS_SYSMENU |
                                        win::WS_MINIMIZEBOX));
    icon_ = nullptr;
    // With no icon file, or one that does not load, the window keeps its default icon and icon_
    // stays null, so the destructor frees nothing.
    if (const std::string file = strings_.FilePath(platform::res::FileKind::Icon, IconId()); !file.empty())
        icon_ = win::LoadIconFromFile(file);
    if (icon_) {
        win::SendMessage(dialog, win::WM_SETICON, win::ICON_BIG, reinterpret_cast<win::LPARAM>(icon_));
        win::SendMessage(dialog, win::WM_SETICON, win::ICON_SMALL, reinterpret_cast<win::LPARAM>(icon_));
    }
    // The program folder: the install data folder.
    std::string folder = platform::io::InstallFolder();
    // A trailing slash lets ContentFolder and ProgramFile append names; e.g. "C:/Prog" becomes
    // "C:/Prog/".
    if (!folder.empty() && folder.back() != '/') folder += '/';
    // The folder and its terminator must fit the fixed buffer; an over-long folder stops the start
    // here, before any page is made.
    if (folder.size() >= sizeof m_tszModulePath) return false;
    std::memcpy(m_tszModulePath, folder.c_str(), folder.size() + 1);
    // A new run forgets the documents an earlier run's pages remembered.
    FinalDeconstructor();
    pages_.Set(PageTable::kMainPage, this);
    // Anything but -1 counts as a failure, which the first paint turns into a fatal end.
    if (pages_.InitAll() != -1) {
        initFailed_ = true;
        return true;
    }
    // The other pages are made once the main page shows, unless the start opens one of them.
    const bool opensAPage = options_.openFileManager || !options_.model.empty() || !options_.script.empty();
    // When the command line opens another page, the other pages are made now rather than by the
    // posted message; if that fails, initFailed_ is already set for the first paint.
    if (opensAPage && !MakePages()) return true;
    faces_.Read(ProgramFile("welcomes.txt"));
    // (not over a page the command line asked for)
    tipsAtStart_ = tips_->StartUpSwitch() && !options_.openFileManager && options_.model.empty() &&
                   options_.script.empty();
    // The tips open 1.2 s later from OnTimer, which also waits until the window is visible.
    if (tipsAtStart_) win::SetTimer(dialog_, kTipsTimer, 1200, nullptr);
    if (!options_.capture.empty())
        win::SetTimer(dialog_, kCaptureTimer, unsigned(std::max(options_.captureAtMs, 1)), nullptr);
    // starting_ tells StartProc to size and centre the dialog, and only during this first switch
    // to the main page.
    starting_ = true;
    iGotoProcedure(PageTable::kMainPage);
    starting_ = false;
    // StartProc fills mainPageError_ when the main page's content cannot load.
    if (pages_.current() != PageTable::kMainPage && !mainPageError_.empty()) {
        // Without its main page the program cannot go on: it says why and ends.
        iErrorExit(mainPageError_.c_str(), lastError());
        return true;
    }
    // (after the welcome face's load, which the main page's start posted)
    if (!pagesMade_) win::PostMessage(dialog_, kMakePagesMessage, 0, 0);
    if (options_.openFileManager) {
        // Cleared before the switch, so later visits to the main page show it and its welcome
        // face.
        options_.openFileManager = false;
        iGotoProcedure(6);
    } else if (!options_.model.empty() || !options_.script.empty()) {
        // The main page is current by now, so the files are opened at once rather than stored.
        ReplyOpenFiles(options_.model, options_.script);
    }
    return true;
}

// ---- host operations ----------------------------------------------------------------------------

int CMainHostDlg::iFireCommunication(void* record) {
    // (a broadcast before the other pages were made makes them first)
    if (!MakePages()) {
        // A page that cannot initialise ends the dialog with the fatal status, and nothing is
        // broadcast.
        EndDialog(kFatalStatus);
        return 0;
    }
    return pages_.FireCommunication(record);
}

bool CMainHostDlg::MakePages() {
    // Runs once: after the first call or after teardown it only reports whether initialisation has
    // failed, so the many callers can all call it freely.
    if (pagesMade_ || tornDown_) return !initFailed_;
    // Marked before the pages are made, so a call that comes back in during InitAll returns at
    // once.
    pagesMade_ = true;
    for (int slot : {1, 2, 3, 4, 6}) {
        CQVZOProcBase* page = services_.makePage(slot);
        // A slot the factory gives no page for stays empty.
        if (!page) continue;
        page->m_pHost = this;
        pages_.Set(slot, page);
    }
    // Anything but -1 counts as a failure; initFailed_ then lets the first paint and later calls
    // end the program.
    if (pages_.InitAll(1) != -1) {
        initFailed_ = true;
        return false;
    }
    editors::RegisterCommunicationClass();
    commWindow_ = editors::CreateCommunicationWindow(this);
    // Without the communication window the program goes on; the user only gets a plain box.
    if (!commWindow_) {
        Trace("box " + strings_.Get(1052));
        win::MessageBox(dialog_, strings_.Get(1052).c_str(), strings_.Get(1011).c_str(), win::MB_OK);
    }
    return true;
}

int CMainHostDlg::iGotoProcedure(int page) {
    // A switch held by a page until its work ended comes too late once the program ends.
    if (dialog_ && win::IsDialogEnded(dialog_)) {
        Trace("switch -> " + std::to_string(page) + " dropped: the program ends");
        return 0;
    }
    // (a switch asked for before the other pages were made makes them first)
    if (page != PageTable::kMainPage && !MakePages()) {
        EndDialog(kFatalStatus);
        return 0;
    }
    return pages_.Goto(page);
}

int CMainHostDlg::iLaunchDovazoz(QVZOLAUNCHINFO* info, int) {
    const int r = editors::LaunchDovazoz(info);
    // A null info is traced as function -1; the launch result is returned unchanged.
    Trace("launch fitting " + std::to_string(info ? info->nFunction : -1) + (r ? " started" : " failed"));
    return r;
}

int CMainHostDlg::iLaunchExpression(QVZOLAUNCHINFO* info, int) {
    const int r = editors::LaunchExpression(info);
    Trace("launch script " + std::to_string(info ? info->nFunction : -1) + (r ? " started" : " failed"));
    return r;
}

int CMainHostDlg::iLaunchWeb(QVZOLAUNCHINFO* info, int) {
    std::string why;
    const int r = editors::LaunchWeb(info, &why);
    // An empty reason means there is nothing to tell the user; the result is returned as it is.
    if (why.empty()) {
        Trace("launch web asked");
        return r;
    }
    // Nothing visible would happen: the user is told why.
    Trace("launch web refused: " + why);
    // The box goes over the current page, or over the main page (this host) when none is current.
    CQVZOProcBase* page = pages_.CurrentPage() ? pages_.CurrentPage() : this;
    if (services_.noticeBox) {
        services_.noticeBox(page, why);
    } else {
        ShowPageBox(page, why);
    }
    return r;
}

void CMainHostDlg::ShowPageBox(CQVZOProcBase* page, const std::string& text) {
    // The skinned box is used only when Message.cnt exists in the content folder; otherwise a
    // plain system box is shown over the dialog.
    if (!platform::io::FindInFolder(ContentFolder(), "Message.cnt").empty()) {
        panel::CControlPreload* skin =
            page->PreloadControlContent(ContentFolder().c_str(), "Message.cnt", ContentFolder().c_str(), ".bmp", DWORD(-2));
        page->SetMessageProfile(ProgramFile("qvzoui.ini").c_str(), "MessageBox");
        page->CntMessageBox(text.c_str(), nullptr, win::MB_OK, skin);
        // The preloaded skin is freed after the box closes, whatever was answered.
        if (skin) CContent::DestroyControlPreload(skin);
    } else {
        win::MessageBox(dialog_, text.c_str(), strings_.Get(1011).c_str(), win::MB_OK);
    }
}

int CMainHostDlg::iReadyToExit() {
    // While the question is already open, and this is reached again from inside the box's loop,
    // the answer is 0, not ready.
    if (asking_) return 0;
    const int current = pages_.current();
    // With no page, or on the main page, the program may end without asking.
    if (current == -1 || current == PageTable::kMainPage) return 1;
    // A registered sub-page, when there is one, carries the box instead of the current page.
    CQVZOProcBase* page = pages_.subproc() ? pages_.subproc() : pages_.CurrentPage();
    asking_ = true;
    const std::string text = strings_.Get(1010);
    Trace("box " + text);
    int answer = win::IDYES;
    if (services_.askExit) {
        answer = services_.askExit(page, text);
    } else {
        panel::CControlPreload* skin =
            page->PreloadControlContent(ContentFolder().c_str(), "message.cnt", ContentFolder().c_str(), ".bmp", DWORD(-2));
        const std::string ini = ProgramFile("qvzoui.ini");
        page->SetMessageProfile(ini.c_str(), "MessageBox");
        answer = page->CntMessageBox(text.c_str(), nullptr, win::MB_YESNO, skin);
        if (skin) CContent::DestroyControlPreload(skin);
    }
    asking_ = false;
    Trace(std::string("answer ") + (answer == win::IDYES ? "yes" : "no"));
    // Only No and Cancel keep the program running; any other answer, Yes or a value from a box
    // that failed, counts as ready (1).
    return answer == win::IDNO || answer == win::IDCANCEL ? 0 : 1;
}

void CMainHostDlg::iErrorExit(const char* text, int code) {
    std::string message = text ? text : "";
    // Codes of 1 or more are appended, e.g. text "X" with code 5 gives "X [Code=5]"; 0 or below
    // adds nothing.
    if (code >= 1) message += " [Code=" + std::to_string(code) + "]";
    Trace("fatal " + message);
    CQVZOProcBase* page = pages_.CurrentPage() ? pages_.CurrentPage() : this;
    if (services_.fatalBox) {
        services_.fatalBox(page, message);
    } else {
        ShowPageBox(page, message);
    }
    // The box shows first, then the communication window, the tips and the pages go before
    // endProcess, which by default calls std::exit and so does not return to the dialog loop.
    if (commWindow_ && win::IsWindow(commWindow_)) win::DestroyWindow(commWindow_);
    commWindow_ = nullptr;
    tips_.reset();
    TearDownPages();
    services_.endProcess(kFatalStatus);
}

void CMainHostDlg::iLoadMainString(int id, char* buffer, int size) {
    // A negative id leaves an empty string in the buffer when it has room for one.
    if (id < 0) {
        if (buffer && size > 0) buffer[0] = '\0';
        return;
    }
    strings_.CopyTo(uint32_t(id), buffer, size);
}

void CMainHostDlg::iRegistSubproc(CQVZOProcBase* page) { pages_.RegisterSubproc(page); }

void CMainHostDlg::iReleaseSubproc(CQVZOProcBase* page) { pages_.ReleaseSubproc(page); }

char* CMainHostDlg::iGetRegSection(char* source, char* target) {
    // The source, terminator included, is copied into target with memmove, so the two may overlap;
    // the registry value is then appended. E.g. source "Section" and value "V2" give "SectionV2".
    if (!source || !target) return target;
    const size_t length = std::strlen(source);
    // Null when the source alone would not fit kQVZOPathSize with its terminator.
    if (length >= size_t(kQVZOPathSize)) return nullptr;
    std::memmove(target, source, length + 1);
    win::HKEY key = nullptr;
    if (win::RegOpenKeyEx(win::HKEY_LOCAL_MACHINE, ("Software\\" + strings_.Get(1036)).c_str(), 0, win::KEY_READ,
                          &key) != win::ERROR_SUCCESS)
        return target;
    // The buffer has one byte beyond the 256 offered to the registry read, so the terminator at
    // index size fits even when the value fills all 256 bytes without one.
    char value[257] = {};
    win::DWORD size = 256, type = 0;
    const bool read = win::RegQueryValueEx(key, "Version Code", nullptr, &type, reinterpret_cast<win::BYTE*>(value),
                                           &size) == win::ERROR_SUCCESS;
    win::RegCloseKey(key);
    if (!read) return target;
    value[std::min<win::DWORD>(size, 256)] = '\0';
    // Null when source and value together would not fit with their terminator.
    if (length + std::strlen(value) >= size_t(kQVZOPathSize)) return nullptr;
    std::strcat(target, value);
    return target;
}

// Only the moment and the cursor are noted; the filter decides about the program's end on a later
// click.
void CMainHostDlg::iDropSystemMenu() { filter_.NoteSystemMenu(); }

void CMainHostDlg::iPostExit() {
    // Posted, so the exit runs from the dialog's own loop after the current message is done.
    if (dialog_) win::PostMessage(dialog_, win::WM_COMMAND, kExitCommand, 0);
}

// ---- drop menus ---------------------------------------------------------------------------------

namespace {

// Shows a drop menu of `items` under child `child` of `from`; the chosen id, or -2 when
// the menu cannot be made, -1 when nothing was chosen.
int TrackMenu(panel::CContent* from, int child, const std::string& contentFolder, const char* layout,
              const std::vector<MenuItem>& items, const MainStrings& strings, uint32_t fontString,
              uint32_t sizeString) {
    if (!from) return -2;
    panel::CControlPreload* skin = from->PreloadControlContent(contentFolder.c_str(), layout, contentFolder.c_str(), ".bmp",
                                                        platform::win::DWORD(-2));
    // Each failure after this point frees what was already made before it returns -2.
    if (!skin) return -2;
    panel::CCntMenuControl* menu = from->CreateDropMenu(child, -1, nullptr);
    if (!menu) {
        panel::CContent::DestroyControlPreload(skin);
        return -2;
    }
    // Labels come from the string table by each item's stringId; the font's name and size come
    // from the two given string ids, and a size string that is not a number gives 0.
    for (const MenuItem& item : items) menu->AddItem(0, strings.Get(item.stringId).c_str(), nullptr, item.id, 0);
    menu->SetColor(0x224049, 0xbde4ef, 0);
    menu->SetFont(strings.Get(fontString).c_str(), std::atoi(strings.Get(sizeString).c_str()));
    // TrackPopup returns only when the menu closes; the menu and the skin are freed after it
    // either way.
    const int chosen = menu->TrackPopup(from->GetChildResponseHWND(child), skin);
    from->DestroyDropMenu(menu);
    panel::CContent::DestroyControlPreload(skin);
    return chosen;
}

}  // namespace

int CMainHostDlg::iDropMenu(panel::CContent* from, int child) {
    int chosen = TrackMenu(from, child, ContentFolder(), "mainbar.cnt", MainMenuItems(), strings_, 1013, 1014);
    if (chosen == -2) chosen = kMenuHome;  // a menu that cannot be made acts as Home
    // Repaints what the menu covered before any page switch.
    if (dialog_) win::UpdateWindow(dialog_);
    Trace("menu " + std::to_string(chosen));
    if (chosen == kMenuExit) {
        // Exit asks first unless the main page is shown; 0 is returned either way.
        if (iReadyToExit()) EndDialog(0);
        return 0;
    }
    const int page = MainMenuPage(chosen);
    // An item with no page, or the page already shown, does nothing; 1 is returned only when a
    // switch was asked for.
    if (page < 0 || page == pages_.current()) return 0;
    iGotoProcedure(page);
    return 1;
}

int CMainHostDlg::iHelpMenu(panel::CContent* from, int child) {
    // The update switch's state, read under the product's registry name, is passed to
    // HelpMenuItems.
    const bool update = CheckUpdateSwitch(strings_.Get(1036)) != 0;
    const int chosen = TrackMenu(from, child, ContentFolder(), "help.cnt", HelpMenuItems(update), strings_, 1022, 1023);
    if (dialog_) win::UpdateWindow(dialog_);
    Trace("help menu " + std::to_string(chosen));
    switch (chosen) {
    case kHelpProductWeb:
    case kHelpMakerWeb: {
        const std::string link = ProgramFile(chosen == kHelpProductWeb ? "parlamo2.url" : "parlamo.url");
        std::string error;
        if (!win::OpenDocument(link, &error)) Trace("open failed " + error);
        return 0;
    }
    case kHelpCheckUpdate: {
        const std::string product = "Software\\" + strings_.Get(1036);
        const std::string shared = "Software\\" + strings_.Get(1066);
        const freshcheck::VLCHECKRECORD record{"QV", "RU", product.c_str(), shared.c_str()};
        const std::string address = strings_.Get(1065);
        // 1 is returned only when the update check started; a failure shows a plain box and
        // returns 0.
        if (!freshcheck::VLSUCCEED(freshcheck::VLByCheckUpdate(address.c_str(), 1, &record))) {
            Trace("box Cannot open update page !");
            win::MessageBox(dialog_, "Cannot open update page !", nullptr, win::MB_OK);
            return 0;
        }
        return 1;
    }
    case kHelpAbout: ShowAbout(); return 0;
    case kHelpTips: RunTips(); return 0;
    case kHelpGettingStarted: OpenGettingStarted(); return 0;
    case kHelpContents: OpenHelp(); return 0;
    default: return 0;
    }
}

void CMainHostDlg::ShowAbout() {
    win::DialogTemplate t;
    t.cx = 267;  // the picture sets the size
    t.cy = 195;
    t.title = strings_.Get(1021);
    CPictureTextDlg about(t, dialog_);
    about.SetVersionSource(QVZO_PRODUCT_VERSION, QVZO_FILE_VERSION, strings_.Get(1036));
    // The resource library's picture, else the about skin's.
    const std::string picture = strings_.FilePath(platform::res::FileKind::Bitmap, 2006);
    // A SetBackground that fails with the library's picture also falls back to the skin's.
    if (picture.empty() || !about.SetBackground(picture)) about.SetBackground(ContentFolder() + "about_bg.bmp");
    // Four text lines, from strings 1028 to 1031 in order.
    for (uint32_t id = 1028; id <= 1031; ++id) about.AddLine(strings_.Get(id), false);
    Trace("about");
    about.DoModal();
}

void CMainHostDlg::RunTips() {
    if (!tips_) return;
    Trace("tips");
    tips_->DoModal();
    Trace("tips closed");
}

void CMainHostDlg::OpenGettingStarted() {
    // Only the main page has the welcome player, so only there is the face stopped.
    if (pages_.current() == PageTable::kMainPage) StopWelcome();
    const std::string page = ProgramFile("started/getting_started.htm");
    std::string error;
    const bool ok = win::OpenInBrowser(page, &error);
    Trace("open " + page + (ok ? "" : " failed: " + error));
}

void CMainHostDlg::OpenHelp() {
    const std::string page = ProgramFile("help/parlamo.htm");
    std::string error;
    const bool ok = win::OpenInBrowser(page, &error);
    Trace("help " + page + (ok ? "" : " failed: " + error));
}

// ---- the main page ------------------------------------------------------------------------------

int CMainHostDlg::StartProc() {
    const std::string content = ContentFolder();
    // On failure mainPageError_ is set and 0 returned; OnInitDialog reads it after its first
    // switch and ends the program with it.
    if (!Create(dialog_, 0, 0, win::WS_CHILD, content.c_str(), "0.cnt", content.c_str(), ".bmp", DWORD(-2))) {
        Trace("main page cannot load: " + lastErrorDetail());
        mainPageError_ = "The main page cannot be shown: " + lastErrorDetail() +
                         ". Install the program again to repair its files.";
        return 0;
    }
    mainPageError_.clear();
    OptimizeContent(0);
    for (int i = 0; i < m_count; ++i) EnableDoubleClick(i, 1);
    LoadTextFromProfile(ProgramFile("qvzoui.ini").c_str(), "MainPage");
    // (Our skins stack each child's cells in one column: the strip keeps one cell a row.)
    win::RECT panelRect{};
    win::GetWindowRect(m_hwnd, &panelRect);
    // Only on the first switch from OnInitDialog: the dialog takes the panel's size, centred on
    // the screen; e.g. an 800x600 panel on a 1920x1080 screen goes to (560, 240).
    if (starting_) {
        const int w = panelRect.width(), h = panelRect.height();
        const int sw = win::GetSystemMetrics(win::SM_CXSCREEN), sh = win::GetSystemMetrics(win::SM_CYSCREEN);
        win::SetWindowPos(dialog_, nullptr, (sw - w) / 2, (sh - h) / 2, w, h, win::SWP_NOZORDER);
    }
    // When the start opens the file manager the main page stays hidden and gets no welcome player.
    if (!options_.openFileManager) {
        ShowContent(win::SW_SHOW);
        CreateWelcome();
    }
    return 1;
}

void CMainHostDlg::CreateWelcome() {
    const int place = GetChildByName("#welcome");
    // A page without a "#welcome" child gets no player.
    if (place < 0) return;
    win::HWND resp = GetChildResponseHWND(place);
    win::RECT r{};
    win::GetClientRect(resp, &r);
    welcome_ = std::make_unique<WelcomePlayerPanel>(
        [this](int id, std::span<const Variant> args) { OnPlayerEvent(id, args); });
    std::string error;
    if (!welcome_->Create(resp, r, ProgramFile("mainface.tjm"), &error)) {
        welcome_.reset();
        Trace("box Create player failed ! (" + error + ")");
        win::MessageBox(dialog_, "Create player failed !", nullptr, win::MB_OK);
        return;
    }
    welcomePending_ = true;
    // The face's files load from the posted message, after the page has painted; welcomePending_
    // lets PlayWelcome load them sooner when Play comes first.
    win::PostMessage(dialog_, kLoadWelcomeMessage, 0, 0);
    playing_ = false;
    faces_.Reset();
}

void CMainHostDlg::LoadWelcome() {
    if (!welcome_ || !welcomePending_) return;
    // Cleared before loading, so the files load once, whether from the message or from
    // PlayWelcome.
    welcomePending_ = false;
    welcome_->Load(ProgramFile("mainface.tjm"), ProgramFile("welcome.tps"));
}

void CMainHostDlg::DeactiveProc() {
    // Leaving the main page destroys the player and closes the page's content.
    welcome_.reset();
    playing_ = false;
    Close();
}

void CMainHostDlg::ActiveProc() {
    if (m_hwnd) ShowContent(win::SW_SHOW);
}

int CMainHostDlg::DestroyProc() {
    welcome_.reset();
    // Only a cursor loaded from a file is destroyed; the system hand from LoadCursor is shared and
    // stays.
    if (handCursor_ && ownHandCursor_) win::DestroyCursor(handCursor_);
    handCursor_ = nullptr;
    ownHandCursor_ = false;
    return 1;
}

int CMainHostDlg::ContentLoadCallBack(int index, const char* name) {
    // When the last child (index m_count - 1) has loaded, the named children get regions shaped by
    // their face masks; names the page lacks are skipped.
    if (index == m_count - 1) {
        panel::CRegionProc* proc = nullptr;
        if (BeginRegionProc(&proc, nullptr)) {
            for (const char* child : {"ECARD", "SENDMSG", "IMAGE", "MESSAGE", "GETSTART", "ALBUMMGR"}) {
                const int i = GetChildByName(child);
                if (i >= 0) CreateChildRegion(proc, i, panel::kMaskFace, nullptr);
            }
            EndRegionProc(proc);
        }
    }
    return CQVZOProcBase::ContentLoadCallBack(index, name);
}

int CMainHostDlg::ChildMouseMove(int index, const char* name, UINT keyFlags, short x, short y) {
    // Names whose first byte is above '/' get the hand cursor; an empty name, or one starting with
    // '#' or '.', keeps the default.
    if (name && static_cast<unsigned char>(name[0]) > '/') {
        if (!handCursor_) {
            // Cursor 1999 of the resource library, else the system's hand.
            const std::string file = strings_.FilePath(platform::res::FileKind::Cursor, 1999);
            if (!file.empty()) handCursor_ = win::LoadCursorFromFile(file);
            // ownHandCursor_ records whether DestroyProc must free the cursor.
            ownHandCursor_ = handCursor_ != nullptr;
            if (!handCursor_) handCursor_ = win::LoadCursor(nullptr, win::IDC_HAND);
        }
        if (handCursor_) win::SetCursor(handCursor_);
    }
    return CQVZOProcBase::ChildMouseMove(index, name, keyFlags, x, y);
}

int CMainHostDlg::ChildClick(int index, const char* name) {
    // Until the start-up tips have run, every click is ignored.
    if (tipsAtStart_) return 0;  // the Tip of the day comes first
    Trace(std::string("click ") + (name ? name : ""));
    if (NameIs(name, "GETSTART")) {
        OpenGettingStarted();
        return 0;
    }
    static const struct {
        const char* name;
        int page;
    } kTargets[] = {{"ECARD", 1}, {"SENDMSG", 2}, {"IMAGE", 3}, {"MESSAGE", 4}, {"ALBUMMGR", 6}};
    for (const auto& t : kTargets) {
        if (NameIs(name, t.name)) {
            // The base's GotoProcedure switches the page; the base's own click handling is
            // skipped.
            GotoProcedure(t.page);
            return 0;
        }
    }
    if (NameIs(name, "PLAY")) {
        // PLAY starts the face only when it is not already playing, and returns 1 without the
        // base's handling.
        if (!playing_) PlayWelcome();
        return 1;
    }
    if (NameIs(name, "tips")) {
        // The base handles the click first; then the face stops and the tips run modally.
        const int r = CQVZOProcBase::ChildClick(index, name);
        StopWelcome();
        RunTips();
        return r;
    }
    // Stop, MORE, HELP and MINI stop the face and reset the faces before the base's handling;
    // Pause only pauses the player.
    if (NameIs(name, "Stop") || NameIs(name, "MORE") || NameIs(name, "HELP") || NameIs(name, "MINI")) {
        StopWelcome();
    } else if (NameIs(name, "Pause")) {
        if (welcome_) welcome_->player().Pause();
    }
    return CQVZOProcBase::ChildClick(index, name);
}

void CMainHostDlg::StopWelcome() {
    if (welcome_) welcome_->player().Stop();
    faces_.Reset();
}

void CMainHostDlg::PlayWelcome() {
    LoadWelcome();  // (asked for before the face's own message came)
    if (welcome_) welcome_->player().Play(0);
}

void CMainHostDlg::SetFace(const std::string& child, int face) {
    const int index = GetChildByName(child.c_str());
    // A child the page lacks is skipped but still traced.
    if (index >= 0) SetChildFace(index, face);
    Trace("face " + child + " " + std::to_string(face));
}

void CMainHostDlg::OnPlayerEvent(int id, std::span<const Variant> args) {
    auto set = [this](const std::string& child, int face) { SetFace(child, face); };
    if (id == photoplayer::event::kRestart) {
        faces_.Reset();
    } else if (id == photoplayer::event::kProgress && args.size() >= 2) {
        const int code = args[0].longValue();
        if (code == photoplayer::kProgressPosition) {
            faces_.OnPosition(args[1].longValue(), set);
        } else if (code == photoplayer::kProgressStarted) {
            playing_ = true;
        } else if (code == photoplayer::kProgressStopped) {
            playing_ = false;
            faces_.OnStopped(set);
        }
    }
}

// ---- replies -------------------------------------------------------------------------------------

void CMainHostDlg::ReplyGotoPage(int page) {
    // The asking process waits for this answer only a few seconds, and a page's start can take
    // longer: the switch runs once the request has been answered.
    Trace("copydata goto " + std::to_string(page));
    // With no dialog the request is dropped.
    if (dialog_) win::PostMessage(dialog_, kGotoPageMessage, win::WPARAM(page), 0);
}

// The slot the files open in; MakeModulePage puts the card page there.
constexpr int kCardPageSlot = 1;

// A model and a script from the command line (or a later start's): the card page opens with
// them, as when the file manager hands a choice on.
void CMainHostDlg::ReplyOpenFiles(const std::string& model, const std::string& script) {
    Trace("open files " + model + " " + script);
    if (pages_.current() < 0) {
        // Still starting (a later start's request came first): the files are opened once the
        // main page is up, as if they were on this copy's own command line.
        options_.model = model;
        options_.script = script;
        return;
    }
    // m and s are copies that live until the function returns, since SetDocumentPath and the
    // broadcast take non-const pointers into them.
    std::string m = model, s = script;
    // They become the last model and script the user took, as a choice the file manager
    // hands on does: the pages that start from the last ones show them, not older ones.
    if (!m.empty()) SetDocumentPath(QVZODOC_LAST_MODEL_FILE, m.data());
    if (!s.empty()) SetDocumentPath(QVZODOC_LAST_SCRIPT_FILE, s.data());
    CommunicationInfo info;
    info.nCode = 0;
    info.lpszModel = m.data();
    info.lpszScript = s.data();
    // The files go to the pages as a broadcast with code 0, which also makes the pages when
    // needed; the switch to the card page is posted, so it runs after this reply returns.
    iFireCommunication(&info);
    if (dialog_) win::PostMessage(dialog_, kGotoPageMessage, win::WPARAM(kCardPageSlot), 0);
}

void CMainHostDlg::ReplyRefresh(int code, const char* folder, const char* file) {
    std::string saved = folder ? folder : "";
    // saved only feeds the trace; the page gets the folder as it was passed, null included.
    if (!saved.empty() && saved.back() != '/') saved += '/';
    Trace("copydata refresh " + std::to_string(code) + " " + saved + (file ? file : ""));
    if (CQVZOProcBase* page = pages_.CurrentPage()) page->OnRefresh(code, folder, file);
}

// ---- dialog handlers -----------------------------------------------------------------------------

void CMainHostDlg::OnEnter() {
    // On the main page Enter toggles the face: it stops while playing, else loads when needed and
    // plays; the page table still gets Enter afterwards.
    if (pages_.current() == PageTable::kMainPage) {
        if (playing_) StopWelcome();
        else PlayWelcome();
    }
    pages_.Enter();
}

void CMainHostDlg::OnEscape() { pages_.Escape(); }

void CMainHostDlg::OnSystemClose() {
    // On the main page Close ends at once; elsewhere only once iReadyToExit agrees.
    if (pages_.current() != PageTable::kMainPage && !iReadyToExit()) return;
    EndDialog(0);
}

void CMainHostDlg::OnDisplayChange(int bitsPerPixel, int width, int height) {
    // A display below the minimum ends the program through iErrorExit, with no code appended.
    if (!DisplayMeetsMinimum({bitsPerPixel, width, height})) iErrorExit(strings_.Get(1054).c_str(), 0);
}

void CMainHostDlg::OnTimer(win::UINT_PTR id) {
    // The capture timer fires once: it paints pending windows, composes the screen over black,
    // writes the PNG and ends the dialog.
    if (id == kCaptureTimer) {
        win::KillTimer(dialog_, kCaptureTimer);
        win::PaintPendingNow();
        auto screen = win::ComposeScreen(win::RGB(0, 0, 0));
        std::string error;
        // A failed capture is only reported on stderr; the dialog ends all the same.
        if (!screen || !win::WritePng(options_.capture, *screen, true, &error))
            std::fprintf(stderr, "QVZOMain: cannot write %s: %s\n", options_.capture.c_str(), error.c_str());
        EndDialog(0);
        // A dialog open over the main window (the Tip of the day, a box) runs a loop of its
        // own: the quit message ends every loop on the way out.
        win::PostQuitMessage(0);
        return;
    }
    if (id != kTipsTimer) return;
    win::KillTimer(dialog_, kTipsTimer);
    win::UpdateWindow(dialog_);
    // Until the window is visible the timer re-arms every 250 ms; tipsAtStart_ is cleared only
    // after the tips close, so main-page clicks stay ignored until then.
    if (!win::IsWindowVisible(dialog_)) {
        win::SetTimer(dialog_, kTipsTimer, 250, nullptr);
        return;
    }
    if (tipsAtStart_) {
        RunTips();
        tipsAtStart_ = false;
    }
}

void CMainHostDlg::WriteReady() {
    // With no ready path nothing is written; the file gets the active presenter's name and a
    // newline, replacing any earlier contents.
    if (options_.ready.empty()) return;
    std::ofstream out(options_.ready);
    out << win::ActivePresenter().name() << "\n";
}

void CMainHostDlg::EndDialog(int result) {
    Trace("end " + std::to_string(result));
    // Before the dialog exists this only traces.
    if (dialog_) win::EndDialog(dialog_, result);
}

void CMainHostDlg::OnDestroy() {
    // The same order as iErrorExit: the communication window, then the tips, then the pages.
    if (commWindow_ && win::IsWindow(commWindow_)) win::DestroyWindow(commWindow_);
    commWindow_ = nullptr;
    tips_.reset();
    TearDownPages();
}

void CMainHostDlg::TearDownPages() {
    // tornDown_ makes teardown run once and keeps MakePages from making pages afterwards; the
    // pages the table hands back are deleted.
    if (tornDown_) return;
    tornDown_ = true;
    pages_.TearDown([](CQVZOProcBase* page) { delete page; });
    Trace("torn down");
}

}  // namespace mainapp
