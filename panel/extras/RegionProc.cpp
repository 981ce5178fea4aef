// The region pass: children shaped by the opaque pixels of their face cell, or, when no
// child is named, the panel window by its background.
#include "panel/extras/RegionProc.h"

#include <algorithm>
#include <string>

#include "panel/content/Content.h"
#include "panel/draw/CellTable.h"
#include "panel/region/BitmapRegion.h"
#include "panel/region/RegionCache.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"

namespace panel {

using namespace platform::win;

namespace {

// The region of the opaque pixels of one face cell (cell-sized, origin at the cell), the
// key colour being the face strip's pixel at (0, 0); NULL when every pixel is the key.
HRGN CellRegion(HBITMAP face, int x, int y, int w, int h) {
    if (!face || w <= 0 || h <= 0) return nullptr;
    HDC src = CreateCompatibleDC(nullptr);
    HGDIOBJ oldSrc = SelectObject(src, face);
    const COLORREF key = GetPixel(src, 0, 0);
    HDC screen = GetDC(nullptr);
    HBITMAP cell = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    HDC dst = CreateCompatibleDC(nullptr);
    HGDIOBJ oldDst = SelectObject(dst, cell);
    // Outside the strip counts as the key colour.
    HBRUSH keyBrush = CreateSolidBrush(key);
    RECT all{0, 0, w, h};
    FillRect(dst, &all, keyBrush);
    DeleteObject(keyBrush);
    BitBlt(dst, 0, 0, w, h, src, x, y, SRCCOPY);
    SelectObject(dst, oldDst);
    SelectObject(src, oldSrc);
    DeleteDC(dst);
    DeleteDC(src);
    HRGN region = BitmapToRegion(nullptr, cell, key, w);
    DeleteObject(cell);
    return region;
}

void Shape(HWND hwnd, HRGN region, HRGN* pending) {
    if (!region) return;
    if (hwnd) {
        SetWindowRgn(hwnd, region, TRUE);
    } else {
        if (*pending) DeleteObject(*pending);
        *pending = region;
    }
}

}  // namespace

int CContent::BeginRegionProc(CRegionProc** proc, CCntPreload* preload) {
    if (!proc) return 0;
    *proc = new CRegionProc(this, preload);
    return 1;
}

int CContent::CreateChildRegion(CRegionProc* proc, int index, BTNMASKTYPE mask, CCntPreload* preload) {
    if (!proc || mask != kMaskFace) return 0;
    const int count = preload ? preload->count : m_count;
    if (index < 0 || index >= count) return 0;
    proc->Entries().push_back({index, mask});
    return 1;
}

void CContent::EndRegionProc(CRegionProc* proc) {
    if (!proc) return;
    CCntPreload* preload = proc->Preload();
    if (proc->Entries().empty()) {
        if (!preload && m_hwnd && m_background && !m_region) {
            m_region = m_backgroundFile.empty()
                           ? BitmapToRegion(m_hwnd, m_background, CLR_INVALID, -1)
                           : ContentBackgroundRegion(m_backgroundFolder, m_backgroundFile, m_hwnd, m_background);
            if (m_region) SetWindowRgn(m_hwnd, m_region, TRUE);
        }
        delete proc;
        return;
    }
    HBITMAP face = preload ? preload->face : m_face;
    CNTCHILD* children = preload ? preload->children : m_children;
    // A face strip read from a file has its cells' regions cached: its pixels are then not
    // decoded before a cell is drawn.
    const bool cached = !preload && !m_faceFile.empty();
    for (const auto& e : proc->Entries()) {
        CNTCHILD& c = children[e.index];
        if (c.faceX < 0) continue;
        const int w = c.image.cx, h = c.image.cy;
        // The normal cell when the child has a face set, else the hover cell.
        int cell = NormalCell(c.frames, c.faceSet);
        if (cell < 0) cell = HoverCell(c.frames, c.faceSet);
        const int columns = std::max(1, int(m_columns));
        const int x = c.faceX + (cell % columns) * w, y = c.faceY + (cell / columns) * h;
        if (!face || w <= 0 || h <= 0) continue;
        const auto compute = [&] { return CellRegion(face, x, y, w, h); };
        const std::string part = "cell-" + std::to_string(x) + "-" + std::to_string(y) + "-" + std::to_string(w) + "x" +
                                 std::to_string(h);
        HRGN region = cached ? CachedPartRegion(m_backgroundFolder, m_faceFile, part, RECT{0, 0, w, h}, compute)
                             : compute();
        if (!region) continue;
        // The response window's region in its own coordinates.
        HRGN resp = CreateRectRgn(0, 0, 0, 0);
        CombineRgn(resp, region, nullptr, RGN_COPY);
        OffsetRgn(resp, c.image.x - c.resp.x, c.image.y - c.resp.y);
        Shape(c.hImage, region, &c.pendingImageRgn);
        Shape(c.hResp, resp, &c.pendingRespRgn);
    }
    delete proc;
}

}  // namespace panel
