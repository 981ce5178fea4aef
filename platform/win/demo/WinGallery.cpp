// Every control and dialog of the window layer in one place, for screenshots and for
// trying by hand.
//   wingallery [--show PAGE] [--capture file.png] [--ready file] [--hold ms] [--data-root DIR]
// PAGE: main (the default: one window with every control, the system icons and cursors),
// message (a message box), template (a dialog made from a resource template by number),
// and the common dialogs open, save, colour and folder. --capture writes the composed
// screen once the page is up; --ready names a file created then; --hold keeps the page up
// (and answering) that long; without --hold and --capture the page stays until closed.
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "platform/io/DataRootOption.h"
#include "platform/win/Clock.h"
#include "platform/win/CommonDialogs.h"
#include "platform/win/Controls.h"
#include "platform/win/Cursor.h"
#include "platform/win/Dialog.h"
#include "platform/win/Gdi.h"
#include "platform/win/ListView.h"
#include "platform/win/Png.h"
#include "platform/win/Presenter.h"
#include "platform/win/Resources.h"
#include "platform/win/User.h"

using namespace platform::win;

namespace {

// The gallery's own resources, in the text of a resource bundle.
const char* kResources = R"([Strings]
1=Window layer gallery
2=Every control and dialog of the layer.
3=A dialog made from template 300 of the gallery's resources.
[Dialog 300]
caption=Export settings
rect=0,0,220,118
style=WS_POPUP|WS_CAPTION|WS_SYSMENU|DS_MODALFRAME|DS_CENTER
control=STATIC,-1,8,8,204,18,,,A dialog made from template 300 of the gallery's resources.
control=BUTTON,-1,8,28,204,56,BS_GROUPBOX,,Frame size
control=STATIC,-1,16,44,40,10,,,Width:
control=EDIT,101,60,42,40,12,WS_TABSTOP|ES_NUMBER,WS_EX_CLIENTEDGE,128
control=STATIC,-1,112,44,40,10,,,Height:
control=EDIT,102,156,42,40,12,WS_TABSTOP|ES_NUMBER,WS_EX_CLIENTEDGE,128
control=BUTTON,103,16,62,120,12,WS_TABSTOP|BS_AUTOCHECKBOX,,Keep it square
control=BUTTON,1,106,96,50,14,WS_TABSTOP|BS_DEFPUSHBUTTON,,OK
control=BUTTON,2,162,96,50,14,WS_TABSTOP,,Cancel
[Dialog 301]
rect=0,0,280,34
style=WS_CHILD
control=BUTTON,-1,6,0,268,32,BS_GROUPBOX,,Frames
control=STATIC,-1,14,14,30,9,,,Width:
control=EDIT,1039,46,12,28,12,WS_TABSTOP|ES_NUMBER,WS_EX_CLIENTEDGE,128
control=STATIC,-1,84,14,30,9,,,Height:
control=EDIT,1040,116,12,28,12,WS_TABSTOP|ES_NUMBER,WS_EX_CLIENTEDGE,128
control=STATIC,-1,154,14,60,9,,,Frames a second:
control=EDIT,1041,220,12,20,12,WS_TABSTOP|ES_NUMBER,WS_EX_CLIENTEDGE,15
)";

// Filled from kResources in main. MakeMain reads the title from it, ShowTemplate reads dialog 300,
// and ShowSave reads dialog 301. It is freed last.
HINSTANCE g_res = nullptr;
// Shared by every Child control and by MainProc's painting. It is deleted only after the message
// loop has ended.
HFONT g_font = nullptr;

struct Options {
    std::string show = "main", capture, ready;
    // -1 means no --hold was given. PageShown treats that differently from an explicit 0.
    int holdMs = -1;
};
Options g_opt;

// PeekMessage never waits, so this returns once the queue is empty, after one PaintPendingNow
// covering whatever the dispatched messages left to paint.
void PumpAll() {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    PaintPendingNow();
}

