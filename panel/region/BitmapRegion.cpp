/*
 * Builds window regions from a bitmap's opaque pixels, shifted into window coordinates by
 * ClientOffset, and counts each computation from pixels.
 */
#include "panel/region/BitmapRegion.h"

#include <atomic>

#include "platform/win/Gdi.h"
#include "platform/win/User.h"

namespace panel {

using namespace platform::win;

static std::atomic<uint64_t> g_regionCount{0};

uint64_t BitmapToRegionCount() { return g_regionCount.load(); }

POINT ClientOffset(HWND hwnd) {
    POINT origin{};
    RECT window{};
    if (!hwnd || !GetWindowRect(hwnd, &window) || !ClientToScreen(hwnd, &origin)) return POINT{};
    return POINT{origin.x - window.left, origin.y - window.top};
}

HRGN BitmapToRegion(HWND hwnd, HBITMAP bitmap, COLORREF transparent, int width) {
    if (!bitmap) return nullptr;
    // Counted before the pixels are read, so a computation that yields no region still counts.
    ++g_regionCount;
    HRGN rgn = CreateRgnFromBitmap(bitmap, transparent, width);
    if (!rgn) return nullptr;
    const POINT off = ClientOffset(hwnd);
    // Window regions are in window coordinates, but the bitmap lies at the client origin.
    if (off.x || off.y) OffsetRgn(rgn, off.x, off.y);
    return rgn;
}

void SizeWindowToBitmap(HWND hwnd, HBITMAP bitmap) {
    BITMAP bm{};
    if (!hwnd || !bitmap || !GetObject(bitmap, sizeof bm, &bm)) return;
    const POINT off = ClientOffset(hwnd);
    // Example: offset (3, 26) and a 100x80 bitmap give a 106 x 109 window.
    SetWindowPos(hwnd, nullptr, 0, 0, bm.bmWidth + 2 * off.x, bm.bmHeight + off.y + off.x,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace panel
