// GDI objects, device contexts and pixel operations.
#include "platform/win/Gdi.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "platform/win/GdiInternal.h"
#include "platform/win/Internal.h"
#include "platform/win/Presenter.h"

namespace platform::win {
using namespace detail;

namespace {

// Emulates GDI on software surfaces. Objects and device contexts live in one process-wide table
// keyed by integer handles, and each drawing call resolves its DC, finds the target surface and
// writes ARGB pixels. A DC's target is its selected bitmap for memory DCs, a lazily made
// screen-sized surface for the screen, or otherwise the window's own surface. DeviceClip combines
// what the DC may see with its clip region, and ForEachPixel turns logical rectangles into clipped
// device pixels. Public entry points take the lock from S() themselves, while lookups such as Obj,
// Dc and TargetOf take none and rely on the caller holding it. Bitmaps count the memory DCs
// holding them, which blocks deleting them or selecting them elsewhere.
struct GdiTable {
    std::unordered_map<uintptr_t, std::unique_ptr<GdiObject>> objects;
    std::unordered_map<uintptr_t, std::unique_ptr<DeviceContext>> dcs;
    // Objects and DCs draw handles from this one counter, so a value names at most one of them.
    // Starting here keeps every handle far above 1 to 25, which BrushOf reads as system colour
    // indexes.
    uintptr_t next = 0x40000;
    // Indexed by the stock object constants and filled once by InitStock.
    HGDIOBJ stock[20] = {};
    HBRUSH sysBrushes[25] = {};
    HBITMAP defaultBitmap = nullptr;
    // Created at the screen size on first use by TargetOf.
    std::unique_ptr<Surface> screen;
};

// Created on first use and never deleted.
GdiTable& T() {
    static GdiTable* t = new GdiTable;
    return *t;
}

// Indexed by system colour number. GetSysColor reads this table, and InitStock builds one brush
// per entry from it, so changes must go through SetSysColorForTests to keep both in step.
COLORREF g_sysColors[25] = {
    RGB(200, 200, 200), RGB(0, 0, 0),       RGB(0, 84, 227),    RGB(122, 150, 223), RGB(240, 240, 240),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(212, 208, 200), RGB(128, 128, 128), RGB(49, 106, 197),  RGB(255, 255, 255),
    RGB(236, 233, 216), RGB(172, 168, 153), RGB(172, 168, 153), RGB(0, 0, 0),       RGB(216, 228, 248),
    RGB(255, 255, 255), RGB(113, 111, 100), RGB(241, 239, 226), RGB(0, 0, 0),       RGB(255, 255, 225),
};

// Tags the object with its type and takes the next handle, so the first handle given out is
// 0x40004. The table owns the object from here on.
template <class H, class T_>
H AddHandle(std::unique_ptr<T_> obj, int type) {
    obj->type = type;
    uintptr_t h = T().next += 4;
    T().objects[h] = std::move(obj);
    return reinterpret_cast<H>(h);
}

// Builds all stock objects and system colour brushes once. The white brush in slot 0 is set first,
// so a filled slot 0 means the work is done. Everything made here is marked stock, which makes
// DeleteObject report success without removing it.
void InitStock() {
    if (T().stock[0]) return;
    auto brush = [](COLORREF c, bool null) {
        auto b = std::make_unique<BrushObj>();
        b->color = c;
        b->null = null;
        b->stock = true;
        return AddHandle<HGDIOBJ>(std::move(b), OBJ_BRUSH);
    };
    auto pen = [](COLORREF c, int style) {
        auto p = std::make_unique<PenObj>();
        p->color = c;
        p->style = style;
        p->stock = true;
        return AddHandle<HGDIOBJ>(std::move(p), OBJ_PEN);
    };
    T().stock[WHITE_BRUSH] = brush(RGB(255, 255, 255), false);
    T().stock[LTGRAY_BRUSH] = brush(RGB(192, 192, 192), false);
    T().stock[GRAY_BRUSH] = brush(RGB(128, 128, 128), false);
    T().stock[DKGRAY_BRUSH] = brush(RGB(64, 64, 64), false);
    T().stock[BLACK_BRUSH] = brush(RGB(0, 0, 0), false);
    T().stock[NULL_BRUSH] = brush(0, true);
    T().stock[WHITE_PEN] = pen(RGB(255, 255, 255), PS_SOLID);
    T().stock[BLACK_PEN] = pen(0, PS_SOLID);
    T().stock[NULL_PEN] = pen(0, PS_NULL);
    for (int i = 0; i < 25; ++i) {
        auto b = std::make_unique<BrushObj>();
        b->color = g_sysColors[i];
        b->stock = true;
        T().sysBrushes[i] = AddHandle<HBRUSH>(std::move(b), OBJ_BRUSH);
    }
    // Default bitmap of a fresh memory DC: a single opaque black pixel.
    auto bmp = std::make_unique<BitmapObj>();
    bmp->surface = std::make_unique<Surface>(1, 1, 0xFF000000);
    bmp->stock = true;
    T().defaultBitmap = AddHandle<HBITMAP>(std::move(bmp), OBJ_BITMAP);
    LOGFONT lf;
    lf.lfHeight = -13;
    std::strcpy(lf.lfFaceName, "MS Shell Dlg");
    T().stock[DEFAULT_GUI_FONT] = CreateFontIndirect(&lf);
    Obj(T().stock[DEFAULT_GUI_FONT])->stock = true;
    lf.lfHeight = -16;
    lf.lfWeight = FW_BOLD;
    std::strcpy(lf.lfFaceName, "System");
    T().stock[SYSTEM_FONT] = CreateFontIndirect(&lf);
    Obj(T().stock[SYSTEM_FONT])->stock = true;
}

// New DCs start with the white brush, black pen and system font. Their handle comes from the same
// counter as objects.
HDC AddDc(std::unique_ptr<DeviceContext> dc) {
    InitStock();
    dc->st.brush = reinterpret_cast<HBRUSH>(T().stock[WHITE_BRUSH]);
    dc->st.pen = reinterpret_cast<HPEN>(T().stock[BLACK_PEN]);
    dc->st.font = reinterpret_cast<HFONT>(T().stock[SYSTEM_FONT]);
    uintptr_t h = T().next += 4;
    T().dcs[h] = std::move(dc);
    return reinterpret_cast<HDC>(h);
}

// Accepts a system colour index plus one in place of a brush handle, which DrawEdge relies on.
// Anything that is not a brush gives null.
BrushObj* BrushOf(HBRUSH h) {
    uintptr_t v = reinterpret_cast<uintptr_t>(h);
    if (v >= 1 && v <= 25) {  // a system colour index + 1
        InitStock();
        return static_cast<BrushObj*>(Obj(T().sysBrushes[v - 1]));
    }
    GdiObject* o = Obj(h);
    return o && o->type == OBJ_BRUSH ? static_cast<BrushObj*>(o) : nullptr;
}

// Evaluates a ternary raster operation bit by bit. Bit i of code, for i from 0 to 7, adds the bits
// where pattern, source and destination equal bits 2, 1 and 0 of i. With code 0xCC, only i = 2, 3,
// 6 and 7 contribute, all needing the source bit set, so the result is s. With 0x55, only even i
// contribute, giving ~d.
inline uint32_t Rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d) {
    uint32_t r = 0;
    for (int i = 0; i < 8; ++i)
        if ((code >> i) & 1) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    return r;
}

// True when the truth table differs between source 0 (bits 0, 1, 4 and 5, mask 0x33) and source 1
// (the same bits two higher). For 0x55 both halves are 0x11, so no source is read. For 0xCC they
// are 0x00 and 0x33, so the source is read.
bool RopUsesSource(uint8_t c) { return ((c >> 2) & 0x33) != (c & 0x33); }
// The same test for the pattern: bits 0 to 3 hold pattern 0, and bits 4 to 7 hold pattern 1.
bool RopUsesPattern(uint8_t c) { return ((c >> 4) & 0x0F) != (c & 0x0F); }

// Null or missing brushes give all ones. Pattern brushes tile from the DC's brush origin, and the
// double modulo keeps negative offsets in range: an offset of -1 on an 8-pixel pattern picks
// column 7.
uint32_t BrushPixel(const BrushObj* b, const DeviceContext* dc, int x, int y) {
    if (!b || b->null) return 0xFFFFFFFF;
    if (!b->pattern) return ToArgb(b->color);
    int pw = b->pattern->width(), ph = b->pattern->height();
    int px = ((x - dc->st.brushOrg.x) % pw + pw) % pw, py = ((y - dc->st.brushOrg.y) % ph + ph) % ph;
    return b->pattern->at(px, py);
}

// Calls fn(x, y) for every device pixel of the logical rectangle that the DC may touch.
template <class F>
void ForEachPixel(DeviceContext* dc, Surface* s, RECT logical, F&& fn) {
    // Logical to device: the DC's origin inside the surface plus its viewport origin.
    POINT o{dc->origin.x + dc->st.viewportOrg.x, dc->origin.y + dc->st.viewportOrg.y};
    Region area(RECT{logical.left + o.x, logical.top + o.y, logical.right + o.x, logical.bottom + o.y});
    area.intersect(DeviceClip(dc));
    for (const RECT& r : area.rects()) {
        for (int y = r.top; y < r.bottom; ++y) {
            uint32_t* row = s->row(y);
            for (int x = r.left; x < r.right; ++x) fn(x, y, row[x]);
        }
    }
}

// Turns a position and a possibly negative size into an ordered rectangle. For example, x 10 with
// width -4 gives left 6 and right 10.
RECT Normalized(int x, int y, int w, int h) {
    RECT r{x, y, x + w, y + h};
    if (r.right < r.left) std::swap(r.left, r.right);
    if (r.bottom < r.top) std::swap(r.top, r.bottom);
    return r;
}

}  // namespace

