// The layer's list and value controls in one panel, as a dialog would lay them out: list
// box, combo boxes, report and icon list views, track bar, etched and sunken frames,
// group box and a word-wrapping edit box.
//   win_controls_demo --capture panel.png [--capture-dropped dropped.png]
// The second picture shows the drop-down list of the first combo box open.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/win/Clock.h"
#include "platform/win/Controls.h"
#include "platform/win/Gdi.h"
#include "platform/win/ListView.h"
#include "platform/win/Png.h"
#include "platform/win/User.h"

using namespace platform::win;

namespace {

// Fills the whole client area with the system button-face brush and returns 1, so the background
// counts as erased. The brush comes from GetSysColorBrush, so it is not deleted here. Every other
// message goes to DefWindowProc.
LRESULT PanelProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_ERASEBKGND) {
        RECT rc;
        GetClientRect(h, &rc);
        FillRect(reinterpret_cast<HDC>(w), &rc, GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    return DefWindowProc(h, msg, w, l);
}

// PeekMessage never waits, so the loop ends as soon as the queue is empty. PaintPendingNow runs
// only after the last dispatch, so it also covers any repaints those messages asked for. main
// calls this before each capture and again after DestroyWindow.
void PumpAll() {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    PaintPendingNow();
}

// The control id travels in the menu-handle slot, which is where a child window carries its id.
// The uintptr_t cast widens the int before it becomes a pointer. The font is set with redraw FALSE
// because nothing is shown yet.
HWND Child(HWND parent, DWORD ex, const char* cls, const char* text, DWORD style, int x, int y, int w, int h, int id, HFONT font) {
    HWND c = CreateWindowEx(ex, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                            reinterpret_cast<HMENU>(uintptr_t(id)), nullptr, nullptr);
    SendMessage(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return c;
}

// Thumbnails: framed colour fields with a lighter face in the middle.
HIMAGELIST Pictures(int cx, int cy, int count) {
    // The list starts with room for count images and grows by one. Both callers pass 4, so i runs
    // 0..3 and the red part of the back colour runs 60, 100, 140, 180 while blue falls 170, 150,
    // 130, 110.
    HIMAGELIST il = ImageList_Create(cx, cy, ILC_COLOR24 | ILC_MASK, count, 1);
    HDC mem = CreateCompatibleDC(nullptr);
    for (int i = 0; i < count; ++i) {
        // Each picture gets its own 32-bit bitmap, selected into the shared memory DC only while
        // it is drawn.
        HBITMAP bmp = CreateBitmap(cx, cy, 1, 32, nullptr);
        HGDIOBJ old = SelectObject(mem, bmp);
        RECT all{0, 0, cx, cy};
        HBRUSH back = CreateSolidBrush(RGB(60 + 40 * i, 110, 170 - 20 * i));
        FillRect(mem, &all, back);
        HBRUSH face = CreateSolidBrush(RGB(240, 215, 180));
        // The face is the middle half across and the middle three fifths down. For 16x16 that is
        // {4,3,12,12}; for 48x52 it is {12,10,36,41}, because 208/5 truncates to 41.
        RECT head{cx / 4, cy / 5, cx * 3 / 4, cy * 4 / 5};
        FillRect(mem, &head, face);
        // The frame is drawn last so it stays on top of the back fill's edge pixels.
        FrameRect(mem, &all, GetSysColorBrush(COLOR_BTNSHADOW));
        // Putting the old object back frees the bitmap from the DC before the image list copies it
        // and before it is deleted.
        SelectObject(mem, old);
        ImageList_Add(il, bmp, nullptr);
        // ImageList_Add copies the pixels, so the brushes and the bitmap are freed on every pass
        // and no GDI object builds up across the loop.
        DeleteObject(back);
        DeleteObject(face);
        DeleteObject(bmp);
    }
    DeleteDC(mem);
    return il;
}

// Composes the whole screen over a blue desktop colour and writes it as a PNG. On failure it
// prints the layer's error text and returns false, and main turns that into exit code 1.
bool Capture(const std::string& path) {
    auto screen = ComposeScreen(RGB(58, 110, 165));
    std::string err;
    if (!WritePng(path, *screen, true, &err)) {
        std::fprintf(stderr, "win_controls_demo: cannot write %s: %s\n", path.c_str(), err.c_str());
        return false;
    }
    return true;
}

}  // namespace

// Each flag needs the argument after it. A flag given last with no value, or any other word, ends
// the program with code 2 before any window exists.
int main(int argc, char** argv) {
    std::string capture, dropped;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--capture") && i + 1 < argc) {
            capture = argv[++i];
        } else if (!std::strcmp(argv[i], "--capture-dropped") && i + 1 < argc) {
            dropped = argv[++i];
        } else {
            std::fprintf(stderr, "win_controls_demo: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    UseVirtualClock(1000);
    WNDCLASS wc;
    // Only the procedure and class name are set here; PanelProc supplies the background through
    // WM_ERASEBKGND.
    wc.lpfnWndProc = PanelProc;
    wc.lpszClassName = "ControlsDemoPanel";
    RegisterClass(wc);
    // The panel is 720x480. The children are placed in client coordinates, reaching x 700
    // (450+250) and y 429 (405+24).
    HWND panel = CreateWindowEx(0, "ControlsDemoPanel", "Controls", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_DLGFRAME, 20, 20,
                                720, 480, nullptr, nullptr, nullptr, nullptr);
    // A negative height asks GDI for a 12-pixel character height rather than a 12-pixel cell
    // height.
    HFONT font = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Shell Dlg");

    // The sound recorder's layout: device list, volume, level frame and status.
    Child(panel, 0, "BUTTON", "Recording", BS_GROUPBOX, 10, 8, 260, 170, 0, font);
    // Controls that are never looked up again use id 0. The others get distinct ids from 1003 to
    // 1010, so GetDlgItem finds each one.
    Child(panel, 0, "STATIC", "Input Device", 0, 22, 34, 80, 16, 1010, font);
    HWND devices = Child(panel, 0, "COMBOBOX", "", CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL, 105, 30, 150, 120, 1007, font);
    for (const char* t : {"Microphone", "Line In", "CD Player", "Stereo Mix", "Aux"})
        SendMessage(devices, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    // CBS_SORT reorders the strings to Aux, CD Player, Line In, Microphone, Stereo Mix. Index 3
    // therefore selects Microphone, not the fourth string added.
    SendMessage(devices, CB_SETCURSEL, 3, 0);
    Child(panel, 0, "STATIC", "Volume", 0, 22, 66, 80, 16, 1009, font);
    HWND volume = Child(panel, 0, TRACKBAR_CLASS, "", TBS_AUTOTICKS, 100, 60, 160, 28, 1008, font);
    // MAKELPARAM puts the minimum in the low word and the maximum in the high word, giving 0..20.
    // FALSE skips a redraw that SETPOS with TRUE then does.
    SendMessage(volume, TBM_SETRANGE, FALSE, MAKELPARAM(0, 20));
    SendMessage(volume, TBM_SETPOS, TRUE, 13);
    // The frame spans x 22..258 and y 98..138. The bar below it spans x 30..250 and y 108..128, so
    // it sits 8 pixels in from each side and 10 pixels in from the top and bottom.
    Child(panel, 0, "STATIC", "", SS_ETCHEDFRAME | SS_SUNKEN, 22, 98, 236, 40, 1004, font);
    Child(panel, 0, "msctls_progress32", "", 0, 30, 108, 220, 20, 1005, font);
    // The bar's handle was not kept, so it is found again by id. Under the default 0..100 range,
    // 62 fills 62 percent.
    SendMessage(GetDlgItem(panel, 1005), PBM_SETPOS, 62, 0);
    Child(panel, 0, "STATIC", "Ready, Recorded 2.40 seconds.", SS_CENTER | SS_SUNKEN, 22, 146, 236, 18, 1003, font);

    // A list box and a drop-down combo box with an edit field.
    Child(panel, 0, "STATIC", "Categories", 0, 285, 10, 120, 16, 0, font);
    // The strings already go in alphabetical order, so LBS_SORT leaves them as given, and index 2
    // selects Celebrities.
    HWND list = Child(panel, WS_EX_CLIENTEDGE, "LISTBOX", "", LBS_NOTIFY | LBS_SORT | WS_VSCROLL, 285, 28, 150, 110, 2001, font);
    for (const char* t : {"Animals", "Cartoons", "Celebrities", "Family", "Friends", "Holidays", "Office", "Sports", "Travel"})
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    SendMessage(list, LB_SETCURSEL, 2, 0);
    // CBS_DROPDOWN gives an edit field above the list. After sorting, index 0 is Arial.
    HWND face = Child(panel, 0, "COMBOBOX", "", CBS_DROPDOWN | CBS_SORT, 285, 150, 150, 120, 2002, font);
    for (const char* t : {"Arial", "Courier New", "Tahoma", "Verdana"}) SendMessage(face, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    SendMessage(face, CB_SETCURSEL, 0, 0);

    // A word-wrapping message box.
    Child(panel, 0, "STATIC", "Message", 0, 450, 10, 120, 16, 0, font);
    // ES_MULTILINE without ES_AUTOHSCROLL makes the text wrap at words instead of scrolling
    // sideways.
    HWND message = Child(panel, WS_EX_CLIENTEDGE, "EDIT",
                         "Happy birthday! The talking head reads this card aloud, and the lines wrap at words "
                         "between the margins of the box.",
                         ES_MULTILINE | ES_WANTRETURN, 450, 28, 250, 78, 2003, font);
    // Four pixels of margin on each side narrow the width the wrapped lines get.
    SendMessage(message, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(4, 4));
    Child(panel, 0, "STATIC", "", SS_ETCHEDHORZ, 450, 118, 250, 2, 0, font);
    Child(panel, 0, "BUTTON", "Keep square", BS_AUTOCHECKBOX, 450, 126, 120, 20, 2004, font);
    Child(panel, 0, "BUTTON", "Default values", BS_PUSHBUTTON, 580, 150, 120, 24, 2005, font);

    // A report view with small pictures and an icon view with thumbnails.
    HWND report = Child(panel, WS_EX_CLIENTEDGE, WC_LISTVIEW, "", LVS_REPORT | LVS_SHOWSELALWAYS, 10, 190, 330, 200, 3001, font);
    // wParam is the mask and lParam the value, so only full-row selection changes and other
    // extended styles stay as they are.
    SendMessage(report, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    // The image list handle is not kept anywhere else, so the list view is its only holder.
    SendMessage(report, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(Pictures(16, 16, 4)));
    const char* titles[] = {"Filename", "Size", "DateTime"};
    const int widths[] = {140, 60, 120};
    for (int c = 0; c < 3; ++c) {
        LVCOLUMN col;
        col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        // Column 1, the size column, is right-aligned so the numbers line up at their ends.
        col.fmt = c == 1 ? LVCFMT_RIGHT : LVCFMT_LEFT;
        col.cx = widths[c];
        col.pszText = const_cast<char*>(titles[c]);
        SendMessage(report, LVM_INSERTCOLUMN, WPARAM(c), reinterpret_cast<LPARAM>(&col));
    }
    const char* files[] = {"anna.tjm", "baby.tjm", "cat.tjm", "dog.tjm", "grandpa.tjm", "robot.tjm", "santa.tjm",
                           "teacher.tjm", "wizard.tjm", "zebra.tjm"};
    // Each row is inserted first with its name and one of the four pictures (i % 4). Its two
    // subitems are then set by row index. The size runs from "40 KB" for i=0 to "157 KB" for i=9.
    for (int i = 0; i < 10; ++i) {
        LVITEM it;
        it.mask = LVIF_TEXT | LVIF_IMAGE;
        it.iItem = i;
        it.pszText = const_cast<char*>(files[i]);
        it.iImage = i % 4;
        SendMessage(report, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it));
        std::string size = std::to_string(40 + 13 * i) + " KB";
        LVITEM sub;
        sub.iSubItem = 1;
        // SendMessage returns only after the control has used the text, so pointing into size,
        // which lives until the end of this pass, is enough.
        sub.pszText = size.data();
        SendMessage(report, LVM_SETITEMTEXT, WPARAM(i), reinterpret_cast<LPARAM>(&sub));
        sub.iSubItem = 2;
        sub.pszText = const_cast<char*>("2026-12-15 03:50");
        SendMessage(report, LVM_SETITEMTEXT, WPARAM(i), reinterpret_cast<LPARAM>(&sub));
    }
    LVITEM sel;
    sel.state = sel.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    // When state and stateMask are equal, both flags are set. Row 2, cat.tjm, becomes selected and
    // focused.
    SendMessage(report, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&sel));

    HWND icons = Child(panel, WS_EX_CLIENTEDGE, WC_LISTVIEW, "", LVS_ICON | LVS_SHOWSELALWAYS, 350, 190, 350, 200, 3002, font);
    SendMessage(icons, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(Pictures(48, 52, 4)));
    // Each icon cell is 84 by 92 pixels, wider than the 48-pixel picture so the labels have room.
    // The sixth label is longer than one cell is wide.
    SendMessage(icons, LVM_SETICONSPACING, 0, MAKELPARAM(84, 92));
    const char* names[] = {"Anna", "Baby", "Cat", "Dog", "Grandpa", "Robot with a long name", "Santa", "Teacher"};
    for (int i = 0; i < 8; ++i) {
        LVITEM it;
        it.mask = LVIF_TEXT | LVIF_IMAGE;
        it.iItem = i;
        it.pszText = const_cast<char*>(names[i]);
        it.iImage = i % 4;
        SendMessage(icons, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it));
    }
    sel.state = sel.stateMask = LVIS_SELECTED;
    // sel is reused with only LVIS_SELECTED, so item 1, Baby, is selected without taking the
    // focus.
    SendMessage(icons, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&sel));

    // Ids 1 and 2 are the values of IDOK and IDCANCEL.
    Child(panel, 0, "BUTTON", "Apply", BS_DEFPUSHBUTTON, 540, 405, 75, 24, 1, font);
    Child(panel, 0, "BUTTON", "Cancel", BS_PUSHBUTTON, 625, 405, 75, 24, 2, font);
    ShowWindow(panel, SW_SHOW);
    // The icon view holds the focus in the first picture. LVS_SHOWSELALWAYS keeps the report
    // view's selection drawn even without focus.
    SetFocus(icons);
    PumpAll();
    if (!capture.empty() && !Capture(capture)) return 1;
    // For the second picture, the focus moves to the device combo and its list is opened. A pump
    // draws it before the capture, and the list is closed again before teardown.
    if (!dropped.empty()) {
        SetFocus(devices);
        SendMessage(devices, CB_SHOWDROPDOWN, TRUE, 0);
        PumpAll();
        if (!Capture(dropped)) return 1;
        SendMessage(devices, CB_SHOWDROPDOWN, FALSE, 0);
    }
    // The pump runs the destruction messages while the font still exists, so it is deleted only
    // once no control can use it.
    DestroyWindow(panel);
    PumpAll();
    DeleteObject(font);
    return 0;
}
