// Basic controls: buttons, edit limits and selection, word wrap and margins, progress
// bars, scroll bars, track bars, static frames, tooltips on the virtual clock, and popup
// menus with their modal loop.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/win/Controls.h"
#include "platform/win/Dialog.h"
#include "platform/win/tests/WinTestSupport.h"

using namespace platform::win;
using namespace wintest;

namespace {

LRESULT ParentProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_COMMAND) Log("command " + std::to_string(LOWORD(w)) + " code " + Hex(HIWORD(w)));
    if (msg == WM_VSCROLL) Log("vscroll " + std::to_string(LOWORD(w)) + " " + std::to_string(HIWORD(w)));
    if (msg == WM_HSCROLL) Log("hscroll " + std::to_string(LOWORD(w)) + " " + std::to_string(HIWORD(w)));
    if (msg == WM_SYSCOMMAND) Log("syscommand " + Hex(unsigned(w)));
    return DefWindowProc(h, msg, w, l);
}

class Controls : public ::testing::Test {
protected:
    void SetUp() override {
        UseVirtualClock(1000);
        EnsureClass("CtlParent", ParentProc);
        parent = CreateWindowEx(0, "CtlParent", "parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                                nullptr, nullptr);
        Pump();
        TakeTrace();
    }
    void TearDown() override {
        if (IsWindow(parent)) DestroyWindow(parent);
        Pump();
        TakeTrace();
    }
    HWND Make(const char* cls, const char* text, DWORD style, int x, int y, int w, int h, int id) {
        HWND c = CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                                reinterpret_cast<HMENU>(uintptr_t(id)), nullptr, nullptr);
        Pump();
        TakeTrace();
        return c;
    }
    HWND parent = nullptr;
};

TEST_F(Controls, ButtonsNotifyOnReleaseInside) {
    HWND b = Make("BUTTON", "Go", BS_PUSHBUTTON, 10, 10, 60, 20, 5);
    input::Click(input::Button::Left, 20, 20);
    // Pressed inside, released outside: no click.
    input::ButtonDown(input::Button::Left, 20, 20);
    input::MouseMove(200, 200);
    input::ButtonUp(input::Button::Left, 200, 200);
    Pump();
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"command 5 code 0"}));
    HWND check = Make("BUTTON", "Loud", BS_AUTOCHECKBOX, 10, 40, 80, 20, 6);
    EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), LRESULT(BST_UNCHECKED));
    input::Click(input::Button::Left, 15, 50);
    Pump();
    EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), LRESULT(BST_CHECKED));
    // Space on the focused button clicks it; a disabled button ignores BM_CLICK.
    SetFocus(b);
    input::KeyPress(VK_SPACE);
    Pump();
    EnableWindow(b, FALSE);
    SendMessage(b, BM_CLICK, 0, 0);
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"command 6 code 0", "command 5 code 0"}));
}