namespace detail {

// Lets the font and region code add their objects to the common table.
HGDIOBJ RegisterGdiObject(std::unique_ptr<GdiObject> obj) {
    // Reads the type before the move, since obj is empty afterwards.
    int type = obj->type;
    return AddHandle<HGDIOBJ>(std::move(obj), type);
}

GdiObject* Obj(HGDIOBJ h) {
    auto it = T().objects.find(reinterpret_cast<uintptr_t>(h));
    return it == T().objects.end() ? nullptr : it->second.get();
}

Region* RegionOf(HRGN h) {
    GdiObject* o = Obj(h);
    return o && o->type == OBJ_REGION ? &static_cast<RegionObj*>(o)->region : nullptr;
}

DeviceContext* Dc(HDC h) {
    auto it = T().dcs.find(reinterpret_cast<uintptr_t>(h));
    return it == T().dcs.end() ? nullptr : it->second.get();
}

// Memory DCs draw into their selected bitmap. The screen surface is made on first use at the size
// reported then. A window DC uses the window's surface, which is replaced by a fresh zeroed one
// whenever it no longer fits SurfaceRect, dropping what it held.
Surface* TargetOf(DeviceContext* dc) {
    if (!dc) return nullptr;
    if (dc->memory) {
        GdiObject* o = Obj(dc->st.bitmap);
        return o && o->type == OBJ_BITMAP ? static_cast<BitmapObj*>(o)->pixels() : nullptr;
    }
    if (dc->screen) {
        if (!T().screen) {
            SIZE sz = ActivePresenter().screenSize();
            T().screen = std::make_unique<Surface>(sz.cx, sz.cy, 0xFF000000);
        }
        return T().screen.get();
    }
    Window* w = Find(dc->hwnd);
    if (!w) return nullptr;
    const RECT part = SurfaceRect(w);
    if (!SurfaceFits(w, part)) {
        w->surface = std::make_unique<Surface>(part.right - part.left, part.bottom - part.top, 0);
        w->surfaceAt = {part.left, part.top};
    }
    return w->surface.get();
}

// Returns the device-space region a DC may write. For a memory DC this is the whole bitmap,
// ignoring visible. For a window DC it is visible cut to the surface, and for the screen it is
// just visible. A clip region, kept in logical coordinates, is moved to device space and
// intersected last.
Region DeviceClip(DeviceContext* dc) {
    Region r = dc->visible;
    if (dc->memory) {
        Surface* s = TargetOf(dc);
        r = s ? Region(RECT{0, 0, s->width(), s->height()}) : Region();
    } else if (!dc->screen) {
        // A window's surface may hold only part of the window (SurfaceRect).
        Surface* s = TargetOf(dc);
        r.intersect(s ? RECT{0, 0, s->width(), s->height()} : RECT{0, 0, 0, 0});
    }
    if (dc->st.clip) {
        Region c = *dc->st.clip;
        c.offset(dc->origin.x + dc->st.viewportOrg.x, dc->origin.y + dc->st.viewportOrg.y);
        r.intersect(c);
    }
    return r;
}

// A client DC places its origin and visible area at the client insets and, given a paint area in
// client coordinates, narrows visible to it. A whole-window DC sees the full window from its
// corner. Both are then shifted by the surface's offset within the window: with insets left 4 and
// top 30 and a surface at the window corner, the origin is (4, 30).
HDC CreateWindowDC(HWND hwnd, bool whole, const Region* paintArea) {
    std::lock_guard lock(S().m);
    Window* w = Find(hwnd);
    if (!w) return nullptr;
    auto dc = std::make_unique<DeviceContext>();
    dc->hwnd = hwnd;
    dc->client = !whole;
    RECT in = ClientInsets(w);
    int ww = w->rect.width(), wh = w->rect.height();
    if (whole) {
        dc->visible = Region(RECT{0, 0, ww, wh});
    } else {
        dc->origin = {in.left, in.top};
        dc->visible = Region(RECT{in.left, in.top, ww - in.right, wh - in.bottom});
        if (paintArea) {
            Region p = *paintArea;
            p.offset(in.left, in.top);
            dc->visible.intersect(p);
        }
    }
    // Device pixels are the surface's, whose corner may lie inside the window.
    const RECT part = SurfaceRect(w);
    dc->origin.x -= part.left, dc->origin.y -= part.top;
    dc->visible.offset(-part.left, -part.top);
    return AddDc(std::move(dc));
}

}  // namespace detail

HDC GetDC(HWND hwnd) {
    // A null window yields a screen DC covering the whole screen.
    if (!hwnd) {
        std::lock_guard lock(S().m);
        auto dc = std::make_unique<DeviceContext>();
        dc->screen = true;
        SIZE sz = ActivePresenter().screenSize();
        dc->visible = Region(RECT{0, 0, sz.cx, sz.cy});
        return AddDc(std::move(dc));
    }
    return CreateWindowDC(hwnd, false, nullptr);
}

