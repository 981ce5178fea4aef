/*
 * Window procedure and setter of the toolbar's back window. WM_CREATE attaches a StripRecord in
 * the window's first extra slot, SetStripImage fills it, and WM_PAINT tiles a slice of the picture
 * across the client area. The record is deleted on WM_DESTROY. Until a picture is set, erasing and
 * painting are left to DefWindowProc.
 */
#include "voxbench/window/ToolbarStrip.h"

#include "platform/win/Gdi.h"
#include "platform/win/User.h"

namespace voxbench::window {

using namespace platform::win;

namespace {

struct StripRecord {
    HBITMAP picture = nullptr;  // not owned
    int imageIndex = 0, tileWidth = 0, frameWidth = 0;
};

void Paint(HWND h, const StripRecord* r) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    BITMAP bm;
    RECT rc;
    GetClientRect(h, &rc);
    if (r->tileWidth > 0 && GetObject(r->picture, sizeof bm, &bm)) {
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, r->picture);
        // Each image spans four looks of frameWidth pixels, so image 2 with 30-pixel frames starts
        // at x = 2 × 30 × 4 = 240, and the tile is that image's first look. Tiles are tileWidth
        // wide and the bitmap's full height.
        const int sx = r->imageIndex * r->frameWidth * 4;
        for (int x = 0; x < rc.right; x += r->tileWidth) BitBlt(dc, x, 0, r->tileWidth, bm.bmHeight, mem, sx, 0, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
    }
    EndPaint(h, &ps);
}

}  // namespace

LRESULT ToolbarStripProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    auto* r = reinterpret_cast<StripRecord*>(GetWindowLongPtr(h, 0));
    switch (msg) {
        case WM_CREATE:
            SetWindowLongPtr(h, 0, reinterpret_cast<LONG_PTR>(new StripRecord));
            return 0;
        case WM_DESTROY:
            SetWindowLongPtr(h, 0, 0);
            delete r;
            return 0;
        case WM_COMMAND: return SendMessage(GetParent(h), msg, w, l);
        case WM_ERASEBKGND:
            // Returning 1 reports the background as erased, so the tiles are drawn without the
            // class background painted first.
            if (r && r->picture) return 1;
            break;
        case WM_PAINT:
            if (r && r->picture) {
                Paint(h, r);
                return 0;
            }
            break;
        default: break;
    }
    return DefWindowProc(h, msg, w, l);
}

void SetStripImage(HWND strip, HBITMAP picture, int imageIndex, int tileWidth, int frameWidth) {
    // Only windows of the strip class are touched, because their first extra slot holds a
    // StripRecord.
    if (!strip || GetClassNameString(strip) != kStripClass) return;
    if (auto* r = reinterpret_cast<StripRecord*>(GetWindowLongPtr(strip, 0))) {
        r->picture = picture;
        r->imageIndex = imageIndex;
        r->tileWidth = tileWidth;
        r->frameWidth = frameWidth;
    }
}

}  // namespace voxbench::window