TEST_F(Controls, EditLimitSelectionAndNotifications) {
    HWND e = Make("EDIT", "", WS_BORDER, 10, 10, 120, 20, 7);
    SendMessage(e, EM_LIMITTEXT, 5, 0);
    SetFocus(e);
    TakeTrace();
    for (char c : std::string("ABCDEFG")) input::KeyPress(UINT(c), char(std::tolower(c)));
    Pump();
    EXPECT_EQ(GetWindowTextString(e), "abcde");
    auto t = TakeTrace();
    EXPECT_EQ(std::count(t.begin(), t.end(), "command 7 code 300"), 5);  // EN_CHANGE
    EXPECT_EQ(std::count(t.begin(), t.end(), "command 7 code 501"), 2);  // EN_MAXTEXT
    // Select "bcd" and replace it; the caret follows the new text.
    SendMessage(e, EM_SETSEL, 1, 4);
    DWORD a = 0, b = 0;
    SendMessage(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 4u);
    SendMessage(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("XY"));
    EXPECT_EQ(GetWindowTextString(e), "aXYe");
    SendMessage(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(a, 3u);
    // Shift+Home selects back to the start; Backspace deletes the selection.
    input::KeyDown(VK_SHIFT);
    input::KeyPress(VK_HOME);
    input::KeyUp(VK_SHIFT);
    input::KeyPress(VK_BACK);
    Pump();
    EXPECT_EQ(GetWindowTextString(e), "e");
    EXPECT_TRUE(SendMessage(e, EM_GETMODIFY, 0, 0));
    EXPECT_TRUE(SendMessage(e, EM_UNDO, 0, 0));
    EXPECT_EQ(GetWindowTextString(e), "aXYe");
    // Setting the text is not limited and clears the modified flag.
    SetWindowText(e, "longer than five");
    EXPECT_EQ(GetWindowTextString(e), "longer than five");
    EXPECT_FALSE(SendMessage(e, EM_GETMODIFY, 0, 0));
    // Multi-line: lines and their starts; numbers-only refuses letters.
    HWND m = Make("EDIT", "one\r\ntwo\r\nthree", ES_MULTILINE, 10, 40, 120, 60, 8);
    EXPECT_EQ(SendMessage(m, EM_GETLINECOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessage(m, EM_LINEINDEX, 2, 0), 10);
    EXPECT_EQ(SendMessage(m, EM_LINEFROMCHAR, 6, 0), 1);
    EXPECT_EQ(SendMessage(m, EM_LINELENGTH, 10, 0), 5);
    HWND n = Make("EDIT", "", ES_NUMBER, 10, 110, 60, 20, 9);
    SetFocus(n);
    input::KeyPress('1');
    input::KeyPress('X', 'x');
    input::KeyPress('2');
    Pump();
    EXPECT_EQ(GetWindowTextString(n), "12");
    TakeTrace();
}

// One undo takes back a whole run of typing with the selection it replaced, and a second
// one redoes it; a caret move, a paste or a focus change ends a run; the undo outlives a
// focus change and the same text set again.
TEST_F(Controls, EditUndoesARunOfTypingWhole) {
    HWND e = Make("EDIT", "Dear Anna", ES_MULTILINE | ES_AUTOHSCROLL, 10, 10, 200, 40, 7);
    HWND other = Make("EDIT", "Bob", 0, 10, 60, 200, 20, 8);
    auto type = [](const std::string& keys) {
        for (char c : keys) c == '\b' ? input::KeyPress(VK_BACK, 8) : input::KeyPress(UINT(std::toupper(c)), c);
        Pump();
    };
    auto ctrl = [](UINT vk, char ch = 0) {
        input::KeyDown(VK_CONTROL);
        input::KeyPress(vk, ch);
        input::KeyUp(VK_CONTROL);
        Pump();
    };
    auto sel = [&] {
        DWORD a = 0, b = 0;
        SendMessage(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
        return std::pair<DWORD, DWORD>{a, b};
    };
    SetFocus(e);
    SendMessage(e, EM_SETSEL, 0, -1);  // as Tab into the field selects it
    type("Hi Bx\bo");
    EXPECT_EQ(GetWindowTextString(e), "Hi Bo");
    ctrl('Z', 26);
    EXPECT_EQ(GetWindowTextString(e), "Dear Anna") << "one undo takes the whole run back";
    EXPECT_EQ(sel(), (std::pair<DWORD, DWORD>{0, 9})) << "with the selection it replaced";
    ctrl('Z', 26);
    EXPECT_EQ(GetWindowTextString(e), "Hi Bo") << "a second undo redoes";
    EXPECT_EQ(sel(), (std::pair<DWORD, DWORD>{5, 5}));
    // Away to another field (whose owner sets the texts again) and back: the undo is kept.
    SetFocus(other);
    SetWindowText(e, "Hi Bo");
    SetFocus(e);
    EXPECT_TRUE(SendMessage(e, EM_CANUNDO, 0, 0));
    ctrl('Z', 26);
    EXPECT_EQ(GetWindowTextString(e), "Dear Anna");
    ctrl('Z', 26);
    // A caret move ends the run: only what was typed after it goes.
    ctrl(VK_END);
    input::KeyPress(VK_LEFT);
    type("b");
    EXPECT_EQ(GetWindowTextString(e), "Hi Bbo");
    ctrl('Z', 26);
    EXPECT_EQ(GetWindowTextString(e), "Hi Bo");
    // Ctrl+Home and Ctrl+End go to the ends of the whole text, Home and End of the line.
    SetWindowText(e, "one\r\ntwo");
    EXPECT_FALSE(SendMessage(e, EM_CANUNDO, 0, 0)) << "new text empties the undo";
    SendMessage(e, EM_SETSEL, 7, 7);
    input::KeyPress(VK_HOME);
    Pump();
    EXPECT_EQ(sel().first, 5u);
    ctrl(VK_HOME);
    EXPECT_EQ(sel(), (std::pair<DWORD, DWORD>{0, 0}));
    input::KeyPress(VK_END);
    Pump();
    EXPECT_EQ(sel().first, 3u);
    ctrl(VK_END);
    EXPECT_EQ(sel(), (std::pair<DWORD, DWORD>{8, 8}));
    TakeTrace();
}

TEST_F(Controls, MultiLineEditWrapsWordsUnlessItScrollsSideways) {
    // Widths come from the control's font: "aaaa aaaa" just fits between the margins.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    auto extent = [&](const std::string& s) {
        SIZE sz;
        GetTextExtentPoint32(dc, s.c_str(), int(s.size()), &sz);
        return int(sz.cx);
    };
    const int fits = extent("aaaa aaaa");
    size_t wordFit = 0;  // how many letters of one long word a line holds
    while (extent(std::string(wordFit + 1, 'a')) <= fits + 1) ++wordFit;
    SelectObject(dc, old);
    DeleteDC(dc);
    const std::string a4 = "aaaa";
    struct Case {
        const char* name;
        DWORD style;
        std::string text;
        int margins;  // each side; -1 keeps the default
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"blank kept at the end of the wrapped line", 0, "aaaa aaaa aaaa", -1, {"aaaa aaaa ", a4}},
        {"hard breaks, then wrapping", 0, "aaaa\r\naaaa aaaa aaaa\r\n", -1, {a4, "aaaa aaaa ", a4, ""}},
        {"several blanks stay together", 0, "aaaa    aaaa", -1, {"aaaa    ", a4}},
        {"a word wider than the line breaks inside", 0, std::string(2 * wordFit + 3, 'a'), -1,
         {std::string(wordFit, 'a'), std::string(wordFit, 'a'), "aaa"}},
        {"wider margins wrap sooner", 0, "aaaa aaaa aaaa", 10, {"aaaa ", "aaaa ", a4}},
        {"ES_AUTOHSCROLL does not wrap", ES_AUTOHSCROLL, "aaaa aaaa aaaa", -1, {"aaaa aaaa aaaa"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND e = Make("EDIT", c.text.c_str(), ES_MULTILINE | c.style, 10, 10, fits + 4 + 1, 200, 20);
        EXPECT_EQ(SendMessage(e, EM_GETMARGINS, 0, 0), MAKELPARAM(2, 2));
        if (c.margins >= 0) {
            SendMessage(e, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(unsigned(c.margins), unsigned(c.margins)));
            EXPECT_EQ(SendMessage(e, EM_GETMARGINS, 0, 0), MAKELPARAM(unsigned(c.margins), unsigned(c.margins)));
        }
        ASSERT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), LRESULT(c.lines.size()));
        for (size_t i = 0; i < c.lines.size(); ++i) {
            LRESULT start = SendMessage(e, EM_LINEINDEX, i, 0);
            EXPECT_EQ(SendMessage(e, EM_LINELENGTH, WPARAM(start), 0), LRESULT(c.lines[i].size())) << "line " << i;
            EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, WPARAM(start), 0), LRESULT(i));
            char buf[64] = {};
            WORD cap = sizeof buf - 1;
            std::memcpy(buf, &cap, sizeof cap);
            LRESULT n = SendMessage(e, EM_GETLINE, i, reinterpret_cast<LPARAM>(buf));
            EXPECT_EQ(std::string(buf, size_t(n)), c.lines[i]) << "line " << i;
        }
        EXPECT_EQ(SendMessage(e, EM_LINEINDEX, c.lines.size(), 0), -1);
        DestroyWindow(e);
    }
    // Margins from the font are at least a pixel; the formatting rectangle sits between them.
    HWND e = Make("EDIT", "", ES_MULTILINE, 10, 10, 100, 50, 21);
    SendMessage(e, EM_SETMARGINS, EC_USEFONTINFO, 0);
    LRESULT m = SendMessage(e, EM_GETMARGINS, 0, 0);
    EXPECT_GE(LOWORD(uintptr_t(m)), 1);
    RECT r;
    SendMessage(e, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.left, LOWORD(uintptr_t(m)));
    EXPECT_EQ(r.right, 100 - HIWORD(uintptr_t(m)));
    TakeTrace();
}