HDC GetWindowDC(HWND hwnd) { return CreateWindowDC(hwnd, true, nullptr); }

// Memory DCs are refused with 0, because they are ended with DeleteDC. The composing mark is set
// after the lock is released.
int ReleaseDC(HWND hwnd, HDC dc) {
    {
        std::lock_guard lock(S().m);
        DeviceContext* d = Dc(dc);
        if (!d || d->memory) return 0;
        T().dcs.erase(reinterpret_cast<uintptr_t>(dc));
    }
    if (hwnd) MarkComposeDirty(hwnd);
    return 1;
}

HDC CreateCompatibleDC(HDC) {
    std::lock_guard lock(S().m);
    InitStock();
    auto dc = std::make_unique<DeviceContext>();
    dc->memory = true;
    dc->st.bitmap = T().defaultBitmap;
    return AddDc(std::move(dc));
}

BOOL DeleteDC(HDC h) {
    std::lock_guard lock(S().m);
    DeviceContext* dc = Dc(h);
    if (!dc) return FALSE;
    // Releases the selected bitmap's count so that DeleteObject can remove the bitmap afterwards.
    if (dc->memory)
        if (GdiObject* o = Obj(dc->st.bitmap)) o->selectedIn = std::max(0, o->selectedIn - 1);
    T().dcs.erase(reinterpret_cast<uintptr_t>(h));
    return TRUE;
}

int SaveDC(HDC h) {
    std::lock_guard lock(S().m);
    DeviceContext* dc = Dc(h);
    if (!dc) return 0;
    dc->saved.push_back(dc->st);
    // Returns the new depth, 1 for the first save, which RestoreDC accepts as a positive index.
    return int(dc->saved.size());
}

BOOL RestoreDC(HDC h, int saved) {
    std::lock_guard lock(S().m);
    DeviceContext* dc = Dc(h);
    if (!dc || dc->saved.empty()) return FALSE;
    int n = int(dc->saved.size());
    // A positive index restores that save and drops it along with every later one; a negative
    // index counts back from the newest. With three saves, -1 picks index 2 and leaves two saves,
    // while 1 picks index 0 and leaves none.
    int index = saved < 0 ? n + saved : saved - 1;
    if (index < 0 || index >= n) return FALSE;
    HBITMAP before = dc->st.bitmap;
    dc->st = dc->saved[size_t(index)];
    dc->saved.resize(size_t(index));
    // When the restored state holds another bitmap, the selection count moves from the old bitmap
    // to the restored one.
    if (dc->memory && before != dc->st.bitmap) {
        if (GdiObject* o = Obj(before)) o->selectedIn = std::max(0, o->selectedIn - 1);
        if (GdiObject* o = Obj(dc->st.bitmap)) o->selectedIn++;
    }
    return TRUE;
}

int GetDeviceCaps(HDC, int index) {
    // The DC is ignored: sizes and depth come from the active presenter, and the resolution is
    // fixed at 96 pixels per inch.
    SIZE sz = ActivePresenter().screenSize();
    switch (index) {
    case HORZRES: return sz.cx;
    case VERTRES: return sz.cy;
    case BITSPIXEL: return ActivePresenter().bitsPerPixel();
    case PLANES: return 1;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    }
    return 0;
}

HGDIOBJ SelectObject(HDC h, HGDIOBJ object) {
    std::lock_guard lock(S().m);
    DeviceContext* dc = Dc(h);
    GdiObject* o = Obj(object);
    if (!dc || !o) return nullptr;
    switch (o->type) {
    case OBJ_BITMAP: {
        // Bitmaps go only into memory DCs, and not while another DC holds them. Reselecting the
        // current bitmap returns it unchanged.
        if (!dc->memory || (o->selectedIn > 0 && dc->st.bitmap != object)) return nullptr;
        HBITMAP old = dc->st.bitmap;
        if (old == object) return old;
        if (GdiObject* p = Obj(old)) p->selectedIn = std::max(0, p->selectedIn - 1);
        o->selectedIn++;
        dc->st.bitmap = reinterpret_cast<HBITMAP>(object);
        return old;
    }
    // Brushes, pens and fonts are swapped without any selection count.
    case OBJ_BRUSH: return std::exchange(dc->st.brush, reinterpret_cast<HBRUSH>(object));
    case OBJ_PEN: return std::exchange(dc->st.pen, reinterpret_cast<HPEN>(object));
    case OBJ_FONT: return std::exchange(dc->st.font, reinterpret_cast<HFONT>(object));
    case OBJ_REGION: {
        // The region is copied into the clip, and the return value is SIMPLEREGION cast to a
        // handle, not a real handle.
        dc->st.clip = static_cast<RegionObj*>(o)->region;
        return reinterpret_cast<HGDIOBJ>(uintptr_t(SIMPLEREGION));
    }
    }
    return nullptr;
}

HGDIOBJ GetCurrentObject(HDC h, UINT type) {
    std::lock_guard lock(S().m);
    DeviceContext* dc = Dc(h);
    if (!dc) return nullptr;
    switch (type) {
    case OBJ_BITMAP: return dc->st.bitmap;
    case OBJ_BRUSH: return dc->st.brush;
    case OBJ_PEN: return dc->st.pen;
    case OBJ_FONT: return dc->st.font;
    }
    return nullptr;
}

// Generates a setter that returns the previous value and a getter. For an unknown DC, both give a
// value-initialised result.
#define QV_DC_FIELD(Get, Set, Type, field)            \
    Type Set(HDC h, Type v) {                         \
        std::lock_guard lock(S().m);                  \
        DeviceContext* dc = Dc(h);                    \
        if (!dc) return Type{};                       \
        return std::exchange(dc->st.field, v);        \
    }                                                 \
    Type Get(HDC h) {                                 \
        std::lock_guard lock(S().m);                  \
        DeviceContext* dc = Dc(h);                    \
        return dc ? dc->st.field : Type{};            \
    }
QV_DC_FIELD(GetTextColor, SetTextColor, COLORREF, text)
QV_DC_FIELD(GetBkColor, SetBkColor, COLORREF, bk)
QV_DC_FIELD(GetBkMode, SetBkMode, int, bkMode)
#undef QV_DC_FIELD

UINT SetTextAlign(HDC h, UINT align) {
    std::lock_guard lock(S().m);
    DeviceContext* dc = Dc(h);
    return dc ? std::exchange(dc->st.textAlign, align) : 0;
}

BOOL SetBrushOrgEx(HDC h, int x, int y, POINT* old) {
    std::lock_guard lock(S().m);
    DeviceContext* dc = Dc(h);
    if (!dc) return FALSE;
    if (old) *old = dc->st.brushOrg;
    dc->st.brushOrg = {x, y};
    return TRUE;
}

BOOL SetViewportOrgEx(HDC h, int x, int y, POINT* old) {
    std::lock_guard lock(S().m);
    DeviceContext* dc = Dc(h);
    if (!dc) return FALSE;
    if (old) *old = {dc->st.viewportOrg.x + dc->st.windowOrg.x, dc->st.viewportOrg.y + dc->st.windowOrg.y};
    // viewportOrg holds the requested origin minus the window origin, and the getters add the
    // window origin back. With a window origin of (10, 0), setting x to 50 stores 40 and reports
    // 50.
    dc->st.viewportOrg = {x - dc->st.windowOrg.x, y - dc->st.windowOrg.y};
    return TRUE;
}

