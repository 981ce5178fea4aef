// Composition of window trees: retained surfaces, window regions on top-level and child
// windows, transparent children and clipping to parents, checked against golden PNGs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "platform/win/Png.h"
#include "platform/win/Presenter.h"
#include "platform/win/headless/HeadlessPresenter.h"
#include "platform/win/tests/WinTestSupport.h"

using namespace platform::win;
using namespace wintest;

namespace {

// Fills the client area with the colour kept in the user data (+1; 0 paints nothing) and
// draws a one-pixel frame in the colour kept in property "frame" (+1).
LRESULT PainterProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    switch (msg) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT rc;
        GetClientRect(h, &rc);
        if (LONG_PTR fill = GetWindowLongPtr(h, GWL_USERDATA)) {
            HBRUSH b = CreateSolidBrush(COLORREF(fill - 1));
            FillRect(dc, &rc, b);
            DeleteObject(b);
        }
        if (auto frame = reinterpret_cast<uintptr_t>(GetProp(h, "frame"))) {
            HBRUSH b = CreateSolidBrush(COLORREF(frame - 1));
            FrameRect(dc, &rc, b);
            DeleteObject(b);
        }
        EndPaint(h, &ps);
        return 0;
    }
    }
    return DefWindowProc(h, msg, w, l);
}

HWND Painter(HWND parent, int x, int y, int w, int h, COLORREF fill, bool doFill, DWORD ex = 0) {
    EnsureClass("Painter", PainterProc);
    DWORD style = parent ? WS_CHILD | WS_VISIBLE : WS_POPUP | WS_VISIBLE;
    HWND wnd = CreateWindowEx(ex, "Painter", "", style, x, y, w, h, parent, nullptr, nullptr, nullptr);
    if (doFill) SetWindowLongPtr(wnd, GWL_USERDATA, LONG_PTR(fill) + 1);
    InvalidateRect(wnd, nullptr, TRUE);
    return wnd;
}

void ExpectMatchesGolden(const Surface& got, const std::string& name) {
    std::string path = "golden/" + name;
    if (std::getenv("QV_UPDATE_GOLDEN")) {
        ASSERT_TRUE(WritePng(path, got, false));
        return;
    }
    std::string err;
    auto want = ReadPng(path, &err);
    ASSERT_TRUE(want) << path << ": " << err;
    ASSERT_EQ(want->width(), got.width());
    ASSERT_EQ(want->height(), got.height());
    int differ = 0;
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            if (want->at(x, y) != got.at(x, y) && differ++ < 5)
                ADD_FAILURE() << name << " differs at " << x << "," << y << ": " << Hex(got.at(x, y)) << " vs "
                              << Hex(want->at(x, y));
    EXPECT_EQ(differ, 0);
}

class Composition : public ::testing::Test {
protected:
    void SetUp() override {
        auto p = std::make_unique<HeadlessPresenter>(640, 480);
        presenter = p.get();
        SetPresenter(std::move(p));
    }
    void TearDown() override {
        if (IsWindow(top)) DestroyWindow(top);
        SetPresenter(nullptr);
    }
    HeadlessPresenter* presenter = nullptr;
    HWND top = nullptr;
};

TEST_F(Composition, NestedWindowsWithRegionsAndTransparentChildren) {
    // A 160x120 panel, its window region cut into an L shape.
    top = Painter(nullptr, 10, 10, 160, 120, RGB(200, 200, 200), true);
    HRGN shape = CreateRectRgn(0, 0, 160, 60);
    HRGN foot = CreateRectRgn(0, 60, 80, 120);
    CombineRgn(shape, shape, foot, RGN_OR);
    DeleteObject(foot);
    SetWindowRgn(top, shape, TRUE);
    // A red child with a cross-shaped region.
    HWND red = Painter(top, 10, 10, 60, 60, RGB(220, 0, 0), true);
    HRGN cross = CreateRectRgn(20, 0, 40, 60);
    HRGN bar = CreateRectRgn(0, 20, 60, 40);
    CombineRgn(cross, cross, bar, RGN_OR);
    DeleteObject(bar);
    SetWindowRgn(red, cross, TRUE);
    // A blue grandchild that runs past its parent's edge: clipped to the parent.
    Painter(red, 30, 30, 50, 50, RGB(0, 0, 220), true);
    // A transparent child that paints only its frame: the panel shows through inside.
    HWND clear = Painter(top, 90, 10, 60, 40, 0, false, WS_EX_TRANSPARENT);
    SetProp(clear, "frame", reinterpret_cast<HANDLE>(uintptr_t(RGB(0, 160, 0)) + 1));
    // A hidden child draws nothing.
    HWND hidden = Painter(top, 100, 70, 40, 40, RGB(255, 255, 0), true);
    ShowWindow(hidden, SW_HIDE);
    PaintPendingNow();
    auto img = ComposeWindow(top);
    ASSERT_TRUE(img);
    ExpectMatchesGolden(*img, "nested_regions.png");
    // The headless presenter received the same image.
    auto shown = presenter->lastImage(top);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->pixels(), img->pixels());
    // Outside the window region nothing is drawn; inside the transparent child the panel shows.
    EXPECT_EQ(img->at(150, 100), 0u);
    EXPECT_EQ(img->at(120, 30), 0xFFC8C8C8u);
    EXPECT_EQ(img->at(90, 10), 0xFF00A000u);
}

