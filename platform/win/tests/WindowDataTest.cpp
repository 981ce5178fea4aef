// Window data: class extra bytes, user data, private properties, subclassing with the
// previous procedure, reparenting, z-order and stale handles.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/win/Presenter.h"
#include "platform/win/headless/HeadlessPresenter.h"
#include "platform/win/tests/WinTestSupport.h"

using namespace platform::win;
using namespace wintest;

namespace {

WNDPROC g_previous = nullptr;
LRESULT Subclass(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_USER + 1) return 500 + CallWindowProc(g_previous, h, msg, w, l);
    return CallWindowProc(g_previous, h, msg, w, l);
}

LRESULT BaseProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_USER + 1) return 1;
    return DefWindowProc(h, msg, w, l);
}

TEST(WindowData, ExtraBytesPropertiesAndSubclassing) {
    EnsureClass("DataWnd", BaseProc, 0, 16);
    HWND w = CreateWindowEx(0, "DataWnd", "data", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(w);
    EXPECT_EQ(SetWindowLongPtr(w, 8, 1234), 0);
    EXPECT_EQ(GetWindowLongPtr(w, 8), 1234);
    EXPECT_EQ(GetWindowLongPtr(w, 16), 0);  // past the class's extra bytes
    SetWindowLongPtr(w, GWL_USERDATA, 77);
    EXPECT_EQ(GetWindowLongPtr(w, GWL_USERDATA), 77);
    // Properties: names without case.
    int value = 5;
    EXPECT_TRUE(SetProp(w, "Panel.Object", &value));
    EXPECT_EQ(GetProp(w, "panel.object"), &value);
    EXPECT_EQ(RemoveProp(w, "PANEL.OBJECT"), &value);
    EXPECT_EQ(GetProp(w, "Panel.Object"), nullptr);
    // Subclassing keeps the previous procedure callable.
    g_previous = reinterpret_cast<WNDPROC>(SetWindowLongPtr(w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(Subclass)));
    EXPECT_EQ(g_previous, BaseProc);
    EXPECT_EQ(SendMessage(w, WM_USER + 1, 0, 0), 501);
    SetWindowLongPtr(w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(g_previous));
    EXPECT_EQ(SendMessage(w, WM_USER + 1, 0, 0), 1);
    // Class names compare without case; registering one twice fails.
    EXPECT_EQ(GetClassNameString(w), "DataWnd");
    WNDCLASS wc;
    wc.lpfnWndProc = BaseProc;
    wc.lpszClassName = "datawnd";
    EXPECT_EQ(RegisterClass(wc), 0);
    EXPECT_FALSE(UnregisterClass("DataWnd", nullptr));  // a window still uses it
    DestroyWindow(w);
    // A stale handle is refused everywhere.
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(GetWindowLongPtr(w, GWL_USERDATA), 0);
    EXPECT_EQ(SendMessage(w, WM_USER + 1, 0, 0), 0);
    EXPECT_FALSE(PostMessage(w, WM_USER + 1, 0, 0));
    EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST(WindowData, ReparentingAndZOrder) {
    EnsureClass("DataWnd", BaseProc, 0, 16);
    HWND top = CreateWindowEx(0, "DataWnd", "top", WS_POPUP | WS_VISIBLE, 100, 100, 200, 200, nullptr, nullptr, nullptr, nullptr);
    HWND a = CreateWindowEx(0, "DataWnd", "a", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, top, HMENU(1), nullptr, nullptr);
    HWND b = CreateWindowEx(0, "DataWnd", "b", WS_CHILD | WS_VISIBLE, 20, 20, 50, 50, top, HMENU(2), nullptr, nullptr);
    // The first child created is at the top, as dialog controls are in tab order.
    EXPECT_EQ(GetWindow(top, GW_CHILD), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetDlgItem(top, 2), b);
    SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(top, GW_CHILD), b);
    // b into a: positions are then relative to a.
    EXPECT_EQ(SetParent(b, a), top);
    EXPECT_TRUE(IsChild(top, b));
    EXPECT_EQ(GetParent(b), a);
    RECT r;
    GetWindowRect(b, &r);
    EXPECT_EQ(r.left, 100 + 10 + 20);
    // A cycle is refused.
    EXPECT_EQ(SetParent(a, b), nullptr);
    POINT p{0, 0};
    MapWindowPoints(b, top, &p, 1);
    EXPECT_EQ(p.x, 30);
    EXPECT_EQ(FindWindowEx(a, nullptr, "DATAWND", "b"), b);
    EXPECT_EQ(FindWindow("DataWnd", "top"), top);
    DestroyWindow(top);
    EXPECT_FALSE(IsWindow(b));
}

// The children in z-order, top first, as GetWindow walks them.
std::vector<HWND> ChildrenTopFirst(HWND parent) {
    std::vector<HWND> out;
    for (HWND h = GetWindow(parent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) out.push_back(h);
    return out;
}

TEST(WindowData, ManyChildrenKeepTheirZOrderThroughMovesAndDestruction) {
    EnsureClass("DataWnd", BaseProc, 0, 16);
    HWND top = CreateWindowEx(0, "DataWnd", "top", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
    HWND other = CreateWindowEx(0, "DataWnd", "other", WS_POPUP, 0, 0, 80, 60, nullptr, nullptr, nullptr, nullptr);
    constexpr int kCount = 600;
    std::vector<HWND> model;  // top first
    for (int i = 0; i < kCount; ++i) {
        HWND c = CreateWindowEx(0, "DataWnd", "", WS_CHILD, i % 100, i / 100, 4, 4, top, HMENU(uintptr_t(i + 1)),
                                nullptr, nullptr);
        ASSERT_TRUE(c);
        model.push_back(c);  // each new child goes to the bottom
    }
    ASSERT_EQ(ChildrenTopFirst(top), model);
    auto child = [&](int id) { return GetDlgItem(top, id); };
    auto place = [&](HWND h, HWND at) {  // the model's answer to SetWindowPos(h, at)
        model.erase(std::find(model.begin(), model.end(), h));
        if (at == HWND_TOP)
            model.insert(model.begin(), h);
        else if (at == HWND_BOTTOM)
            model.push_back(h);
        else
            model.insert(std::find(model.begin(), model.end(), at) + 1, h);
    };
    struct Move {
        int id;
        int after;  // 0 top, -1 bottom, else the child with that id
    } moves[] = {{kCount, 0}, {1, -1}, {300, 0}, {2, 299}, {kCount - 1, 1}, {5, 0}, {5, 0}, {kCount, -1}, {250, -1}};
    for (const Move& m : moves) {
        HWND at = m.after == 0 ? HWND_TOP : m.after < 0 ? HWND_BOTTOM : child(m.after);
        SetWindowPos(child(m.id), at, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        place(child(m.id), at);
        ASSERT_EQ(ChildrenTopFirst(top), model) << "child " << m.id << " after " << m.after;
    }
    // Children go one by one from the ends and the middle, and one to another parent.
    for (int id : {5, 250, 1, 400, 401, kCount / 2}) {
        HWND c = child(id);
        ASSERT_TRUE(DestroyWindow(c)) << id;
        model.erase(std::find(model.begin(), model.end(), c));
        ASSERT_EQ(ChildrenTopFirst(top), model) << "without " << id;
    }
    HWND moved = child(7);
    SetParent(moved, other);
    model.erase(std::find(model.begin(), model.end(), moved));
    EXPECT_EQ(ChildrenTopFirst(top), model);
    EXPECT_EQ(ChildrenTopFirst(other), std::vector<HWND>{moved});
    // The parent takes the rest with it; the moved child lives on with its new parent.
    DestroyWindow(top);
    for (HWND c : model) EXPECT_FALSE(IsWindow(c));
    EXPECT_TRUE(IsWindow(moved));
    DestroyWindow(other);
    EXPECT_FALSE(IsWindow(moved));
}

}  // namespace

namespace {

// Notes which windows the presenter was told got a new title.
class TitlePresenter : public platform::win::HeadlessPresenter {
public:
    void windowRetitled(HWND h) override { retitled.push_back(GetWindowTextString(h)); }
    std::vector<std::string> retitled;
};

TEST(WindowData, ThePresenterHearsOfNewTitlesOfTopLevelWindowsOnly) {
    auto owned = std::make_unique<TitlePresenter>();
    TitlePresenter* presenter = owned.get();
    SetPresenter(std::move(owned));
    EnsureClass("TitleWnd", DefWindowProc);
    HWND top = CreateWindowEx(0, "TitleWnd", "first", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindowEx(0, "TitleWnd", "child", WS_CHILD, 0, 0, 5, 5, top, nullptr, nullptr, nullptr);
    SetWindowText(top, "second");
    SetWindowText(child, "child again");
    EXPECT_EQ(presenter->retitled, std::vector<std::string>{"second"});
    DestroyWindow(top);
    SetPresenter(nullptr);
}

}  // namespace