// A control whose lines do not wrap scrolls sideways to keep the caret in view: with the
// caret at the end of a long text, a click at the right edge lands near the end, not on
// what the first width of the text would put there.
TEST_F(Controls, EditsThatDoNotWrapKeepTheCaretInView) {
    struct Case {
        const char* name;
        DWORD style;
    };
    const Case cases[] = {
        {"one line", ES_AUTOHSCROLL},
        {"multi-line with ES_AUTOHSCROLL", ES_MULTILINE | ES_AUTOHSCROLL},
    };
    const std::string text(60, 'a');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND e = Make("EDIT", text.c_str(), c.style, 10, 10, 100, 24, 30);
        SetFocus(e);
        SendMessage(e, EM_SETSEL, text.size(), text.size());
        InvalidateRect(e, nullptr, TRUE);
        UpdateWindow(e);
        const LPARAM edge = MAKELPARAM(96u, 8u);
        SendMessage(e, WM_LBUTTONDOWN, MK_LBUTTON, edge);
        SendMessage(e, WM_LBUTTONUP, 0, edge);
        DWORD start = 0, end = 0;
        SendMessage(e, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_GE(end, text.size() - 2);
        DestroyWindow(e);
        Pump();
    }
    TakeTrace();
}

TEST_F(Controls, OneLineEditsDrawCapitalAccentsWhole) {
    const struct {
        const char* face;
        int height;
    } cases[] = {{nullptr, 0}, {"DejaVu Sans", -11}, {"DejaVu Sans", -16}, {"Liberation Sans", -13},
                 {"Liberation Sans", -20}, {"Liberation Serif", -15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.face ? c.face : "default font") + " " + std::to_string(c.height));
        HFONT font = c.face ? CreateFont(c.height, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, c.face) : nullptr;
        // As tall as a line of the font: the usual one-line field.
        HDC measure = GetDC(parent);
        HGDIOBJ old = SelectObject(measure, font ? HGDIOBJ(font) : GetStockObject(DEFAULT_GUI_FONT));
        TEXTMETRIC tm;
        GetTextMetrics(measure, &tm);
        SelectObject(measure, old);
        ReleaseDC(parent, measure);
        HWND e = Make("EDIT", "\xC3\x89\xC3\x96\xC3\x85", ES_AUTOHSCROLL, 10, 10, 100, int(tm.tmHeight), 31);
        if (font) SendMessage(e, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        InvalidateRect(e, nullptr, TRUE);
        UpdateWindow(e);
        HDC dc = GetDC(e);
        const COLORREF paper = GetPixel(dc, 99, int(tm.tmHeight) - 1);
        int top = -1;
        for (int y = 0; y < tm.tmHeight && top < 0; ++y)
            for (int x = 0; x < 60; ++x)
                if (GetPixel(dc, x, y) != paper) {
                    top = y;
                    break;
                }
        ReleaseDC(e, dc);
        // Ink on the first row means the accents were cut off above it.
        EXPECT_GT(top, 0);
        DestroyWindow(e);
        Pump();
        if (font) DeleteObject(font);
    }
    TakeTrace();
}

