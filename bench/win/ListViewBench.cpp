// List views with 2,000 items that each show a thumbnail: scrolling one page and
// repainting the control (the budget is 2 ms).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/win/Controls.h"
#include "platform/win/Gdi.h"
#include "platform/win/ListView.h"
#include "platform/win/Presenter.h"
#include "platform/win/User.h"
#include "platform/win/headless/HeadlessPresenter.h"

using namespace platform::win;

namespace {

// Also the image list's initial size, since item i shows image i.
constexpr int kItems = 2000;

// One image list of `kItems` distinct thumbnails of cx x cy (a colour ramp each).
HIMAGELIST MakeThumbnails(int cx, int cy) {
    // Room for all kItems images up front, growing by one beyond that.
    HIMAGELIST il = ImageList_Create(cx, cy, ILC_COLOR24 | ILC_MASK, kItems, 1);
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    for (int i = 0; i < kItems; ++i) {
        HBITMAP bmp = CreateCompatibleBitmap(screen, cx, cy);
        HGDIOBJ old = SelectObject(mem, bmp);
        RECT all{0, 0, cx, cy};
        // Item colours come from i: i = 300 gives a back of RGB(44, 52, 128) and a front of
        // RGB(211, 90, 132).
        HBRUSH back = CreateSolidBrush(RGB(i % 256, (i * 7) % 256, 128));
        FillRect(mem, &all, back);
        RECT inner{4, 4, cx - 4, cy - 4};
        HBRUSH front = CreateSolidBrush(RGB(255 - i % 256, 90, (i * 3) % 256));
        FillRect(mem, &inner, front);
        // The bitmap is deselected before it is handed to the image list and deleted.
        SelectObject(mem, old);
        // Black is the mask colour, but no pixel is black: the back always has blue 128 and the
        // front always has green 90, so nothing is masked out.
        ImageList_AddMasked(il, bmp, RGB(0, 0, 0));
        DeleteObject(back);
        DeleteObject(front);
        // The image list copies the bitmap, so the brushes and the bitmap are freed on each pass.
        DeleteObject(bmp);
    }
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return il;
}

HWND MakeList(DWORD view, HIMAGELIST images) {
    HWND lv = CreateWindowEx(0, WC_LISTVIEW, "", WS_POPUP | WS_VISIBLE | view | LVS_SHOWSELALWAYS, 0, 0, 800, 600, nullptr,
                             nullptr, nullptr, nullptr);
    // Icon view uses the normal image list; report view uses the small one.
    SendMessage(lv, LVM_SETIMAGELIST, view == LVS_ICON ? LVSIL_NORMAL : LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
    // The spacing is packed into one LPARAM: 115 in the low word and 150 in the high word.
    if (view == LVS_ICON) SendMessage(lv, LVM_SETICONSPACING, 0, MAKELPARAM(115, 150));
    const char* titles[] = {"Filename", "Size", "Format", "DateTime"};
    const int widths[] = {180, 60, 60, 200};
    for (int c = 0; c < 4; ++c) {
        LVCOLUMN col;
        col.mask = LVCF_TEXT | LVCF_WIDTH;
        col.cx = widths[c];
        col.pszText = const_cast<char*>(titles[c]);
        SendMessage(lv, LVM_INSERTCOLUMN, WPARAM(c), reinterpret_cast<LPARAM>(&col));
    }
    for (int i = 0; i < kItems; ++i) {
        std::string name = "model " + std::to_string(i) + ".tjm";
        LVITEM it;
        it.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
        it.iItem = i;
        // The pointer is only needed during the call, because the list view copies the text.
        it.pszText = name.data();
        it.iImage = i;
        it.lParam = i;
        SendMessage(lv, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it));
        // The size cycles from 10 KB to 909 KB every 900 items; column 2 is left empty and column
        // 3 gets the same text on every item.
        std::string size = std::to_string(10 + i % 900) + " KB";
        LVITEM sub;
        sub.iSubItem = 1;
        sub.pszText = size.data();
        SendMessage(lv, LVM_SETITEMTEXT, WPARAM(i), reinterpret_cast<LPARAM>(&sub));
        sub.iSubItem = 3;
        sub.pszText = const_cast<char*>("2026-12-15 03:45");
        SendMessage(lv, LVM_SETITEMTEXT, WPARAM(i), reinterpret_cast<LPARAM>(&sub));
    }
    LVITEM sel;
    sel.state = sel.stateMask = LVIS_SELECTED;
    // Every third item (0, 3, ..., 1998) is selected, 667 items in all; LVS_SHOWSELALWAYS draws
    // them without focus.
    for (int i = 0; i < kItems; i += 3) SendMessage(lv, LVM_SETITEMSTATE, WPARAM(i), reinterpret_cast<LPARAM>(&sel));
    // One paint before timing, so the first timed pass doesn't carry the initial layout.
    UpdateWindow(lv);
    return lv;
}

// One iteration: a page down (back to the top at the end) and the repaint it causes.
void ScrollPages(benchmark::State& state, DWORD view, int cx, int cy) {
    // The headless presenter is installed before any window is made.
    SetPresenter(std::make_unique<HeadlessPresenter>(1024, 768));
    HIMAGELIST images = MakeThumbnails(cx, cy);
    HWND lv = MakeList(view, images);
    // The list's first child is passed as the scroll bar handle in every WM_VSCROLL.
    HWND bar = GetWindow(lv, GW_CHILD);
    for (auto _ : state) {
        int before = int(SendMessage(lv, LVM_GETTOPINDEX, 0, 0));
        SendMessage(lv, WM_VSCROLL, SB_PAGEDOWN, reinterpret_cast<LPARAM>(bar));
        // When a page down leaves the top index unchanged, the list is at its end and jumps back
        // to the top, so the loop can run without limit.
        if (int(SendMessage(lv, LVM_GETTOPINDEX, 0, 0)) == before) SendMessage(lv, WM_VSCROLL, SB_TOP, reinterpret_cast<LPARAM>(bar));
        UpdateWindow(lv);
    }
    DestroyWindow(lv);
}

// Icon view gets 75 x 82 thumbnails and report view 30 x 30.
void IconView2000ThumbnailsScrollOnePage(benchmark::State& state) { ScrollPages(state, LVS_ICON, 75, 82); }
void ReportView2000ThumbnailsScrollOnePage(benchmark::State& state) { ScrollPages(state, LVS_REPORT, 30, 30); }
BENCHMARK(IconView2000ThumbnailsScrollOnePage)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReportView2000ThumbnailsScrollOnePage)->Unit(benchmark::kMicrosecond);

}  // namespace