BOOL GetViewportOrgEx(HDC h, POINT* p) {
    std::lock_guard lock(S().m);
    DeviceContext* dc = Dc(h);
    if (!dc || !p) return FALSE;
    *p = {dc->st.viewportOrg.x + dc->st.windowOrg.x, dc->st.viewportOrg.y + dc->st.windowOrg.y};
    return TRUE;
}

HWND WindowFromDC(HDC h) {
    std::lock_guard lock(S().m);
    DeviceContext* dc = Dc(h);
    return dc ? dc->hwnd : nullptr;
}

int SelectClipRgn(HDC h, HRGN rgn) {
    std::lock_guard lock(S().m);
    DeviceContext* dc = Dc(h);
    if (!dc) return RGN_ERROR;
    // A null region removes the clip entirely.
    if (!rgn) {
        dc->st.clip.reset();
        return SIMPLEREGION;
    }
    Region* r = RegionOf(rgn);
    if (!r) return RGN_ERROR;
    dc->st.clip = *r;
    // Non-empty regions report SIMPLEREGION whatever their shape.
    return r->empty() ? NULLREGION : SIMPLEREGION;
}

int IntersectClipRect(HDC h, int l, int t, int r, int b) {
    std::lock_guard lock(S().m);
    DeviceContext* dc = Dc(h);
    if (!dc) return RGN_ERROR;
    // Without a clip, starts from a square reaching 2^28 each way, so this first intersection
    // leaves just the requested rectangle.
    if (!dc->st.clip) dc->st.clip = Region(RECT{-(1 << 28), -(1 << 28), 1 << 28, 1 << 28});
    dc->st.clip->intersect(RECT{l, t, r, b});
    return dc->st.clip->empty() ? NULLREGION : COMPLEXREGION;
}

int ExcludeClipRect(HDC h, int l, int t, int r, int b) {
    std::lock_guard lock(S().m);
    DeviceContext* dc = Dc(h);
    if (!dc) return RGN_ERROR;
    // Without a clip, the subtraction starts from the same large square as IntersectClipRect.
    if (!dc->st.clip) dc->st.clip = Region(RECT{-(1 << 28), -(1 << 28), 1 << 28, 1 << 28});
    dc->st.clip->subtract(RECT{l, t, r, b});
    return dc->st.clip->empty() ? NULLREGION : COMPLEXREGION;
}

int GetClipBox(HDC h, RECT* out) {
    std::lock_guard lock(S().m);
    DeviceContext* dc = Dc(h);
    if (!dc || !out) return RGN_ERROR;
    Region c = DeviceClip(dc);
    // Reports the device clip moved back into logical coordinates.
    c.offset(-(dc->origin.x + dc->st.viewportOrg.x), -(dc->origin.y + dc->st.viewportOrg.y));
    *out = c.bounds();
    return c.empty() ? NULLREGION : SIMPLEREGION;
}

HGDIOBJ GetStockObject(int index) {
    std::lock_guard lock(S().m);
    InitStock();
    return index >= 0 && index < 20 ? T().stock[index] : nullptr;
}

BOOL DeleteObject(HGDIOBJ object) {
    std::lock_guard lock(S().m);
    GdiObject* o = Obj(object);
    if (!o) return FALSE;
    // Stock objects report success but stay in the table; a bitmap still selected into a DC makes
    // the call fail.
    if (o->stock) return TRUE;
    if (o->selectedIn > 0) return FALSE;
    T().objects.erase(reinterpret_cast<uintptr_t>(object));
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ object) {
    std::lock_guard lock(S().m);
    // DCs and objects share one handle counter, so the DC lookup cannot shadow an object.
    if (Dc(reinterpret_cast<HDC>(object))) return Dc(reinterpret_cast<HDC>(object))->memory ? OBJ_MEMDC : OBJ_DC;
    GdiObject* o = Obj(object);
    return o ? DWORD(o->type) : 0;
}

int GetObject(HGDIOBJ object, int size, void* out) {
    std::lock_guard lock(S().m);
    GdiObject* o = Obj(object);
    if (!o) return 0;
    if (o->type == OBJ_BITMAP) {
        // A null buffer asks for the needed size.
        if (!out) return sizeof(BITMAP);
        if (size < int(sizeof(BITMAP))) return 0;
        auto* b = static_cast<BitmapObj*>(o);
        BITMAP bm;
        bm.bmWidth = b->Width();
        bm.bmHeight = b->Height();
        bm.bmBitsPixel = WORD(b->bitsPixel);
        // Row size is rounded up to a 16-bit word: 10 pixels at 1 bit give 2 bytes, and at 32 bits
        // give 40.
        bm.bmWidthBytes = ((bm.bmWidth * bm.bmBitsPixel + 15) / 16) * 2;
        std::memcpy(out, &bm, sizeof bm);
        return sizeof(BITMAP);
    }
    if (o->type == OBJ_FONT) {
        if (!out) return sizeof(LOGFONT);
        if (size < int(sizeof(LOGFONT))) return 0;
        std::memcpy(out, &static_cast<FontObj*>(o)->lf, sizeof(LOGFONT));
        return sizeof(LOGFONT);
    }
    return 0;
}

// Out-of-range indexes give 0.
COLORREF GetSysColor(int index) { return index >= 0 && index < 25 ? g_sysColors[index] : 0; }

HBRUSH GetSysColorBrush(int index) {
    std::lock_guard lock(S().m);
    InitStock();
    return index >= 0 && index < 25 ? T().sysBrushes[index] : nullptr;
}

void SetSysColorForTests(int index, COLORREF c) {
    std::lock_guard lock(S().m);
    InitStock();
    if (index < 0 || index >= 25) return;
    g_sysColors[index] = c;
    // Keeps the colour table and the existing system brush in step, so handles already given out
    // draw the new colour.
    static_cast<BrushObj*>(Obj(T().sysBrushes[index]))->color = c;
}

HBRUSH CreateSolidBrush(COLORREF c) {
    std::lock_guard lock(S().m);
    auto b = std::make_unique<BrushObj>();
    // The top byte is dropped, so only red, green and blue are kept.
    b->color = c & 0xFFFFFF;
    return AddHandle<HBRUSH>(std::move(b), OBJ_BRUSH);
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    std::lock_guard lock(S().m);
    GdiObject* o = Obj(bitmap);
    if (!o || o->type != OBJ_BITMAP) return nullptr;
    const Surface* src = static_cast<BitmapObj*>(o)->pixels();
    auto b = std::make_unique<BrushObj>();
    // The brush copies the bitmap's pixels now, so later drawing into the bitmap does not change
    // the brush.
    b->pattern = std::make_unique<Surface>(src->width(), src->height());
    b->pattern->pixels() = src->pixels();
    return AddHandle<HBRUSH>(std::move(b), OBJ_BRUSH);
}

HPEN CreatePen(int style, int width, COLORREF c) {
    std::lock_guard lock(S().m);
    auto p = std::make_unique<PenObj>();
    p->style = style;
    // Widths below 1 are raised to 1.
    p->width = std::max(width, 1);
    p->color = c & 0xFFFFFF;
    return AddHandle<HPEN>(std::move(p), OBJ_PEN);
}