// Capitals with accents draw their accents inside the field, one-line or multi-line (the
// card's text fields), in the faces and sizes the program's pages use: the field's pixels
// differ from those of the same letters without accents, and its top row stays clear.
TEST_F(Controls, EditsShowTheAccentsOfCapitals) {
    const struct {
        const char* face;
        int height;
        DWORD style;
    } cases[] = {{"Arial", -12, ES_MULTILINE | ES_AUTOHSCROLL},  {"Arial", -12, ES_MULTILINE | ES_WANTRETURN},
                 {"Arial", -16, ES_MULTILINE | ES_WANTRETURN},   {"Arial", -12, ES_AUTOHSCROLL},
                 {"Times New Roman", -14, ES_MULTILINE},         {"DejaVu Sans", -11, ES_MULTILINE},
                 {"Liberation Sans", -20, ES_MULTILINE | ES_AUTOHSCROLL}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.height) + " style " + std::to_string(c.style));
        HFONT font = CreateFont(c.height, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, c.face);
        HDC measure = GetDC(parent);
        HGDIOBJ old = SelectObject(measure, font);
        TEXTMETRIC tm;
        GetTextMetrics(measure, &tm);
        SelectObject(measure, old);
        ReleaseDC(parent, measure);
        const int height = int(tm.tmHeight) + 4;
        // The field's pixels with a text; the first row that has ink, or -1.
        auto draw = [&](const char* text, std::vector<COLORREF>& pixels) {
            HWND e = Make("EDIT", text, c.style, 10, 10, 120, height, 32);
            SendMessage(e, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
            InvalidateRect(e, nullptr, TRUE);
            UpdateWindow(e);
            HDC dc = GetDC(e);
            const COLORREF paper = GetPixel(dc, 119, height - 1);
            int top = -1;
            pixels.clear();
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < 120; ++x) {
                    pixels.push_back(GetPixel(dc, x, y));
                    if (top < 0 && pixels.back() != paper) top = y;
                }
            ReleaseDC(e, dc);
            DestroyWindow(e);
            Pump();
            return top;
        };
        std::vector<COLORREF> accented, plain;
        const int top = draw("\xC3\x82\xC3\x89\xC3\x96\xC3\x9B\xC3\x8D\xC3\x88\xC3\x9Cg", accented);
        draw("AEOUIEUg", plain);
        EXPECT_GT(top, 0) << "ink on the top row: the accents were cut off above it";
        // The accents are the difference: every row above the plain capitals.
        size_t differ = 0;
        for (size_t i = 0; i < accented.size(); ++i) differ += accented[i] != plain[i];
        EXPECT_GT(differ, 7u * 2) << "the accents were not drawn";
        DeleteObject(font);
    }
    TakeTrace();
}