// Once the page is up: capture, tell the script, keep answering for the hold time.
// Answers true when the page should close now.
bool PageShown() {
    // A failed PNG write is only reported, and the page goes on. Without --hold, the answer is
    // true only when --capture was given, so a capture alone closes the page at once, and with
    // neither it stays open. With any hold, even 0, it waits that long and then answers true.
    PumpAll();
    if (!g_opt.capture.empty()) {
        auto screen = ComposeScreen(RGB(58, 110, 165));
        std::string err;
        if (!WritePng(g_opt.capture, *screen, true, &err)) std::fprintf(stderr, "wingallery: %s\n", err.c_str());
    }
    if (!g_opt.ready.empty()) std::ofstream(g_opt.ready) << ActivePresenter().name() << "\n";
    if (g_opt.holdMs < 0) return g_opt.capture.empty() ? false : true;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_opt.holdMs);
    while (std::chrono::steady_clock::now() < until) {
        PumpAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

HWND Child(HWND parent, const char* cls, const char* text, DWORD style, int x, int y, int w, int h, int id,
           DWORD ex = 0) {
    // The extended style comes last with a default of 0, so most calls leave it out. The shared
    // g_font is set with redraw FALSE.
    HWND c = CreateWindowEx(ex, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                            reinterpret_cast<HMENU>(uintptr_t(id)), nullptr, nullptr);
    SendMessage(c, WM_SETFONT, reinterpret_cast<WPARAM>(g_font), FALSE);
    return c;
}

// Returning TRUE on init lets the dialog set the default focus. OK and Cancel both end the dialog,
// and the pressed id becomes its result. Everything else returns FALSE for default handling.
LRESULT TemplateProc(HWND h, UINT msg, WPARAM w, LPARAM) {
    if (msg == WM_INITDIALOG) return TRUE;
    if (msg == WM_COMMAND && (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL)) {
        EndDialog(h, LOWORD(w));
        return TRUE;
    }
    return FALSE;
}

// The answer is not used. The box is shown only to be seen.
void ShowMessageBox(HWND owner) {
    MessageBox(owner, "The movie \"greeting.avi\" exists already.\nDo you want to replace it?", "Save media",
               MB_YESNOCANCEL | MB_ICONQUESTION);
}

void ShowTemplate(HWND owner) { DialogBoxParam(g_res, MAKEINTRESOURCE(300), owner, TemplateProc, 0); }

// The folder the file and folder dialogs start in: QV_GALLERY_FOLDER, else the current one.
std::string SampleFolder() {
    // An unset variable gives ".", the current folder.
    const char* root = std::getenv("QV_GALLERY_FOLDER");
    return root ? root : ".";
}

// Description and pattern alternate, separated by NULs. The literal's own closing NUL adds the
// second NUL that ends the list. nFilterIndex counts these pairs from 1, so 4 picks All files and
// 3 picks Movies.
const char kFilter[] = "Scripts (*.tps)\0*.tps\0Models (*.tjm)\0*.tjm\0Movies (*.avi)\0*.avi\0All files\0*.*\0";

void ShowOpen(HWND owner) {
    // An empty buffer starts the dialog with no file name. nMaxFile is the full 1024 characters.
    char file[1024] = {};
    std::string folder = SampleFolder();
    OPENFILENAME ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = kFilter;
    ofn.nFilterIndex = 4;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = folder.c_str();
    ofn.lpstrTitle = "Open a script";
    ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    GetOpenFileName(&ofn);
}

// The save dialog with a hook panel below the list, as the media export uses it.
LRESULT SaveHook(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

void ShowSave(HWND owner) {
    char file[1024] = "greeting";
    std::string folder = SampleFolder();
    OPENFILENAME ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = kFilter;
    ofn.nFilterIndex = 3;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = folder.c_str();
    // When the typed name has no extension, "avi" is added to it.
    ofn.lpstrDefExt = "avi";
    ofn.lpstrTitle = "Save media";
    // OFN_ENABLETEMPLATE with hInstance g_res and template 301 adds the WS_CHILD "Frames" panel
    // from the resources to the dialog. The template is used together with the hook.
    ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY |
                OFN_PATHMUSTEXIST;
    ofn.lpfnHook = SaveHook;
    ofn.hInstance = g_res;
    ofn.lpTemplateName = MAKEINTRESOURCE(301);
    GetSaveFileName(&ofn);
}

void ShowFolder(HWND owner) {
    // 260 characters is the usual longest path.
    char name[260];
    BROWSEINFO bi;
    bi.hwndOwner = owner;
    bi.pszDisplayName = name;
    bi.lpszTitle = "Choose the folder for exported movies.";
    std::string folder = SampleFolder();
    // A lambda with no captures converts to a plain function pointer. It receives bi.lParam as
    // data, and TRUE tells BFFM_SETSELECTION that the data is a path string.
    bi.lpfn = [](HWND dlg, UINT msg, LPARAM, LPARAM data) {
        if (msg == BFFM_INITIALIZED) SendMessage(dlg, BFFM_SETSELECTION, TRUE, data);
        return 0;
    };
    // folder outlives the dialog because SHBrowseForFolder returns before this function ends.
    bi.lParam = reinterpret_cast<LPARAM>(folder.c_str());
    // A cancelled dialog returns null, and only a real item list is freed.
    if (PIDLIST_ABSOLUTE chosen = SHBrowseForFolder(&bi)) ILFree(chosen);
}

void ShowColour(HWND owner) {
    // Being static, the custom colours persist across calls in the same run. The first two are
    // seeded and the other fourteen start as zero.
    static COLORREF custom[16] = {RGB(34, 64, 73), RGB(189, 228, 239)};
    CHOOSECOLOR cc;
    cc.hwndOwner = owner;
    cc.rgbResult = RGB(64, 128, 128);
    cc.lpCustColors = custom;
    // CC_RGBINIT starts the dialog at rgbResult, and CC_FULLOPEN shows the custom-colour part at
    // once.
    cc.Flags = CC_RGBINIT | CC_FULLOPEN;
    ChooseColor(&cc);
}

using PageFn = std::function<void(HWND owner)>;
std::map<std::string, PageFn>& Pages() {
    // Built once, on the first call. The keys are the --show names. "main" is not in the map and
    // is handled by main itself.
    static std::map<std::string, PageFn> pages = {
        {"message", ShowMessageBox},
        {"template", ShowTemplate},
        {"colour", ShowColour},
        {"open", ShowOpen},
        {"save", ShowSave},
        {"folder", ShowFolder},
    };
    return pages;
}

// The main window: the basic controls on the left, icons and cursors on the right.
LRESULT MainProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        SetBkMode(dc, TRANSPARENT);
        HGDIOBJ old = SelectObject(dc, g_font);
        RECT label{330, 8, 620, 24};
        DrawText(dc, "System icons", -1, &label, DT_SINGLELINE);
        // Five system icons are drawn in a row, 44 pixels apart from x 330.
        const char* icons[] = {IDI_APPLICATION, IDI_INFORMATION, IDI_QUESTION, IDI_WARNING, IDI_ERROR};
        for (int i = 0; i < 5; ++i) DrawIcon(dc, 330 + i * 44, 28, LoadIcon(nullptr, icons[i]));
        label = {330, 72, 620, 88};
        DrawText(dc, "System cursors", -1, &label, DT_SINGLELINE);
        const char* cursors[] = {IDC_ARROW, IDC_IBEAM, IDC_WAIT, IDC_CROSS, IDC_HAND, IDC_NO,
                                 IDC_SIZEWE, IDC_SIZENS, IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZEALL, IDC_UPARROW};
        // The twelve cursors fill two rows of six 36-pixel cells, 44 pixels apart across and 40
        // down. For example, i=7 lands in column 1 of row 1, in the cell {374,132,410,168}.
        for (int i = 0; i < 12; ++i) {
            RECT cell{330 + (i % 6) * 44, 92 + (i / 6) * 40, 330 + (i % 6) * 44 + 36, 92 + (i / 6) * 40 + 36};
            FillRect(dc, &cell, GetSysColorBrush(COLOR_WINDOW));
            DrawEdge(dc, &cell, EDGE_SUNKEN, BF_RECT);
            DrawIcon(dc, cell.left + 4, cell.top + 4, reinterpret_cast<HICON>(LoadCursor(nullptr, cursors[i])));
        }
        SelectObject(dc, old);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_COMMAND: {
        int id = LOWORD(w);
        // Maps each dialog button's id to its page name. The count check keeps operator[] from
        // inserting an empty entry. Id 201 steps bar 210, by the default step of 10, so 40 becomes
        // 50 on the first press.
        const char* page = id == 100 ? "open" : id == 101 ? "save" : id == 110 ? "message" : id == 111 ? "template"
                         : id == 112 ? "colour" : id == 113 ? "folder" : nullptr;
        if (page && Pages().count(page)) Pages()[page](h);
        if (id == 201) SendDlgItemMessage(h, 210, PBM_STEPIT, 0, 0);
        return 0;
    }
    case WM_DESTROY: PostQuitMessage(0); return 0;
    }
    return DefWindowProc(h, msg, w, l);
}

