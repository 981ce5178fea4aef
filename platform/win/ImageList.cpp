// Image lists kept as 32-bit pixels with a transparency flag per pixel, drawn straight
// onto the target surface of a device context.
#include "platform/win/ImageList.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "platform/win/GdiInternal.h"
#include "platform/win/Internal.h"

namespace platform::win {
using namespace detail;

namespace {

// State of one list: picture size, creation flags (only ILC_MASK is read here), the background
// colour used by ILD_NORMAL drawing, and the pictures themselves.
struct ImageListObj {
    int cx = 0, cy = 0;
    UINT flags = 0;
    COLORREF bk = CLR_NONE;
    // One entry per picture: cx * cy pixels, opaque ARGB, 0 where transparent.
    std::vector<std::vector<uint32_t>> images;
};

// Registry of live lists keyed by handle value, created on first use; every function here reads or
// changes it only while holding S().m.
std::map<uintptr_t, ImageListObj>& Lists() {
    static std::map<uintptr_t, ImageListObj> lists;
    return lists;
}
// Next handle value; it only grows, under the state lock, so a destroyed list's handle is not
// handed out again by later calls.
uintptr_t nextList = 0x7100;

// Null for a handle never created or already destroyed; the pointer stays valid until that list is
// erased, so callers use it only under the lock.
ImageListObj* Find(HIMAGELIST h) {
    auto it = Lists().find(reinterpret_cast<uintptr_t>(h));
    return it == Lists().end() ? nullptr : &it->second;
}

// Cuts a bitmap into pictures; `transparent` says which pixels to leave out.
template <class Transparent>
int AddPictures(ImageListObj* il, const Surface* img, Transparent transparent) {
    // At least one whole picture must fit. Only the top cy rows are read, and leftover columns are
    // dropped: a 40-pixel-wide bitmap with cx 16 yields 2 pictures, and its last 8 columns are
    // ignored.
    if (!img || img->width() < il->cx || img->height() < il->cy) return -1;
    int count = img->width() / il->cx;
    int first = int(il->images.size());
    for (int k = 0; k < count; ++k) {
        std::vector<uint32_t> px(size_t(il->cx) * size_t(il->cy));
        for (int y = 0; y < il->cy; ++y)
            for (int x = 0; x < il->cx; ++x) {
                int sx = k * il->cx + x;
                // Alpha is forced to 0xFF first, so a stored 0 can only mean transparent; the
                // predicate sees this opaque value.
                uint32_t p = img->at(sx, y) | 0xFF000000u;
                // Transparency is honoured only on ILC_MASK lists; on other lists every pixel is
                // kept.
                px[size_t(y) * size_t(il->cx) + size_t(x)] = (il->flags & ILC_MASK) && transparent(sx, y, p) ? 0 : p;
            }
        il->images.push_back(std::move(px));
    }
    return first;
}

// Per-channel weighted average with truncating division; alpha is always 0xFF. Example: a channel
// of 200 blended 25 % with 100 gives (200*75 + 100*25) / 100 = 175.
uint32_t Blend(uint32_t a, uint32_t b, int percentB) {
    auto ch = [&](int shift) {
        int x = int((a >> shift) & 0xFF), y = int((b >> shift) & 0xFF);
        return uint32_t((x * (100 - percentB) + y * percentB) / 100) << shift;
    };
    return 0xFF000000u | ch(16) | ch(8) | ch(0);
}

}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int) {
    // The upper bound keeps one picture's allocation to at most 4096 * 4096 pixels.
    if (cx <= 0 || cy <= 0 || cx > 4096 || cy > 4096) return nullptr;
    std::lock_guard lock(S().m);
    uintptr_t id = nextList++;
    // operator[] inserts a default list, which is then filled in.
    ImageListObj& il = Lists()[id];
    il.cx = cx;
    il.cy = cy;
    il.flags = flags;
    return reinterpret_cast<HIMAGELIST>(id);
}

BOOL ImageList_Destroy(HIMAGELIST list) {
    std::lock_guard lock(S().m);
    return Lists().erase(reinterpret_cast<uintptr_t>(list)) ? TRUE : FALSE;
}