TEST_F(Controls, MultiLineEditWithoutAutoVScrollTakesNoLineBeyondItsHeight) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    DeleteDC(dc);
    struct Case {
        const char* name;
        DWORD style;
        std::string typed;  // \r is Enter
        std::string text;   // empty: only shorter than what was typed
        bool refused;
    };
    const Case cases[] = {
        {"two lines shown: the third Enter is refused", ES_WANTRETURN, "a\rb\rc", "a\r\nbc", true},
        {"wrapping into a third line is refused", ES_WANTRETURN, std::string(60, 'w'), "", true},
        {"ES_AUTOVSCROLL takes more lines", ES_WANTRETURN | ES_AUTOVSCROLL, "a\rb\rc", "a\r\nb\r\nc", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND e = Make("EDIT", "", ES_MULTILINE | c.style, 10, 10, 60, 2 * tm.tmHeight + 1, 22);
        SetFocus(e);
        TakeTrace();
        for (char ch : c.typed) input::KeyPress(ch == '\r' ? VK_RETURN : UINT(std::toupper(uint8_t(ch))), ch);
        Pump();
        if (c.text.empty())
            EXPECT_LT(GetWindowTextString(e).size(), c.typed.size());
        else
            EXPECT_EQ(GetWindowTextString(e), c.text);
        EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0) > 2, !c.refused);
        auto t = TakeTrace();
        EXPECT_EQ(std::count(t.begin(), t.end(), "command 22 code 501") > 0, c.refused);  // EN_MAXTEXT
        DestroyWindow(e);
    }
    // Text set by the program is not cut.
    HWND e = Make("EDIT", "1\r\n2\r\n3\r\n4", ES_MULTILINE, 10, 10, 60, 2 * tm.tmHeight + 1, 23);
    EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 4);
}

TEST_F(Controls, TrackBarReportsTrackAndRelease) {
    HWND t = Make(TRACKBAR_CLASS, "", TBS_NOTICKS, 20, 200, 200, 24, 30);
    SendMessage(t, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
    SendMessage(t, TBM_SETPAGESIZE, 0, 3);
    SendMessage(t, TBM_SETPOS, TRUE, 5);
    SendMessage(t, TBM_SETPOS, TRUE, 99);  // clamped, and the program's moves are silent
    EXPECT_EQ(SendMessage(t, TBM_GETPOS, 0, 0), 10);
    SendMessage(t, TBM_SETPOS, TRUE, 5);
    SetFocus(t);
    Pump();
    EXPECT_EQ(TakeTrace(), std::vector<std::string>{});
    auto thumbCentre = [&] {
        RECT r;
        SendMessage(t, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&r));
        return POINT{20 + (r.left + r.right) / 2, 200 + (r.top + r.bottom) / 2};
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        int pos;
        std::vector<std::string> trace;
    };
    const Step steps[] = {
        {"right arrow: a line", [] { input::KeyPress(VK_RIGHT); }, 6, {"hscroll 1 0", "hscroll 8 0"}},
        {"home: the start", [] { input::KeyPress(VK_HOME); }, 0, {"hscroll 6 0", "hscroll 8 0"}},
        {"page down", [] { input::KeyPress(VK_NEXT); }, 3, {"hscroll 3 0", "hscroll 8 0"}},
        {"end", [] { input::KeyPress(VK_END); }, 10, {"hscroll 7 0", "hscroll 8 0"}},
        {"a click on the channel left of the thumb pages", [] {
             AdvanceClock(1000);
             input::Click(input::Button::Left, 40, 212);
         }, 7, {"hscroll 2 0", "hscroll 8 0"}},
        {"dragging the thumb tracks, the release reports the place", [&] {
             AdvanceClock(1000);
             POINT c = thumbCentre();
             input::ButtonDown(input::Button::Left, c.x, c.y);
             input::MouseMove(c.x + 2, c.y);  // not far enough for a new value
             input::MouseMove(10, c.y);       // past the start
             input::ButtonUp(input::Button::Left, 10, c.y);
         }, 0, {"hscroll 5 0", "hscroll 4 0", "hscroll 8 0"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        Pump();
        EXPECT_EQ(SendMessage(t, TBM_GETPOS, 0, 0), s.pos);
        EXPECT_EQ(TakeTrace(), s.trace);
    }
    // A vertical track bar reports with WM_VSCROLL.
    HWND v = Make(TRACKBAR_CLASS, "", TBS_VERT, 300, 20, 24, 150, 31);
    SetFocus(v);
    input::KeyPress(VK_DOWN);
    Pump();
    EXPECT_EQ(SendMessage(v, TBM_GETPOS, 0, 0), 1);
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"vscroll 1 0", "vscroll 8 0"}));
}