HWND MakeMain() {
    WNDCLASS wc;
    wc.lpfnWndProc = MainProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // A system colour index plus one is the standard way to use a system colour as a class
    // background.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1));
    wc.lpszClassName = "GalleryMain";
    RegisterClass(wc);
    // The title is string 1 of the gallery's resources.
    std::string title = LoadModuleString(nullptr, g_res, 1, platform::res::StringFallback::MissingOrStarStart);
    HWND h = CreateWindow("GalleryMain", title.c_str(), WS_OVERLAPPEDWINDOW, 16, 16, 760, 540, nullptr, nullptr,
                          nullptr, nullptr);
    SendMessage(h, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(LoadIcon(nullptr, IDI_APPLICATION)));
    Child(h, "BUTTON", "Buttons", BS_GROUPBOX, 8, 4, 150, 150, -1);
    Child(h, "BUTTON", "Default", WS_TABSTOP | BS_DEFPUSHBUTTON, 18, 24, 130, 26, 200);
    Child(h, "BUTTON", "Step the bar", WS_TABSTOP, 18, 56, 130, 26, 201);
    HWND check = Child(h, "BUTTON", "Check box", WS_TABSTOP | BS_AUTOCHECKBOX, 18, 88, 130, 18, 202);
    SendMessage(check, BM_SETCHECK, BST_CHECKED, 0);
    // WS_GROUP on the first radio starts the group, so the two automatic radios, 203 and 204, turn
    // each other off.
    HWND radio = Child(h, "BUTTON", "Radio one", WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 18, 108, 130, 18, 203);
    SendMessage(radio, BM_SETCHECK, BST_CHECKED, 0);
    Child(h, "BUTTON", "Radio two", BS_AUTORADIOBUTTON, 18, 128, 130, 18, 204);
    Child(h, "BUTTON", "Text", BS_GROUPBOX, 166, 4, 150, 150, -1);
    Child(h, "STATIC", "Static text, left aligned", SS_LEFT, 176, 24, 130, 16, -1);
    Child(h, "EDIT", "Single line", WS_TABSTOP | ES_AUTOHSCROLL, 176, 44, 130, 22, 205, WS_EX_CLIENTEDGE);
    Child(h, "EDIT", "A multi-line edit box\r\nwith two lines", WS_TABSTOP | ES_MULTILINE, 176, 72, 130, 72, 206,
          WS_EX_CLIENTEDGE);
    Child(h, "BUTTON", "Bars", BS_GROUPBOX, 8, 160, 308, 100, -1);
    HWND bar = Child(h, PROGRESS_CLASS, "", 0, 18, 180, 288, 18, 210);
    SendMessage(bar, PBM_SETPOS, 40, 0);
    HWND scroll = Child(h, "SCROLLBAR", "", SBS_HORZ, 18, 208, 288, 16, 211);
    // The range is 0..100 with the thumb at 30. FALSE skips redrawing the bar before it is shown.
    SetScrollRange(scroll, SB_CTL, 0, 100, FALSE);
    SetScrollPos(scroll, SB_CTL, 30, FALSE);
    Child(h, "BUTTON", "Dialogs", BS_GROUPBOX, 324, 180, 262, 80, -1);
    const char* names[] = {"Open...", "Save As...", "Colour...", "Folder...", "Message", "Template"};
    const int ids[] = {100, 101, 112, 113, 110, 111};
    // Two rows of three buttons, 82 pixels apart across and 28 down. For example, i=4, Message,
    // sits at (416,228).
    for (int i = 0; i < 6; ++i) Child(h, "BUTTON", names[i], WS_TABSTOP, 334 + (i % 3) * 82, 200 + (i / 3) * 28, 76, 24, ids[i]);
    HWND track = Child(h, TRACKBAR_CLASS, "", TBS_AUTOTICKS, 14, 232, 296, 26, 212);
    SendMessage(track, TBM_SETRANGE, FALSE, MAKELPARAM(0, 10));
    SendMessage(track, TBM_SETPOS, TRUE, 6);

    // Lists: a list box, the two combo boxes, a report view; an etched frame with a status.
    Child(h, "BUTTON", "Lists", BS_GROUPBOX, 8, 266, 736, 236, -1);
    HWND list = Child(h, "LISTBOX", "", WS_TABSTOP | LBS_NOTIFY | LBS_SORT | WS_VSCROLL, 18, 286, 150, 150, 220, WS_EX_CLIENTEDGE);
    for (const char* t : {"Animals", "Cartoons", "Celebrities", "Family", "Friends", "Holidays", "Office", "Sports", "Travel"})
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    SendMessage(list, LB_SETCURSEL, 2, 0);
    // Without CBS_SORT the strings keep their insertion order, so index 0 is Microphone.
    HWND pick = Child(h, "COMBOBOX", "", WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 180, 286, 150, 120, 221);
    for (const char* t : {"Microphone", "Line In", "Stereo Mix"}) SendMessage(pick, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    SendMessage(pick, CB_SETCURSEL, 0, 0);
    HWND face = Child(h, "COMBOBOX", "", WS_TABSTOP | CBS_DROPDOWN | CBS_SORT, 180, 318, 150, 120, 222);
    for (const char* t : {"Arial", "Courier New", "Verdana"}) SendMessage(face, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    SendMessage(face, CB_SETCURSEL, 0, 0);
    // The frame covers x 180..330 and y 356..436. The status text and the label below are placed
    // inside it.
    Child(h, "STATIC", "", SS_ETCHEDFRAME, 180, 356, 150, 80, -1);
    Child(h, "STATIC", "Ready.", SS_CENTER | SS_SUNKEN, 190, 404, 130, 20, -1);
    Child(h, "STATIC", "Etched frame, sunken text", SS_CENTER, 186, 370, 138, 28, -1);
    HWND report = Child(h, WC_LISTVIEW, "", WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, 342, 286, 392, 206, 223, WS_EX_CLIENTEDGE);
    SendMessage(report, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    const char* titles[] = {"Name", "Size", "Kind"};
    const int widths[] = {170, 80, 120};
    for (int c = 0; c < 3; ++c) {
        LVCOLUMN col;
        col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        col.fmt = c == 1 ? LVCFMT_RIGHT : LVCFMT_LEFT;
        col.cx = widths[c];
        col.pszText = const_cast<char*>(titles[c]);
        SendMessage(report, LVM_INSERTCOLUMN, WPARAM(c), reinterpret_cast<LPARAM>(&col));
    }
    const char* files[][3] = {{"astronaut.tjm", "212 KB", "Model"}, {"greeting.tps", "3 KB", "Text script"},
                              {"speech.tps", "18 KB", "Voice script"}, {"demo.avi", "4,410 KB", "Movie"},
                              {"astronaut.png", "96 KB", "Picture"}};
    for (int i = 0; i < 5; ++i) {
        LVITEM it;
        it.mask = LVIF_TEXT;
        it.iItem = i;
        it.pszText = const_cast<char*>(files[i][0]);
        SendMessage(report, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it));
        for (int c = 1; c < 3; ++c) {
            LVITEM sub;
            sub.iSubItem = c;
            sub.pszText = const_cast<char*>(files[i][c]);
            SendMessage(report, LVM_SETITEMTEXT, WPARAM(i), reinterpret_cast<LPARAM>(&sub));
        }
    }
    LVITEM sel;
    sel.state = sel.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    // Selects and focuses row 1, greeting.tps.
    SendMessage(report, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&sel));
    return h;
}

void RunLoop() {
    MSG m;
    // GetMessage returns 0 on WM_QUIT and -1 on error, and both end the loop.
    while (GetMessage(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (std::string e; !platform::io::TakeDataRootOption(argc, argv, &e))
        return std::fprintf(stderr, "wingallery: %s\n", e.c_str()), 2;
    // Every option except help takes the next argument as its value. Help prints the usage and
    // exits 0 before anything is created.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::puts("usage: wingallery [--show main|message|template|open|save|colour|folder] [--capture file.png] "
                      "[--ready file] [--hold ms] [--data-root DIR]");
            return 0;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "wingallery: %s needs a value\n", a.c_str());
            return 2;
        }
        std::string v = argv[++i];
        if (a == "--show") g_opt.show = v;
        else if (a == "--capture") g_opt.capture = v;
        else if (a == "--ready") g_opt.ready = v;
        else if (a == "--hold") g_opt.holdMs = std::atoi(v.c_str());
        else {
            std::fprintf(stderr, "wingallery: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    // The resources come before MakeMain, which needs string 1 for the title.
    g_res = RegisterBuiltinResources(kResources);
    g_font = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Shell Dlg");
    // An unknown page name exits 2 before any window is made.
    if (g_opt.show != "main" && !Pages().count(g_opt.show)) {
        std::fprintf(stderr, "wingallery: no page %s\n", g_opt.show.c_str());
        return 2;
    }
    HWND main = MakeMain();
    ShowWindow(main, SW_SHOW);
    SetCursor(LoadCursor(nullptr, IDC_ARROW));  // the pointer's shape before it first moves
    PumpAll();
    bool ok = true;
    // When PageShown says to close, destroying main posts the quit message, so RunLoop ends after
    // draining the queue. Otherwise the loop runs until the window is closed by hand.
    if (g_opt.show == "main") {
        if (PageShown()) DestroyWindow(main);
        RunLoop();
    } else {
        // The page's dialog: captured from inside its modal loop, then closed.
        SetDialogResponder([](HWND dlg) {
            if (PageShown()) PostMessage(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        });
        Pages()[g_opt.show](main);
        // Cleared once the page's dialog has returned, so later dialogs are not answered
        // automatically.
        SetDialogResponder(nullptr);
        // Destroying main posts the quit message, so the following RunLoop only drains what is
        // left and returns.
        DestroyWindow(main);
        RunLoop();
    }
    DeleteObject(g_font);
    FreeResourceLibrary(g_res);
    return ok ? 0 : 1;
}