HBITMAP CreateCompatibleBitmap(HDC, int w, int h) {
    // Refuses empty sizes and more than 2^28 pixels before taking the lock. New bitmaps are opaque
    // black.
    if (w <= 0 || h <= 0 || int64_t(w) * h > (int64_t(1) << 28)) return nullptr;
    std::lock_guard lock(S().m);
    auto b = std::make_unique<BitmapObj>();
    b->surface = std::make_unique<Surface>(w, h, 0xFF000000);
    return AddHandle<HBITMAP>(std::move(b), OBJ_BITMAP);
}

HBITMAP CreateBitmap(int w, int h, UINT, UINT bpp, const void* bits) {
    // Only 1 and 32 bits per pixel are accepted.
    if (w <= 0 || h <= 0 || int64_t(w) * h > (int64_t(1) << 28) || (bpp != 1 && bpp != 32)) return nullptr;
    std::lock_guard lock(S().m);
    auto b = std::make_unique<BitmapObj>();
    b->surface = std::make_unique<Surface>(w, h, 0xFF000000);
    b->bitsPixel = int(bpp);
    if (bits) {
        const uint8_t* p = static_cast<const uint8_t*>(bits);
        // Input rows are padded to 16-bit words. 1-bit pixels are read high bit first, with set
        // bits becoming white. 32-bit pixels keep their low 24 bits with alpha forced opaque.
        size_t stride = size_t(((w * int(bpp) + 15) / 16) * 2);
        for (int y = 0; y < h; ++y) {
            const uint8_t* row = p + stride * size_t(y);
            for (int x = 0; x < w; ++x) {
                if (bpp == 1) {
                    bool on = (row[x / 8] >> (7 - x % 8)) & 1;
                    b->surface->at(x, y) = on ? 0xFFFFFFFF : 0xFF000000;
                } else {
                    uint32_t v;
                    std::memcpy(&v, row + 4 * x, 4);
                    b->surface->at(x, y) = 0xFF000000 | (v & 0xFFFFFF);
                }
            }
        }
    }
    return AddHandle<HBITMAP>(std::move(b), OBJ_BITMAP);
}

HBITMAP CreateDIBitmap(HDC, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT) {
    if (!header) return nullptr;
    // Without CBM_INIT, bits or info, the result is a blank bitmap of the header's size, with a
    // negative top-down height taken as positive.
    if (!(init & CBM_INIT) || !bits || !info) {
        LONG h = header->biHeight < 0 ? -header->biHeight : header->biHeight;
        return CreateCompatibleBitmap(nullptr, header->biWidth, h);
    }
    std::unique_ptr<Surface> s;
    const auto& ih = info->bmiHeader;
    // Colour table length in 4-byte entries. For 8 bits or less it is biClrUsed capped at 256, or
    // 2^bits when biClrUsed is zero; for BI_BITFIELDS it is three masks; otherwise none.
    size_t colors = ih.biBitCount <= 8 ? size_t(ih.biClrUsed ? std::min<DWORD>(ih.biClrUsed, 256) : (1u << ih.biBitCount))
                                       : (ih.biCompression == BI_BITFIELDS ? 3 : 0);
    // Rows are padded to 32 bits: width 3 at 24 bits gives (72 + 31) / 32 * 4 = 12 bytes. Pixels
    // are decoded from info's header, not from header.
    uint64_t stride = ((uint64_t(std::max<LONG>(ih.biWidth, 0)) * ih.biBitCount + 31) / 32) * 4;
    uint64_t rows = uint64_t(ih.biHeight < 0 ? -int64_t(ih.biHeight) : ih.biHeight);
    if (!DecodeDib(ih, reinterpret_cast<const uint8_t*>(info->bmiColors), colors * 4,
                   static_cast<const uint8_t*>(bits), size_t(stride * rows), s, nullptr))
        return nullptr;
    std::lock_guard lock(S().m);
    auto b = std::make_unique<BitmapObj>();
    b->surface = std::move(s);
    return AddHandle<HBITMAP>(std::move(b), OBJ_BITMAP);
}

int GetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT) {
    std::lock_guard lock(S().m);
    GdiObject* o = Obj(bitmap);
    if (!o || o->type != OBJ_BITMAP || !info) return 0;
    const Surface* s = static_cast<BitmapObj*>(o)->pixels();
    auto& h = info->bmiHeader;
    // With no bits, fills the header with the bitmap's size as 32-bit, bottom-up and uncompressed,
    // then returns 1.
    if (!bits) {
        h.biWidth = s->width();
        h.biHeight = s->height();
        h.biBitCount = 32;
        h.biCompression = BI_RGB;
        h.biSizeImage = DWORD(s->width() * s->height() * 4);
        return 1;
    }
    if (h.biBitCount != 24 && h.biBitCount != 32) return 0;
    // Only a width equal to the bitmap's is accepted. Rows are written in blue, green, red order,
    // with a zero fourth byte at 32 bits.
    if (h.biWidth != s->width()) return 0;
    bool topDown = h.biHeight < 0;
    int height = std::min<int>(topDown ? -h.biHeight : h.biHeight, s->height());
    size_t stride = size_t(((s->width() * h.biBitCount + 31) / 32) * 4);
    uint8_t* out = static_cast<uint8_t*>(bits);
    int done = 0;
    for (UINT i = 0; i < lines && int(start + i) < height; ++i, ++done) {
        int dibRow = int(start + i);
        // Rows come from the bottom unless the height is negative: with height 100, DIB row 0
        // reads surface row 99.
        int y = topDown ? dibRow : height - 1 - dibRow;
        uint8_t* row = out + stride * i;
        for (int x = 0; x < s->width(); ++x) {
            uint32_t p = s->at(x, y);
            // At 24 bits, pixels take three bytes each inside rows padded to 4 bytes.
            uint8_t* px = row + x * (h.biBitCount / 8);
            px[0] = uint8_t(p);
            px[1] = uint8_t(p >> 8);
            px[2] = uint8_t(p >> 16);
            if (h.biBitCount == 32) px[3] = 0;
        }
    }
    // Returns the number of rows written, which stops early at the image height.
    return done;
}

const Surface* BitmapSurface(HBITMAP bitmap) {
    std::lock_guard lock(S().m);
    GdiObject* o = Obj(bitmap);
    return o && o->type == OBJ_BITMAP ? static_cast<BitmapObj*>(o)->pixels() : nullptr;
}

HBITMAP detail::BitmapFromDecoder(int width, int height, std::function<std::unique_ptr<Surface>()> decode) {
    std::lock_guard lock(S().m);
    auto b = std::make_unique<BitmapObj>();
    // Stores the size and decoder instead of pixels.
    b->width = width;
    b->height = height;
    b->decode = std::move(decode);
    return AddHandle<HBITMAP>(std::move(b), OBJ_BITMAP);
}

HBITMAP BitmapFromSurface(const Surface& s) {
    auto copy = std::make_unique<Surface>(s.width(), s.height());
    copy->pixels() = s.pixels();
    return BitmapFromSurface(std::move(copy));
}