TEST_F(Controls, EtchedAndSunkenFramesAndGroupBox) {
    // Each case: a static or a group box at (100, 100) sized 60 x 40, and pixels of the
    // composed parent with the system colour they must show (-1: the parent's own background).
    struct Px {
        int x, y, color;
    };
    struct Case {
        const char* name;
        const char* cls;
        const char* text;
        DWORD style;
        std::vector<Px> pixels;
    };
    const Case cases[] = {
        {"etched frame", "STATIC", "", SS_ETCHEDFRAME,
         {{0, 0, COLOR_BTNSHADOW}, {1, 1, COLOR_BTNHIGHLIGHT}, {59, 39, COLOR_BTNHIGHLIGHT}, {30, 20, -1}}},
        {"etched line", "STATIC", "", SS_ETCHEDHORZ, {{10, 0, COLOR_BTNSHADOW}, {10, 1, COLOR_BTNHIGHLIGHT}, {10, 20, -1}}},
        {"grey frame", "STATIC", "", SS_GRAYFRAME, {{0, 0, COLOR_BTNSHADOW}, {59, 39, COLOR_BTNSHADOW}, {30, 20, -1}}},
        {"sunken text", "STATIC", "", SS_CENTER | SS_SUNKEN,
         {{0, 0, COLOR_BTNSHADOW}, {59, 39, COLOR_BTNHIGHLIGHT}, {30, 20, COLOR_BTNFACE}}},
        {"etched sunken frame", "STATIC", "", SS_ETCHEDFRAME | SS_SUNKEN, {{0, 0, COLOR_BTNSHADOW}, {30, 20, -1}}},
        {"group box", "BUTTON", "", BS_GROUPBOX,
         {{0, 30, COLOR_BTNSHADOW}, {30, 39, COLOR_BTNHIGHLIGHT}, {30, 38, COLOR_BTNSHADOW}, {30, 25, -1}}},
    };
    auto argb = [](COLORREF c) { return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND s = Make(c.cls, c.text, c.style, 100, 100, 60, 40, 40);
        UpdateWindow(s);
        auto img = ComposeWindow(parent);
        ASSERT_TRUE(img);
        for (Px p : c.pixels) {
            COLORREF want = p.color < 0 ? GetSysColor(COLOR_WINDOW) : GetSysColor(p.color);
            EXPECT_EQ(img->at(100 + p.x, 100 + p.y) & 0xFFFFFF, argb(want)) << p.x << "," << p.y;
        }
        DestroyWindow(s);
        Pump();
    }
}

// A radio button is a round ring (its corners show the button's background) with a dot; a
// check box is a square with a tick.
TEST_F(Controls, RadioButtonsAreRoundAndCheckBoxesTicked) {
    auto argb = [](int index) {
        COLORREF c = GetSysColor(index);
        return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
    };
    const int top = (40 - 13) / 2;  // the mark is centred on the control's height
    HWND radio = Make("BUTTON", "", BS_RADIOBUTTON, 100, 100, 60, 40, 41);
    HWND box = Make("BUTTON", "", BS_CHECKBOX, 200, 100, 60, 40, 42);
    SendMessage(radio, BM_SETCHECK, BST_CHECKED, 0);
    SendMessage(box, BM_SETCHECK, BST_CHECKED, 0);
    UpdateWindow(radio);
    UpdateWindow(box);
    auto img = ComposeWindow(parent);
    ASSERT_TRUE(img);
    auto at = [&](int x, int y) { return img->at(x, y) & 0xFFFFFF; };
    const uint32_t background = at(100 + 40, 100 + 2);
    EXPECT_EQ(at(100 + 0, 100 + top), background);               // outside the ring
    EXPECT_EQ(at(100 + 5, 100 + top), argb(COLOR_BTNSHADOW));      // the ring's upper half
    EXPECT_EQ(at(100 + 6, 100 + top + 11), argb(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(at(100 + 5, 100 + top + 5), argb(COLOR_WINDOWTEXT));  // the dot
    EXPECT_EQ(at(100 + 3, 100 + top + 3), argb(COLOR_WINDOW));
    EXPECT_EQ(at(200 + 0, 100 + top), argb(COLOR_BTNSHADOW));      // the box's corner
    EXPECT_EQ(at(200 + 3, 100 + top + 5), argb(COLOR_WINDOWTEXT));  // the tick's left arm
    EXPECT_EQ(at(200 + 9, 100 + top + 3), argb(COLOR_WINDOWTEXT));  // and its right end
    EXPECT_EQ(at(200 + 9, 100 + top + 8), argb(COLOR_WINDOW));
}

TEST_F(Controls, ProgressBar) {
    HWND p = Make(PROGRESS_CLASS, "", 0, 10, 10, 200, 16, 10);
    SendMessage(p, PBM_SETRANGE32, 0, 50);
    EXPECT_EQ(SendMessage(p, PBM_SETPOS, 20, 0), 0);
    EXPECT_EQ(SendMessage(p, PBM_DELTAPOS, 5, 0), 20);
    EXPECT_EQ(SendMessage(p, PBM_GETPOS, 0, 0), 25);
    SendMessage(p, PBM_SETPOS, 99, 0);  // clamped to the range
    EXPECT_EQ(SendMessage(p, PBM_GETPOS, 0, 0), 50);
    SendMessage(p, PBM_SETSTEP, 20, 0);
    SendMessage(p, PBM_STEPIT, 0, 0);  // past the end it wraps
    EXPECT_EQ(SendMessage(p, PBM_GETPOS, 0, 0), 20);
}

TEST_F(Controls, ScrollBarReportsToItsParent) {
    HWND s = Make("SCROLLBAR", "", SBS_VERT, 300, 0, 16, 200, 11);
    SetScrollRange(s, SB_CTL, 0, 10, FALSE);
    SetScrollPos(s, SB_CTL, 3, FALSE);
    EXPECT_EQ(GetScrollPos(s, SB_CTL), 3);
    input::Click(input::Button::Left, 308, 195);  // lower arrow
    Pump();
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"vscroll 1 0", "vscroll 8 0"}));
    EXPECT_EQ(GetScrollPos(s, SB_CTL), 3);  // the program moves it, not the control
    // Drag the thumb to the bottom.
    RECT rc;
    GetWindowRect(s, &rc);
    int thumbY = 16 + (200 - 32 - 16) * 3 / 10 + 4;
    input::ButtonDown(input::Button::Left, 308, thumbY);
    input::MouseMove(308, 199);
    input::ButtonUp(input::Button::Left, 308, 199);
    Pump();
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"vscroll 5 10", "vscroll 4 10", "vscroll 8 0"}));
}

