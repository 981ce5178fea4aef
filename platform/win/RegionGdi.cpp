// Region handles and the RGNDATA byte layout (32-byte header, then int32 rectangles).
#include <algorithm>
#include <cstring>

#include "platform/io/ByteReader.h"
#include "platform/io/ByteWriter.h"
#include "platform/win/GdiInternal.h"
#include "platform/win/Internal.h"

namespace platform::win {
using namespace detail;

namespace {

// Classifies by the banded rectangle list: none is NULLREGION, exactly one is SIMPLEREGION, two or
// more is COMPLEXREGION, so an L shape (two bands) is complex.
int Complexity(const Region& r) {
    if (r.empty()) return NULLREGION;
    return r.rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Every caller here holds S().m around this call; the handle returned is the registered object's
// handle.
HRGN NewRegion(Region r) {
    auto o = std::make_unique<RegionObj>();
    o->type = OBJ_REGION;
    o->region = std::move(r);
    return reinterpret_cast<HRGN>(RegisterGdiObject(std::move(o)));
}

}  // namespace

HRGN CreateRectRgn(int l, int t, int r, int b) {
    std::lock_guard lock(S().m);
    // Reversed corners are swapped, so CreateRectRgn(10, 0, 5, 4) gives {5, 0, 10, 4}.
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    return NewRegion(Region(RECT{l, t, r, b}));
}

HRGN CreateRectRgnIndirect(const RECT* r) { return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : nullptr; }

BOOL SetRectRgn(HRGN rgn, int l, int t, int r, int b) {
    std::lock_guard lock(S().m);
    Region* g = RegionOf(rgn);
    if (!g) return FALSE;
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    g->setRect(RECT{l, t, r, b});
    return TRUE;
}

int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
    std::lock_guard lock(S().m);
    Region* d = RegionOf(dst);
    Region* ra = RegionOf(a);
    // RGN_COPY reads only a, so b need not name a region then.
    Region* rb = mode == RGN_COPY ? ra : RegionOf(b);
    if (!d || !ra || !rb) return RGN_ERROR;
    // Working on a copy lets dst be the same handle as a or b; an unknown mode returns before dst
    // is touched.
    Region out = *ra;
    switch (mode) {
    case RGN_AND: out.intersect(*rb); break;
    case RGN_OR: out.unite(*rb); break;
    case RGN_XOR: out.exclusiveOr(*rb); break;
    case RGN_DIFF: out.subtract(*rb); break;
    case RGN_COPY: break;
    default: return RGN_ERROR;
    }
    *d = std::move(out);
    return Complexity(*d);
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
    std::lock_guard lock(S().m);
    Region* g = RegionOf(rgn);
    if (!g) return RGN_ERROR;
    g->offset(dx, dy);
    return Complexity(*g);
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
    std::lock_guard lock(S().m);
    Region* g = RegionOf(rgn);
    return g && g->contains(x, y);
}

BOOL RectInRegion(HRGN rgn, const RECT* r) {
    std::lock_guard lock(S().m);
    Region* g = RegionOf(rgn);
    return g && r && g->intersectsRect(*r);
}

int GetRgnBox(HRGN rgn, RECT* r) {
    std::lock_guard lock(S().m);
    Region* g = RegionOf(rgn);
    if (!g || !r) return RGN_ERROR;
    *r = g->bounds();
    return Complexity(*g);
}

BOOL EqualRgn(HRGN a, HRGN b) {
    std::lock_guard lock(S().m);
    Region* ra = RegionOf(a);
    Region* rb = RegionOf(b);
    return ra && rb && *ra == *rb;
}

BOOL FillRgn(HDC dc, HRGN rgn, HBRUSH brush) {
    std::vector<RECT> rects;
    {
        std::lock_guard lock(S().m);
        Region* g = RegionOf(rgn);
        if (!g) return FALSE;
        rects = g->rects();
    }
    for (const RECT& r : rects) FillRect(dc, &r, brush);
    return TRUE;
}

DWORD GetRegionData(HRGN rgn, DWORD size, void* data) {
    std::lock_guard lock(S().m);
    Region* g = RegionOf(rgn);
    if (!g) return 0;
    auto rects = g->rects();
    // Three rectangles need 32 + 3 * 16 = 80 bytes.
    DWORD needed = DWORD(32 + 16 * rects.size());
    // A null buffer or zero size asks for the size; a buffer that is too small gets 0 and nothing
    // written.
    if (!data || size == 0) return needed;
    if (size < needed) return 0;
    platform::io::ByteWriter w;
    // Header: its own size, the type, the rectangle count and the rectangle bytes, then the
    // 16-byte bounding box.
    w.u32(32);
    w.u32(RDH_RECTANGLES);
    w.u32(DWORD(rects.size()));
    w.u32(DWORD(16 * rects.size()));
    RECT b = g->bounds();
    for (LONG v : {b.left, b.top, b.right, b.bottom}) w.i32(v);
    for (const RECT& r : rects)
        for (LONG v : {r.left, r.top, r.right, r.bottom}) w.i32(v);
    std::memcpy(data, w.buffer().data(), needed);
    return needed;
}

HRGN ExtCreateRegion(const void*, DWORD size, const void* data) {
    if (!data || size < 32) return nullptr;
    platform::io::ByteReader r(static_cast<const uint8_t*>(data), size);
    uint32_t headerSize = 0, type = 0, count = 0, rgnSize = 0;
    if (!r.u32(headerSize) || !r.u32(type) || !r.u32(count) || !r.u32(rgnSize)) return nullptr;
    if (headerSize != 32 || type != RDH_RECTANGLES) return nullptr;
    // Checked in 64 bits so a huge count cannot wrap the product: a count of 0x10000000 would give
    // 0 in 32 bits.
    if (uint64_t(count) * 16 > uint64_t(size) - 32) return nullptr;
    if (!r.skip(16)) return nullptr;  // the bounds are recomputed from the rectangles
    Region out;
    std::vector<RECT> rects;
    rects.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        int32_t v[4];
        for (int32_t& x : v)
            if (!r.i32(x)) return nullptr;
        rects.push_back({v[0], v[1], v[2], v[3]});
    }
    out = Region::FromRects(rects);
    // Parsing runs without S().m; the lock is taken only to register the result.
    std::lock_guard lock(S().m);
    return NewRegion(std::move(out));
}

