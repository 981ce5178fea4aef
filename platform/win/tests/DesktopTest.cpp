// What a desktop hands the layer: characters beyond ASCII from the keyboard, the clipboard
// of other programs, and the window manager's moves, minimising, activation and close
// requests, applied to the window's thread without being handed back to the presenter.
#include <gtest/gtest.h>

#include <optional>

#include "platform/win/Clipboard.h"
#include "platform/win/Controls.h"
#include "platform/win/Dialog.h"
#include "platform/win/headless/HeadlessPresenter.h"
#include "platform/win/Presenter.h"
#include "platform/win/tests/WinTestSupport.h"

using namespace platform::win;
using namespace wintest;

namespace {

// A desktop whose window manager frames captioned windows and which keeps a clipboard of
// its own; it notes what the layer tells it.
class DesktopPresenter : public HeadlessPresenter {
public:
    bool framesCaptionedWindows() const override { return true; }
    void windowMoved(HWND, const RECT&) override { ++moves; }
    void windowIconified(HWND, bool) override { ++iconifies; }
    void windowActivated(HWND h) override { activated = h; }
    void beep() override { ++beeps; }
    bool setClipboardText(const std::string& t) override {
        clipboard = t;
        return true;
    }
    std::optional<std::string> clipboardText() override { return clipboard; }
    int moves = 0, iconifies = 0, beeps = 0;
    HWND activated = nullptr;
    std::optional<std::string> clipboard;
};

LRESULT SizeLogProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_SIZE) Log("size " + std::to_string(LOWORD(l)) + "x" + std::to_string(HIWORD(l)) + (w == SIZE_MINIMIZED ? " min" : ""));
    if (msg == WM_CLOSE) Log("close");
    return DefWindowProc(h, msg, w, l);
}

class Desktop : public ::testing::Test {
protected:
    void SetUp() override {
        auto p = std::make_unique<DesktopPresenter>();
        desk = p.get();
        SetPresenter(std::move(p));
        EnsureClass("DesktopWnd", SizeLogProc);
        top = CreateWindowEx(0, "DesktopWnd", "top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 300, 200, nullptr, nullptr,
                             nullptr, nullptr);
        edit = CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 5, 5, 200, 20, top, HMENU(1), nullptr, nullptr);
        SetFocus(edit);
        Pump();
        TakeTrace();
        desk->moves = desk->iconifies = 0;
    }
    void TearDown() override {
        if (IsWindow(top)) DestroyWindow(top);
        Pump();
        TakeTrace();
        SetPresenter(nullptr);
    }
    std::string EditText() { return GetWindowTextString(edit); }
    void Type(UINT vk, char32_t c) {
        input::KeyDownChar(vk, c);
        input::KeyUp(vk);
        Pump();
    }
    // A box over `top` as a modal dialog's loop keeps it: the owner disabled, the box active.
    HWND OpenModalBox() {
        HWND box = CreateWindowEx(0, "DesktopWnd", "box", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 100, 100, top, nullptr,
                                  nullptr, nullptr);
        EnableWindow(top, FALSE);
        SetActiveWindow(box);
        Pump();
        TakeTrace();
        return box;
    }
    DesktopPresenter* desk = nullptr;
    HWND top = nullptr, edit = nullptr;
};

TEST_F(Desktop, CharactersBeyondAsciiArriveWholeAndLeaveWhole) {
    // ASCII punctuation, Latin-1, a three-byte and a four-byte character.
    for (char32_t c : {U'H', U',', U'/', U'ä', U'ß', U'€', U'😀'}) Type(VK_PACKET, c);
    EXPECT_EQ(EditText(), "H,/äß€😀");
    Type(VK_BACK, 8);  // one character, however many bytes
    EXPECT_EQ(EditText(), "H,/äß€");
    input::KeyPress(VK_LEFT);
    input::KeyPress(VK_LEFT);
    Pump();
    Type(VK_BACK, 8);  // the caret stood before ß
    EXPECT_EQ(EditText(), "H,/ß€");
    input::KeyPress(VK_DELETE);
    Pump();
    EXPECT_EQ(EditText(), "H,/€");
}

TEST_F(Desktop, ANumberFieldRefusesLettersWithTheBell) {
    HWND number = CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_NUMBER, 5, 30, 50, 20, top, HMENU(2), nullptr, nullptr);
    SetFocus(number);
    for (char32_t c : {U'4', U'é', U'x', U'2'}) Type(VK_PACKET, c);
    EXPECT_EQ(GetWindowTextString(number), "42");
    EXPECT_EQ(desk->beeps, 2);
}