HBITMAP BitmapFromSurface(std::unique_ptr<Surface> s) {
    if (!s) return nullptr;
    // Alpha is forced opaque before the bitmap takes ownership.
    for (uint32_t& p : s->pixels()) p |= 0xFF000000;
    std::lock_guard lock(S().m);
    auto b = std::make_unique<BitmapObj>();
    b->surface = std::move(s);
    return AddHandle<HBITMAP>(std::move(b), OBJ_BITMAP);
}

int FillRect(HDC h, const RECT* r, HBRUSH brush) {
    if (!r) return 0;
    std::lock_guard lock(S().m);
    DeviceContext* dc = Dc(h);
    Surface* s = TargetOf(dc);
    BrushObj* b = BrushOf(brush);
    if (!s || !b) return 0;
    // A null brush succeeds without drawing.
    if (b->null) return 1;
    if (!b->pattern) {
        uint32_t c = ToArgb(b->color);
        ForEachPixel(dc, s, *r, [&](int, int, uint32_t& px) { px = c; });
    } else {
        ForEachPixel(dc, s, *r, [&](int x, int y, uint32_t& px) { px = BrushPixel(b, dc, x, y); });
    }
    return 1;
}

int FrameRect(HDC h, const RECT* r, HBRUSH brush) {
    if (!r || r->right <= r->left || r->bottom <= r->top) return 0;
    // Draws four one-pixel strips along the edges. An empty rectangle draws nothing and returns 0.
    RECT sides[4] = {{r->left, r->top, r->right, r->top + 1},
                     {r->left, r->bottom - 1, r->right, r->bottom},
                     {r->left, r->top, r->left + 1, r->bottom},
                     {r->right - 1, r->top, r->right, r->bottom}};
    for (const RECT& s : sides) FillRect(h, &s, brush);
    return 1;
}

BOOL InvertRect(HDC h, const RECT* r) {
    if (!r) return FALSE;
    return PatBlt(h, r->left, r->top, r->right - r->left, r->bottom - r->top, DSTINVERT);
}

BOOL DrawFocusRect(HDC h, const RECT* r) {
    if (!r) return FALSE;
    std::lock_guard lock(S().m);
    DeviceContext* dc = Dc(h);
    Surface* s = TargetOf(dc);
    if (!s) return FALSE;
    POINT o{dc->origin.x + dc->st.viewportOrg.x, dc->origin.y + dc->st.viewportOrg.y};
    Region clip = DeviceClip(dc);
    // Inverts only pixels whose logical x + y is even, giving the dotted look. Because inversion
    // undoes itself, drawing the same rectangle twice restores the colours.
    auto flip = [&](int x, int y) {
        if (((x + y) & 1) == 0 && clip.contains(x + o.x, y + o.y))
            s->at(x + o.x, y + o.y) = 0xFF000000 | ~s->at(x + o.x, y + o.y);
    };
    for (int x = r->left; x < r->right; ++x) flip(x, r->top), flip(x, r->bottom - 1);
    // The side loops skip the top and bottom rows, so no corner is flipped twice.
    for (int y = r->top + 1; y < r->bottom - 1; ++y) flip(r->left, y), flip(r->right - 1, y);
    return TRUE;
}

BOOL DrawEdge(HDC h, RECT* r, UINT edge, UINT flags) {
    if (!r) return FALSE;
    // Passes the system colour index plus one as a brush, which BrushOf maps to the system
    // brushes.
    auto line = [&](const RECT& rr, int color) { FillRect(h, &rr, reinterpret_cast<HBRUSH>(uintptr_t(color + 1))); };
    // Draws the sides chosen by flags (0x1 left, 0x2 top, 0x4 right, 0x8 bottom), then shrinks rc
    // by one pixel so the inner ring lies inside the outer one.
    auto ring = [&](RECT& rc, int topLeft, int bottomRight) {
        if (flags & 0x2) line({rc.left, rc.top, rc.right, rc.top + 1}, topLeft);
        if (flags & 0x1) line({rc.left, rc.top, rc.left + 1, rc.bottom}, topLeft);
        if (flags & 0x8) line({rc.left, rc.bottom - 1, rc.right, rc.bottom}, bottomRight);
        if (flags & 0x4) line({rc.right - 1, rc.top, rc.right, rc.bottom}, bottomRight);
        InflateRect(&rc, -1, -1);
    };
    RECT rc = *r;
    if (edge & BDR_RAISEDOUTER) ring(rc, COLOR_3DLIGHT, COLOR_3DDKSHADOW);
    else if (edge & BDR_SUNKENOUTER) ring(rc, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
    if (edge & BDR_RAISEDINNER) ring(rc, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW);
    else if (edge & BDR_SUNKENINNER) ring(rc, COLOR_3DDKSHADOW, COLOR_3DLIGHT);
    // The middle is filled inside both rings; r itself is left unchanged.
    if (flags & BF_MIDDLE) line(rc, COLOR_BTNFACE);
    return TRUE;
}

BOOL PatBlt(HDC h, int x, int y, int w, int hgt, DWORD rop) {
    std::lock_guard lock(S().m);
    DeviceContext* dc = Dc(h);
    Surface* s = TargetOf(dc);
    if (!s) return FALSE;
    // The ROP's third byte is the truth-table code that Rop3 evaluates. The source is 0 because
    // PatBlt has none.
    uint8_t code = uint8_t(rop >> 16);
    BrushObj* b = BrushOf(dc->st.brush);
    ForEachPixel(dc, s, Normalized(x, y, w, hgt), [&](int px, int py, uint32_t& d) {
        uint32_t p = BrushPixel(b, dc, px, py);
        d = 0xFF000000 | (Rop3(code, p, 0, d) & 0xFFFFFF);
    });
    return TRUE;
}

BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop) {
    std::lock_guard lock(S().m);
    DeviceContext* d = Dc(dst);
    Surface* ds = TargetOf(d);
    if (!ds || w == 0 || h == 0) return FALSE;
    uint8_t code = uint8_t(rop >> 16);
    DeviceContext* s = nullptr;
    Surface* ss = nullptr;
    // The source DC is looked up only when the code reads it, so pattern-only codes work with a
    // null source.
    if (RopUsesSource(code)) {
        s = Dc(src);
        ss = TargetOf(s);
        if (!ss || sw == 0 || sh == 0) return FALSE;
    }
    BrushObj* b = RopUsesPattern(code) ? BrushOf(d->st.brush) : nullptr;
    POINT dOrg{d->origin.x + d->st.viewportOrg.x, d->origin.y + d->st.viewportOrg.y};
    POINT sOrg = s ? POINT{s->origin.x + s->st.viewportOrg.x, s->origin.y + s->st.viewportOrg.y} : POINT{};
    // 0xCC is the truth-table code for a plain source copy.
    if (code == 0xCC && ss && w == sw && h == sh && w > 0 && h > 0) {
        // A plain copy at the same size: straight row copies over the destination's visible
        // part, cut to what the source holds.
        Region area(RECT{x + dOrg.x, y + dOrg.y, x + w + dOrg.x, y + h + dOrg.y});
        area.intersect(DeviceClip(d));
        // The offset is the source device position minus the destination device position. Each
        // rectangle is then clamped so that source reads stay inside the source surface.
        const int offX = sx + sOrg.x - (x + dOrg.x), offY = sy + sOrg.y - (y + dOrg.y);
        const bool same = ss == ds;
        for (RECT r : area.rects()) {
            r.left = std::max<LONG>(r.left, -offX);
            r.right = std::min<LONG>(r.right, ss->width() - offX);
            r.top = std::max<LONG>(r.top, -offY);
            r.bottom = std::min<LONG>(r.bottom, ss->height() - offY);
            if (r.left >= r.right || r.top >= r.bottom) continue;
            // Within one surface, copy away from the overlap: rows from the bottom when the
            // source lies above, pixels from the right when it lies to the left.
            const bool upward = same && offY < 0, backward = same && offY == 0 && offX < 0;
            const int n = r.right - r.left;
            for (int i = 0; i < r.bottom - r.top; ++i) {
                const int row = upward ? r.bottom - 1 - i : r.top + i;
                uint32_t* dp = ds->row(row) + r.left;
                const uint32_t* sp = ss->row(row + offY) + r.left + offX;
                if (backward) {
                    for (int k = n - 1; k >= 0; --k) dp[k] = 0xFF000000 | sp[k];
                } else {
                    for (int k = 0; k < n; ++k) dp[k] = 0xFF000000 | sp[k];
                }
            }
        }
        return TRUE;
    }
    // General path, clipped per destination pixel. Pixels whose mapped source lies outside the
    // source surface are left as they are.
    ForEachPixel(d, ds, Normalized(x, y, w, h), [&](int px, int py, uint32_t& dp) {
        uint32_t sp = 0;
        if (ss) {
            // Map the destination pixel centre back to the source (mirroring with negative sizes).
            int lx = px - dOrg.x - x, ly = py - dOrg.y - y;
            // Pixel centres map back to the source; negative sizes mirror.
            const int srcX = int(std::floor(sx + (lx + 0.5) / w * sw));
            // Worked example: with w 4, sw 2 and lx 3, the column is floor(sx + 3.5 / 4 * 2) = sx
            // + 1.
            const int srcY = int(std::floor(sy + (ly + 0.5) / h * sh));
            int dx = srcX + sOrg.x, dy = srcY + sOrg.y;
            if (dx < 0 || dy < 0 || dx >= ss->width() || dy >= ss->height()) return;
            sp = ss->at(dx, dy);
        }
        if (code == 0xCC) {
            dp = 0xFF000000 | sp;
            return;
        }
        uint32_t pat = b ? BrushPixel(b, d, px, py) : 0;
        dp = 0xFF000000 | (Rop3(code, pat, sp, dp) & 0xFFFFFF);
    });
    return TRUE;
}

BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop) {
    // This is the same-size case of StretchBlt, so SRCCOPY at positive sizes takes the row-copy
    // path.
    return StretchBlt(dst, x, y, w, h, src, sx, sy, w, h, rop);
}

namespace {
// An uncompressed 8-bit DIB copied at its own size: palette lookups straight into the
// target's visible part, without an intermediate bitmap (views redraw such pictures whole
// many times a second). False when the call is not of that kind.
bool CopyDib8(HDC h, int x, int y, int w, int hgt, int sx, int sy, const void* bits, const BITMAPINFO* info,
              int& drawn) {
    const auto& ih = info->bmiHeader;
    if (ih.biBitCount != 8 || ih.biCompression != BI_RGB || ih.biPlanes != 1 || w <= 0 || hgt <= 0) return false;
    const int64_t width = ih.biWidth;
    const bool topDown = ih.biHeight < 0;
    const int64_t rows = topDown ? -int64_t(ih.biHeight) : int64_t(ih.biHeight);
    if (width > 65535 || rows > 65535 || width * rows > (int64_t(1) << 26)) return false;
    uint32_t palette[256];
    // Entries past biClrUsed become opaque black, and RGBQUAD byte order is turned into ARGB.
    const size_t used = ih.biClrUsed ? std::min<size_t>(ih.biClrUsed, 256) : 256;
    for (size_t i = 0; i < 256; ++i) {
        const RGBQUAD& q = info->bmiColors[i];
        palette[i] = i < used ? 0xFF000000u | (uint32_t(q.rgbRed) << 16) | (uint32_t(q.rgbGreen) << 8) | q.rgbBlue
                              : 0xFF000000u;
    }
    // Rows are padded to 4 bytes: width 10 gives a stride of 12.
    const int64_t stride = (width + 3) & ~int64_t(3);
    // Bottom-up DIBs count sy from the bottom: with 100 rows, sy 10 and height 20, the top row is
    // 70.
    const int64_t srcTop = topDown ? sy : rows - sy - hgt;  // the rectangle's top row, counted from the top
    std::lock_guard lock(S().m);
    DeviceContext* d = Dc(h);
    Surface* ds = TargetOf(d);
    if (!ds) return false;
    const POINT o{d->origin.x + d->st.viewportOrg.x, d->origin.y + d->st.viewportOrg.y};
    Region area(RECT{x + o.x, y + o.y, x + w + o.x, y + hgt + o.y});
    area.intersect(DeviceClip(d));
    // Source column and row (from the top) of a target pixel.
    const int64_t offX = sx - (x + o.x), offY = srcTop - (y + o.y);
    for (RECT r : area.rects()) {
        // Each clip rectangle is also cut to the DIB's columns and rows, so reads stay inside the
        // image.
        const int64_t left = std::max<int64_t>(r.left, -offX), right = std::min<int64_t>(r.right, width - offX);
        const int64_t top = std::max<int64_t>(r.top, -offY), bottom = std::min<int64_t>(r.bottom, rows - offY);
        for (int64_t py = top; py < bottom; ++py) {
            const int64_t fromTop = py + offY;
            // Bottom-up bitmaps store the top row last.
            const uint8_t* sp = static_cast<const uint8_t*>(bits) + (topDown ? fromTop : rows - 1 - fromTop) * stride;
            uint32_t* dp = ds->row(int(py));
            for (int64_t px = left; px < right; ++px) dp[px] = palette[sp[px + offX]];
        }
    }
    // Reports the requested height, not the number of rows that survived clipping.
    drawn = hgt;
    return true;
}

int DrawDib(HDC h, int x, int y, int w, int hgt, int sx, int sy, int sw, int sh, const void* bits,
            const BITMAPINFO* info, DWORD rop) {
    if (!bits || !info) return 0;
    const auto& ih = info->bmiHeader;
    // A zero height or a non-positive width draws nothing.
    if (ih.biWidth <= 0 || ih.biHeight == 0) return 0;
    int drawn = 0;
    if (rop == SRCCOPY && sw == w && sh == hgt && CopyDib8(h, x, y, w, hgt, sx, sy, bits, info, drawn)) return drawn;
    size_t colors = ih.biBitCount <= 8 ? size_t(ih.biClrUsed ? std::min<DWORD>(ih.biClrUsed, 256) : (1u << ih.biBitCount))
                                       : (ih.biCompression == BI_BITFIELDS ? 3 : 0);
    uint64_t stride = ((uint64_t(ih.biWidth) * ih.biBitCount + 31) / 32) * 4;
    uint64_t rows = uint64_t(ih.biHeight < 0 ? -int64_t(ih.biHeight) : ih.biHeight);
    std::unique_ptr<Surface> s;
    if (!detail::DecodeDib(ih, reinterpret_cast<const uint8_t*>(info->bmiColors), colors * 4,
                           static_cast<const uint8_t*>(bits), size_t(stride * rows), s, nullptr))
        return 0;
    // Fallback path: decode the whole DIB into a temporary bitmap and draw it through a memory DC.
    // Each of these calls takes the lock itself, so none is held across them.
    HBITMAP bmp = BitmapFromSurface(std::move(s));
    HDC mem = CreateCompatibleDC(h);
    SelectObject(mem, bmp);
    // DIB source coordinates count from the bottom row.
    int srcTop = ih.biHeight > 0 ? int(rows) - sy - sh : sy;
    StretchBlt(h, x, y, w, hgt, mem, sx, srcTop, sw, sh, rop);
    // The DC is deleted first so the bitmap's selection count drops to zero; in the other order,
    // DeleteObject would refuse the still-selected bitmap.
    DeleteDC(mem);
    DeleteObject(bmp);
    // Returns the target height as a positive number, whatever StretchBlt returned.
    return int(std::abs(hgt));
}
}  // namespace