int ImageList_GetImageCount(HIMAGELIST list) {
    std::lock_guard lock(S().m);
    ImageListObj* il = Find(list);
    return il ? int(il->images.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
    std::lock_guard lock(S().m);
    ImageListObj* il = Find(list);
    if (!il) return FALSE;
    if (cx) *cx = il->cx;
    if (cy) *cy = il->cy;
    return TRUE;
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) {
    std::lock_guard lock(S().m);
    ImageListObj* il = Find(list);
    if (!il) return -1;
    // A mask pixel whose colour bits are not black makes that pixel transparent; pixels beyond the
    // mask's size, or every pixel when there is no mask, stay opaque.
    const Surface* m = mask ? BitmapSurface(mask) : nullptr;
    return AddPictures(il, BitmapSurface(image), [&](int x, int y, uint32_t) {
        return m && x < m->width() && y < m->height() && (m->at(x, y) & 0xFFFFFF) != 0;
    });
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColor) {
    std::lock_guard lock(S().m);
    ImageListObj* il = Find(list);
    if (!il) return -1;
    // Compared with the pixel after its alpha was forced to 0xFF.
    uint32_t key = ToArgb(maskColor);
    return AddPictures(il, BitmapSurface(image), [&](int, int, uint32_t p) { return p == key; });
}

BOOL ImageList_Replace(HIMAGELIST list, int index, HBITMAP image, HBITMAP mask) {
    std::lock_guard lock(S().m);
    ImageListObj* il = Find(list);
    if (!il || index < 0 || index >= int(il->images.size())) return FALSE;
    // Cuts into a scratch copy with the same size and flags, so the list is left untouched when
    // the bitmap is missing or too small; only the first picture cut is used.
    ImageListObj one = *il;
    one.images.clear();
    const Surface* m = mask ? BitmapSurface(mask) : nullptr;
    if (AddPictures(&one, BitmapSurface(image), [&](int x, int y, uint32_t) {
            return m && x < m->width() && y < m->height() && (m->at(x, y) & 0xFFFFFF) != 0;
        }) < 0)
        return FALSE;
    il->images[size_t(index)] = std::move(one.images[0]);
    return TRUE;
}

int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon) {
    // The icon is looked up before the state lock is taken.
    auto shape = GetCursorShape(reinterpret_cast<HCURSOR>(icon));
    if (!shape || shape->image.frames.empty() || !shape->image.frames[0].image) return -1;
    const Surface& src = *shape->image.frames[0].image;
    std::lock_guard lock(S().m);
    ImageListObj* il = Find(list);
    // -1 appends; any other index must name an existing picture.
    if (!il || index < -1 || index >= int(il->images.size())) return -1;
    std::vector<uint32_t> px(size_t(il->cx) * size_t(il->cy));
    for (int y = 0; y < il->cy; ++y)
        for (int x = 0; x < il->cx; ++x) {
            // Nearest-neighbour scaling: a 32-pixel-wide icon into a 16-wide list samples columns
            // 0, 2, 4 and so on.
            uint32_t p = src.at(x * src.width() / il->cx, y * src.height() / il->cy);
            const uint32_t a = p >> 24;
            if ((il->flags & ILC_MASK) && a < 128) {
                p = 0;
            } else if (a && a < 255) {  // premultiplied: back to the colour itself
                // Rounded division undoes premultiplication, clamped to 255. Example: a = 128 and
                // c = 64 gives (64*255 + 64) / 128 = 128.
                auto ch = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
                p = (ch((p >> 16) & 0xFF) << 16) | (ch((p >> 8) & 0xFF) << 8) | ch(p & 0xFF);
            }
            // A pixel that ends as 0 (masked out, or fully transparent black) stays 0 on an
            // ILC_MASK list but becomes opaque black otherwise.
            px[size_t(y) * size_t(il->cx) + size_t(x)] = p ? (p | 0xFF000000u) : (il->flags & ILC_MASK ? 0 : 0xFF000000u);
        }
    if (index == -1) {
        il->images.push_back(std::move(px));
        return int(il->images.size()) - 1;
    }
    il->images[size_t(index)] = std::move(px);
    return index;
}

BOOL ImageList_Remove(HIMAGELIST list, int index) {
    std::lock_guard lock(S().m);
    ImageListObj* il = Find(list);
    if (!il) return FALSE;
    if (index == -1) {
        il->images.clear();
        return TRUE;
    }
    if (index < 0 || index >= int(il->images.size())) return FALSE;
    il->images.erase(il->images.begin() + index);
    return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color) {
    std::lock_guard lock(S().m);
    ImageListObj* il = Find(list);
    if (!il) return CLR_NONE;
    // Answers the previous colour.
    return std::exchange(il->bk, color);
}

COLORREF ImageList_GetBkColor(HIMAGELIST list) {
    std::lock_guard lock(S().m);
    ImageListObj* il = Find(list);
    return il ? il->bk : CLR_NONE;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC h, int x, int y, UINT style) {
    std::lock_guard lock(S().m);
    ImageListObj* il = Find(list);
    DeviceContext* dc = Dc(h);
    if (!il || !dc || index < 0 || index >= int(il->images.size())) return FALSE;
    Surface* s = TargetOf(dc);
    if (!s) return FALSE;
    // Device origin plus viewport origin maps the logical x, y to surface coordinates.
    POINT o{dc->origin.x + dc->st.viewportOrg.x, dc->origin.y + dc->st.viewportOrg.y};
    Region clip = DeviceClip(dc);
    // Clipping to the picture's own rectangle keeps the source row and column indices within
    // 0..cy-1 and 0..cx-1.
    clip.intersect(RECT{x + o.x, y + o.y, x + o.x + il->cx, y + o.y + il->cy});
    const std::vector<uint32_t>& px = il->images[size_t(index)];
    uint32_t highlight = ToArgb(GetSysColor(COLOR_HIGHLIGHT));
    // ILD_SELECTED wins when both bits are set.
    int blend = (style & ILD_SELECTED) ? 50 : (style & ILD_FOCUS) ? 25 : 0;
    bool fillBk = !(style & ILD_TRANSPARENT) && il->bk != CLR_NONE;
    uint32_t bk = ToArgb(il->bk);
    for (const RECT& r : clip.rects())
        for (int dy = r.top; dy < r.bottom; ++dy) {
            const uint32_t* src = px.data() + size_t(dy - y - o.y) * size_t(il->cx);
            uint32_t* dst = s->row(dy);
            for (int dx = r.left; dx < r.right; ++dx) {
                uint32_t p = src[dx - x - o.x];
                if (style & ILD_MASK) {
                    dst[dx] = p ? 0xFF000000u : 0xFFFFFFFFu;
                    continue;
                }
                // 0 marks a transparent pixel; it is left as it is unless a background fill
                // applies.
                if (!p) {
                    if (fillBk) dst[dx] = bk;
                    continue;
                }
                dst[dx] = blend ? Blend(p, highlight, blend) : p;
            }
        }
    return TRUE;
}

}  // namespace platform::win