HRGN CreateRgnFromBitmap(HBITMAP bitmap, COLORREF transparent, int width) {
    std::lock_guard lock(S().m);
    GdiObject* o = Obj(bitmap);
    if (!o || o->type != OBJ_BITMAP) return nullptr;
    const Surface& s = *static_cast<BitmapObj*>(o)->pixels();
    // A negative width means the whole bitmap; a larger one is cut to it, so 500 on a 300-pixel
    // bitmap scans 300 columns.
    int w = width < 0 ? s.width() : std::min(width, s.width());
    // Colors compare on their low 24 bits only; CLR_INVALID takes the key from the top-left pixel.
    uint32_t key = (transparent == CLR_INVALID ? s.at(0, 0) : ToArgb(transparent)) & 0xFFFFFF;
    std::vector<pixman_box32_t> runs;
    for (int y = 0; y < s.height(); ++y) {
        const uint32_t* row = s.row(y);
        // Each row gives one box, one pixel high, per run of pixels that differ from the key.
        for (int x = 0; x < w;) {
            if ((row[x] & 0xFFFFFF) == key) {
                ++x;
                continue;
            }
            int x0 = x;
            while (x < w && (row[x] & 0xFFFFFF) != key) ++x;
            runs.push_back({x0, y, x, y + 1});
        }
    }
    // A bitmap made only of the key color yields no region at all.
    if (runs.empty()) return nullptr;
    Region r;
    // The default region's storage is released before init_rects builds it again from the boxes.
    pixman_region32_fini(r.raw());
    pixman_region32_init_rects(r.raw(), runs.data(), int(runs.size()));
    return NewRegion(std::move(r));
}

}  // namespace platform::win