int StretchDIBits(HDC dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh, const void* bits,
                  const BITMAPINFO* info, UINT, DWORD rop) {
    return DrawDib(dc, x, y, w, h, sx, sy, sw, sh, bits, info, rop);
}

int SetDIBitsToDevice(HDC dc, int x, int y, DWORD w, DWORD h, int sx, int sy, UINT, UINT, const void* bits,
                      const BITMAPINFO* info, UINT) {
    // The source size always equals the target size, and the start line and line count are not
    // used.
    return DrawDib(dc, x, y, int(w), int(h), sx, sy, int(w), int(h), bits, info, SRCCOPY);
}

COLORREF SetPixel(HDC h, int x, int y, COLORREF c) {
    std::lock_guard lock(S().m);
    DeviceContext* dc = Dc(h);
    Surface* s = TargetOf(dc);
    if (!s) return COLORREF(-1);
    // Goes through ForEachPixel so clipping applies. Returns the colour without its top byte.
    ForEachPixel(dc, s, RECT{x, y, x + 1, y + 1}, [&](int, int, uint32_t& p) { p = ToArgb(c); });
    return c & 0xFFFFFF;
}

COLORREF GetPixel(HDC h, int x, int y) {
    std::lock_guard lock(S().m);
    DeviceContext* dc = Dc(h);
    Surface* s = TargetOf(dc);
    if (!s) return COLORREF(-1);
    int dx = x + dc->origin.x + dc->st.viewportOrg.x, dy = y + dc->origin.y + dc->st.viewportOrg.y;
    // Reads ignore the clip and check only the surface bounds. Outside them, the result is
    // COLORREF(-1).
    if (dx < 0 || dy < 0 || dx >= s->width() || dy >= s->height()) return COLORREF(-1);
    return FromArgb(s->at(dx, dy));
}

BOOL MoveToEx(HDC h, int x, int y, POINT* old) {
    std::lock_guard lock(S().m);
    DeviceContext* dc = Dc(h);
    if (!dc) return FALSE;
    if (old) *old = dc->st.current;
    dc->st.current = {x, y};
    return TRUE;
}

BOOL LineTo(HDC h, int x, int y) {
    std::lock_guard lock(S().m);
    DeviceContext* dc = Dc(h);
    Surface* s = TargetOf(dc);
    if (!s) return FALSE;
    GdiObject* po = Obj(dc->st.pen);
    auto* pen = po && po->type == OBJ_PEN ? static_cast<PenObj*>(po) : nullptr;
    POINT a = dc->st.current;
    // The current point moves even when nothing is drawn.
    dc->st.current = {x, y};
    if (!pen || pen->style == PS_NULL) return TRUE;
    uint32_t c = ToArgb(pen->color);
    POINT o{dc->origin.x + dc->st.viewportOrg.x, dc->origin.y + dc->st.viewportOrg.y};
    Region clip = DeviceClip(dc);
    // Bresenham; the end point itself is not drawn.
    int x0 = a.x, y0 = a.y, dx = std::abs(x - x0), dy = -std::abs(y - y0);
    int stx = x0 < x ? 1 : -1, sty = y0 < y ? 1 : -1, err = dx + dy;
    int n = 0;
    while (!(x0 == x && y0 == y)) {
        // PS_SOLID draws every step and PS_DOT alternates one on, one off. Any other style draws
        // four on and two off out of every six.
        bool on = pen->style == PS_SOLID || (pen->style == PS_DOT ? (n % 2 == 0) : (n % 6 < 4));
        if (on && clip.contains(x0 + o.x, y0 + o.y)) s->at(x0 + o.x, y0 + o.y) = c;
        ++n;
        int e2 = 2 * err;
        // With dy stored negative, err tracks the error along both axes, and each test decides
        // whether x, y or both advance.
        if (e2 >= dy) err += dy, x0 += stx;
        if (e2 <= dx) err += dx, y0 += sty;
    }
    return TRUE;
}

BOOL Rectangle(HDC h, int l, int t, int r, int b) {
    HBRUSH brush;
    {
        std::lock_guard lock(S().m);
        DeviceContext* dc = Dc(h);
        if (!dc) return FALSE;
        brush = dc->st.brush;
    }
    // The fill is inset by a pixel on every side, and the outline is drawn with the pen along r -
    // 1 and b - 1, so right and bottom stay exclusive. The caller's current point is put back
    // afterwards.
    RECT inner{l + 1, t + 1, r - 1, b - 1};
    FillRect(h, &inner, brush);
    POINT old;
    MoveToEx(h, l, t, &old);
    LineTo(h, r - 1, t);
    LineTo(h, r - 1, b - 1);
    LineTo(h, l, b - 1);
    LineTo(h, l, t);
    MoveToEx(h, old.x, old.y, nullptr);
    return TRUE;
}

BOOL SetRect(RECT* r, int l, int t, int rr, int b) {
    if (!r) return FALSE;
    *r = {l, t, rr, b};
    return TRUE;
}
BOOL SetRectEmpty(RECT* r) { return SetRect(r, 0, 0, 0, 0); }
// A null pointer counts as empty.
BOOL IsRectEmpty(const RECT* r) { return !r || r->right <= r->left || r->bottom <= r->top; }
BOOL PtInRect(const RECT* r, POINT p) {
    // Right and bottom are exclusive.
    return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}
BOOL OffsetRect(RECT* r, int dx, int dy) {
    if (!r) return FALSE;
    r->left += dx, r->right += dx, r->top += dy, r->bottom += dy;
    return TRUE;
}
BOOL InflateRect(RECT* r, int dx, int dy) {
    if (!r) return FALSE;
    r->left -= dx, r->right += dx, r->top -= dy, r->bottom += dy;
    return TRUE;
}
BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b) {
    if (!out || !a || !b) return FALSE;
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    // An empty intersection zeroes out and returns FALSE.
    if (IsRectEmpty(&r)) {
        *out = {};
        return FALSE;
    }
    *out = r;
    return TRUE;
}
BOOL UnionRect(RECT* out, const RECT* a, const RECT* b) {
    if (!out || !a || !b) return FALSE;
    // Empty inputs do not stretch the union.
    if (IsRectEmpty(a)) {
        *out = *b;
    } else if (IsRectEmpty(b)) {
        *out = *a;
    } else {
        *out = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
    }
    return !IsRectEmpty(out);
}
BOOL EqualRect(const RECT* a, const RECT* b) { return a && b && *a == *b; }

}  // namespace platform::win