TEST_F(Controls, TooltipShowsAfterTheDelayAndPops) {
    HWND b = Make("BUTTON", "Tip", BS_PUSHBUTTON, 10, 10, 60, 20, 12);
    HWND tip = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0,
                              0, nullptr, nullptr, nullptr, nullptr);
    TOOLINFO ti;
    ti.uFlags = TTF_IDISHWND;
    ti.hwnd = parent;
    ti.uId = reinterpret_cast<UINT_PTR>(b);
    ti.lpszText = "Press me";
    ASSERT_TRUE(SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
    EXPECT_EQ(SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    auto relayPump = [&] {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST)
                SendMessage(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
            DispatchMessage(&m);
        }
    };
    input::MouseMove(20, 20);
    relayPump();
    AdvanceClock(499);
    relayPump();
    EXPECT_FALSE(IsWindowVisible(tip));
    AdvanceClock(1);
    relayPump();
    EXPECT_TRUE(IsWindowVisible(tip));
    EXPECT_EQ(GetWindowTextString(tip), "Press me");
    AdvanceClock(5000);  // the automatic pop
    relayPump();
    EXPECT_FALSE(IsWindowVisible(tip));
    // Leaving the tool before the delay shows nothing.
    input::MouseMove(200, 200);
    relayPump();
    input::MouseMove(21, 21);
    relayPump();
    input::MouseMove(200, 200);
    relayPump();
    AdvanceClock(1000);
    relayPump();
    EXPECT_FALSE(IsWindowVisible(tip));
    DestroyWindow(tip);
    TakeTrace();
}

int g_menuMessages = 0;
LRESULT MenuKeys(int code, WPARAM, LPARAM l) {
    int& n = g_menuMessages;
    const MSG* m = reinterpret_cast<const MSG*>(l);
    if (code == MSGF_MENU && m->message == WM_NULL && n++ == 0) {
        input::KeyPress(VK_DOWN);
        input::KeyPress(VK_DOWN);
        input::KeyPress(VK_RETURN);
    }
    return 0;
}

TEST_F(Controls, SubMenusItemTextsAndRemovals) {
    HMENU bar = CreateMenu(), popup = CreatePopupMenu();
    AppendMenu(popup, MF_STRING, 301, "Move Up");
    AppendMenu(popup, MF_SEPARATOR, 0, nullptr);
    AppendMenu(popup, MF_STRING, 302, "Rename");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "Album");
    AppendMenu(bar, MF_STRING, 303, "Help");
    EXPECT_EQ(GetSubMenu(bar, 0), popup);
    EXPECT_EQ(GetSubMenu(bar, 1), nullptr);  // a plain item opens none
    EXPECT_EQ(GetSubMenu(bar, 2), nullptr);
    char text[8];
    EXPECT_EQ(GetMenuString(popup, 301, text, sizeof text, MF_BYCOMMAND), 7);
    EXPECT_STREQ(text, "Move Up");
    EXPECT_EQ(GetMenuString(popup, 2, text, 4, MF_BYPOSITION), 3);  // cut to the buffer
    EXPECT_STREQ(text, "Ren");
    EXPECT_EQ(GetMenuString(popup, 999, text, sizeof text, MF_BYCOMMAND), 0);
    EXPECT_STREQ(text, "");
    // Removing by position and by command; the popup survives its removal from the bar.
    EXPECT_TRUE(RemoveMenu(popup, 1, MF_BYPOSITION));
    EXPECT_TRUE(RemoveMenu(popup, 301, MF_BYCOMMAND));
    EXPECT_FALSE(RemoveMenu(popup, 301, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuItemCount(popup), 1);
    EXPECT_EQ(GetMenuItemID(popup, 0), 302u);
    EXPECT_TRUE(RemoveMenu(bar, 0, MF_BYPOSITION));
    EXPECT_EQ(GetMenuItemCount(popup), 1);
    DestroyMenu(popup);
    DestroyMenu(bar);
}