TEST_F(Composition, ZOrderAndMovesNeedNoRepaint) {
    top = Painter(nullptr, 0, 0, 100, 60, RGB(255, 255, 255), true);
    HWND a = Painter(top, 10, 10, 40, 40, RGB(255, 0, 0), true);
    HWND b = Painter(top, 30, 10, 40, 40, RGB(0, 255, 0), true);
    PaintPendingNow();
    // Children created later lie beneath the earlier ones.
    auto img = ComposeWindow(top);
    EXPECT_EQ(img->at(40, 20), 0xFFFF0000u);
    BringWindowToTop(b);
    int paints = presenter->presentCount();
    img = ComposeWindow(top);
    EXPECT_EQ(img->at(40, 20), 0xFF00FF00u);
    // Moving a child shows the retained parent beneath without painting anything.
    SetWindowPos(a, nullptr, 60, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    img = ComposeWindow(top);
    EXPECT_EQ(img->at(15, 20), 0xFFFFFFFFu);
    EXPECT_EQ(img->at(75, 20), 0xFFFF0000u);
    ExpectMatchesGolden(*img, "zorder_move.png");
    PaintPendingNow();
    EXPECT_GT(presenter->presentCount(), paints);
}

// A window's surface holds only what can be seen of it: a child far larger than its parent
// gets no more than the parent's client area, and what a larger parent or a move uncovers is
// painted then.
TEST_F(Composition, SurfacesHoldOnlyWhatCanBeSeen) {
    const uint32_t white = 0xFFFFFFFFu, red = 0xFFFF0000u;
    top = Painter(nullptr, 0, 0, 200, 100, RGB(255, 255, 255), true);
    HWND large = Painter(top, 50, 20, 4000, 3000, RGB(255, 0, 0), true);
    PaintPendingNow();
    const auto clipBox = [&] {
        HDC dc = GetDC(large);
        RECT box{};
        GetClipBox(dc, &box);
        ReleaseDC(large, dc);
        return box;
    };
    EXPECT_EQ(clipBox(), (RECT{0, 0, 150, 80}));
    struct Step {
        const char* what;
        std::function<void()> change;
        int width, height;  // of the parent
        POINT corner;       // of the child
    } steps[] = {
        {"as made", [] {}, 200, 100, {50, 20}},
        {"the parent grows", [&] { SetWindowPos(top, nullptr, 0, 0, 300, 150, SWP_NOMOVE | SWP_NOZORDER); }, 300, 150, {50, 20}},
        {"the child moves up and left", [&] { SetWindowPos(large, nullptr, 10, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }, 300, 150,
         {10, 5}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        PaintPendingNow();
        auto img = ComposeWindow(top);
        ASSERT_TRUE(img);
        ASSERT_EQ(img->width(), s.width);
        EXPECT_EQ(img->at(s.width - 1, s.height - 1), red);
        EXPECT_EQ(img->at(s.corner.x, s.corner.y), red);
        EXPECT_EQ(img->at(s.corner.x - 1, s.corner.y - 1), white);
        EXPECT_EQ(clipBox(), (RECT{0, 0, s.width - s.corner.x, s.height - s.corner.y}));
    }
}

}  // namespace

namespace {

// The surface is cut on every side: a child far above and left of its parent, and a child of
// that child, hold only the part that can be seen, and it is drawn at its place.
TEST_F(Composition, SurfacesAreCutAboveAndLeftToo) {
    const uint32_t white = 0xFFFFFFFFu, red = 0xFFFF0000u, blue = 0xFF0000FFu, green = 0xFF00FF00u;
    top = Painter(nullptr, 0, 0, 200, 100, RGB(255, 255, 255), true);
    HWND large = Painter(top, -3990, -2990, 4000, 3000, RGB(255, 0, 0), true);
    SetProp(large, "frame", reinterpret_cast<HANDLE>(uintptr_t(RGB(0, 0, 255)) + 1));
    HWND inner = Painter(large, 3980, 2980, 15, 15, RGB(0, 255, 0), true);
    PaintPendingNow();
    const auto clipBox = [](HWND w) {
        HDC dc = GetDC(w);
        RECT box{};
        GetClipBox(dc, &box);
        ReleaseDC(w, dc);
        return box;
    };
    EXPECT_EQ(clipBox(large), (RECT{3990, 2990, 4000, 3000}));
    EXPECT_EQ(clipBox(inner), (RECT{10, 10, 15, 15}));
    auto img = ComposeWindow(top);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->at(0, 0), green);
    EXPECT_EQ(img->at(4, 4), green);
    EXPECT_EQ(img->at(5, 5), red);
    EXPECT_EQ(img->at(9, 9), blue) << "the child's own frame, at its far corner";
    EXPECT_EQ(img->at(8, 9), blue);
    EXPECT_EQ(img->at(10, 10), white);
    EXPECT_EQ(img->at(199, 99), white);
}

}  // namespace

namespace {

// A top-level window is composed for the presenter only while it can be seen: nothing is
// composed or presented while it is hidden, however it is drawn; once shown it is composed
// with what it holds then. What is drawn into a minimised window shows once it is back.
TEST_F(Composition, OnlyWindowsThatCanBeSeenAreComposed) {
    const uint32_t red = 0xFFFF0000u, blue = 0xFF0000FFu;
    const auto drawBlue = [](HWND w) {
        HDC dc = GetDC(w);
        RECT rc{0, 0, 100, 60};
        HBRUSH b = CreateSolidBrush(RGB(0, 0, 255));
        FillRect(dc, &rc, b);
        DeleteObject(b);
        ReleaseDC(w, dc);
    };
    top = Painter(nullptr, 0, 0, 100, 60, RGB(255, 0, 0), true);
    ShowWindow(top, SW_HIDE);
    PaintPendingNow();
    const int presents = presenter->presentCount();
    const uint64_t composes = PresentComposeCount();
    drawBlue(top);  // drawn while hidden
    SetWindowPos(top, nullptr, 5, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    PaintPendingNow();
    EXPECT_EQ(presenter->presentCount(), presents);
    EXPECT_EQ(PresentComposeCount(), composes) << "a hidden window is not composed";
    EXPECT_FALSE(IsWindowVisible(top));
    ShowWindow(top, SW_SHOWNA);
    PaintPendingNow();
    EXPECT_EQ(PresentComposeCount(), composes + 1);
    auto shown = presenter->lastImage(top);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->at(50, 30), red) << "shown: painted whole";
    // A picture of the hidden window can still be asked for.
    ShowWindow(top, SW_HIDE);
    drawBlue(top);
    auto picture = ComposeWindow(top);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->at(50, 30), blue);
    ShowWindow(top, SW_SHOWNA);
    PaintPendingNow();

    ShowWindow(top, SW_MINIMIZE);
    const uint64_t minimised = PresentComposeCount();
    drawBlue(top);
    PaintPendingNow();
    EXPECT_EQ(PresentComposeCount(), minimised) << "a minimised window is not composed";
    ShowWindow(top, SW_RESTORE);
    PaintPendingNow();
    shown = presenter->lastImage(top);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->at(50, 30), blue) << "what was drawn while minimised shows once it is back";
}

// Each present composes the whole tree again into the window's kept picture: what a hidden
// child covered shows its parent, and a new size gives a picture of that size.
TEST_F(Composition, EachPresentShowsTheTreeAsItIsNow) {
    const uint32_t white = 0xFFFFFFFFu, red = 0xFFFF0000u;
    top = Painter(nullptr, 0, 0, 100, 60, RGB(255, 255, 255), true);
    HWND child = Painter(top, 10, 10, 30, 30, RGB(255, 0, 0), true);
    PaintPendingNow();
    auto shown = presenter->lastImage(top);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->at(20, 20), red);
    ShowWindow(child, SW_HIDE);
    PaintPendingNow();
    shown = presenter->lastImage(top);
    EXPECT_EQ(shown->at(20, 20), white);
    SetWindowPos(top, nullptr, 0, 0, 120, 80, SWP_NOMOVE | SWP_NOZORDER);
    PaintPendingNow();
    shown = presenter->lastImage(top);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->width(), 120);
    EXPECT_EQ(shown->height(), 80);
    EXPECT_EQ(shown->at(110, 70), white);
}

}  // namespace