TEST_F(Desktop, CutCopyAndPasteGoThroughTheDesktopClipboard) {
    SetWindowText(edit, "Grüße, Ann");
    SendMessage(edit, EM_SETSEL, 0, -1);
    input::KeyDown(VK_CONTROL);
    Type('C', 3);
    input::KeyUp(VK_CONTROL);
    Pump();
    EXPECT_EQ(desk->clipboard, "Grüße, Ann");

    // Another program's text, with a line break a one-line field stops at.
    desk->clipboard = "3.5 - ok?\nsecond line";
    SendMessage(edit, EM_SETSEL, 0, -1);
    input::KeyDown(VK_SHIFT);
    input::KeyPress(VK_INSERT);
    input::KeyUp(VK_SHIFT);
    Pump();
    EXPECT_EQ(EditText(), "3.5 - ok?");

    SendMessage(edit, EM_SETSEL, 0, 3);
    input::KeyDown(VK_SHIFT);
    input::KeyPress(VK_DELETE);
    input::KeyUp(VK_SHIFT);
    Pump();
    EXPECT_EQ(EditText(), " - ok?");
    EXPECT_EQ(desk->clipboard, "3.5");
}

TEST_F(Desktop, TheWindowManagerFramesCaptionedWindows) {
    RECT wr, cr;
    GetWindowRect(top, &wr);
    GetClientRect(top, &cr);
    EXPECT_EQ(cr.right, wr.right - wr.left);
    EXPECT_EQ(cr.bottom, wr.bottom - wr.top);
    // A frameless skinned window is its own.
    HWND popup = CreateWindowEx(0, "DesktopWnd", "p", WS_POPUP | WS_BORDER, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    GetClientRect(popup, &cr);
    EXPECT_EQ(cr.right, 48);
    DestroyWindow(popup);
}

TEST_F(Desktop, MovesMinimisingAndActivationFromTheDesktopAreFollowedNotEchoed) {
    desktop::MovedOrResized(top, RECT{40, 50, 440, 350});
    Pump();
    RECT r;
    GetWindowRect(top, &r);
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.bottom, 350);
    EXPECT_EQ(TakeTrace(), std::vector<std::string>{"size 400x300"});
    EXPECT_EQ(desk->moves, 0);

    desktop::Iconified(top, true);
    Pump();
    EXPECT_TRUE(IsIconic(top));
    desktop::Iconified(top, false);
    Pump();
    EXPECT_FALSE(IsIconic(top));
    EXPECT_EQ(desk->iconifies, 0);
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"size 0x0 min", "size 400x300"}));

    // A window the manager focused becomes the active one.
    HWND other = CreateWindowEx(0, "DesktopWnd", "other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                                nullptr, nullptr, nullptr);
    Pump();
    ASSERT_EQ(GetActiveWindow(), other);
    desktop::Activated(top);
    Pump();
    EXPECT_EQ(GetActiveWindow(), top);
    DestroyWindow(other);
}

TEST_F(Desktop, TheCloseBoxClosesUnlessAModalBoxWaitsForAnAnswer) {
    // A disabled owner (a modal box is open) hands the close to its box instead.
    HWND box = OpenModalBox();
    desktop::CloseAsked(top);
    Pump();
    EXPECT_TRUE(IsWindow(top));
    EXPECT_EQ(GetActiveWindow(), box);
    EnableWindow(top, TRUE);
    DestroyWindow(box);

    desktop::CloseAsked(top);
    Pump();
    EXPECT_EQ(TakeTrace(), std::vector<std::string>{"close"});
    EXPECT_FALSE(IsWindow(top));
}

TEST_F(Desktop, AWindowDestroyedFromOutsideGoesWithoutAQuestion) {
    // Gone from the screen, the window asks nothing (no close request) and goes.
    desktop::Destroyed(top);
    Pump();
    EXPECT_EQ(TakeTrace(), std::vector<std::string>{});
    EXPECT_FALSE(IsWindow(top));
    // With a modal box open over it, the box's loop and every loop below it end first: the
    // thread is told to quit, and nothing is destroyed under the box's caller.
    top = CreateWindowEx(0, "DesktopWnd", "top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 300, 200, nullptr, nullptr,
                         nullptr, nullptr);
    HWND box = OpenModalBox();
    desktop::Destroyed(top);
    MSG m{};
    bool quit = false;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            quit = true;
            break;
        }
        DispatchMessage(&m);
    }
    EXPECT_TRUE(quit);
    EXPECT_EQ(TakeTrace(), std::vector<std::string>{});
    EXPECT_TRUE(IsWindow(top));
    EXPECT_TRUE(IsWindow(box));
    EnableWindow(top, TRUE);
    DestroyWindow(box);
}

}  // namespace