TEST_F(Controls, PopupMenuLoopAndSystemMenu) {
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 201, "&Open");
    AppendMenu(menu, MF_STRING | MF_GRAYED, 202, "&Save");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING, 203, "E&xit");
    EXPECT_EQ(GetMenuItemCount(menu), 4);
    g_menuMessages = 0;
    HHOOK hook = SetWindowsHookEx(WH_MSGFILTER, MenuKeys, nullptr, 0);
    SetFocus(parent);
    PostMessage(parent, WM_NULL, 0, 0);  // the first message the loop sees
    // Down skips the grayed item and the separator: Open, then Exit.
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 50, 50, 0, parent, nullptr), 203);
    UnhookWindowsHookEx(hook);
    // A click outside cancels.
    static bool clicked;
    clicked = false;
    hook = SetWindowsHookEx(
        WH_MSGFILTER,
        [](int, WPARAM, LPARAM) -> LRESULT {
            if (!clicked) clicked = true, input::Click(input::Button::Left, 390, 290);
            return 0;
        },
        nullptr, 0);
    PostMessage(parent, WM_NULL, 0, 0);
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 50, 50, 0, parent, nullptr), 0);
    UnhookWindowsHookEx(hook);
    DestroyMenu(menu);
    // The system menu's Close reaches the window as WM_SYSCOMMAND.
    HMENU sys = GetSystemMenu(parent, FALSE);
    EXPECT_EQ(GetMenuItemID(sys, 3), SC_CLOSE);
    static bool sent;
    sent = false;
    hook = SetWindowsHookEx(
        WH_MSGFILTER,
        [](int, WPARAM, LPARAM) -> LRESULT {
            if (!sent) sent = true, input::KeyPress('C', 'c');
            return 0;
        },
        nullptr, 0);
    PostMessage(parent, WM_NULL, 0, 0);
    TakeTrace();
    EXPECT_TRUE(TrackPopupMenu(sys, 0, 10, 10, 0, parent, nullptr));
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"syscommand F060"}));
    EXPECT_FALSE(IsWindow(parent));
}

TEST_F(Controls, SystemMenuAreaDropsTheMenuAndADoubleClickCloses) {
    struct Case {
        UINT message;
        DWORD style;
        bool closes;
    };
    const Case cases[] = {
        {WM_NCLBUTTONDOWN, WS_POPUP | WS_SYSMENU, true},      // the menu drops; 'C' picks Close
        {WM_NCLBUTTONDBLCLK, WS_POPUP | WS_SYSMENU, true},    // no menu: closes at once
        {WM_NCLBUTTONDBLCLK, WS_POPUP, false},                // no system menu: nothing
    };
    for (const Case& c : cases) {
        HWND w = CreateWindowEx(0, "CtlParent", "sys", c.style | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                                nullptr, nullptr);
        ASSERT_NE(w, nullptr);
        static bool sent;
        sent = false;
        HHOOK hook = SetWindowsHookEx(
            WH_MSGFILTER,
            [](int code, WPARAM, LPARAM) -> LRESULT {
                if (code == MSGF_MENU && !sent) sent = true, input::KeyPress('C', 'c');
                return 0;
            },
            nullptr, 0);
        PostMessage(w, WM_NULL, 0, 0);
        TakeTrace();
        SendMessage(w, c.message, HTSYSMENU, MAKELPARAM(10, 10));
        UnhookWindowsHookEx(hook);
        EXPECT_EQ(TakeTrace(), c.closes ? std::vector<std::string>{"syscommand F060"} : std::vector<std::string>{})
            << c.message;
        EXPECT_EQ(IsWindow(w), !c.closes) << c.message;
        EXPECT_EQ(sent, c.message == WM_NCLBUTTONDOWN) << "the menu ran";
        if (IsWindow(w)) DestroyWindow(w);
    }
}

}  // namespace
