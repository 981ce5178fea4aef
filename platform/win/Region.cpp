/*
 * Gives a pixman 32-bit region value semantics: every constructor initialises `r_` and the
 * destructor finalises it. A rectangle with right <= left or bottom <= top counts as empty:
 * constructing from it gives an empty region, uniting it changes nothing, and intersecting with it
 * clears the region. Read-only queries cast away const because the pixman calls take non-const
 * pointers.
 */
#include "platform/win/Region.h"

#include <utility>

namespace platform::win {

namespace {
bool validRect(const RECT& r) { return r.right > r.left && r.bottom > r.top; }
// Sides of a valid rectangle: any two coordinates are at most 2^32 - 1 apart, which the
// unsigned difference holds where the signed one would overflow.
unsigned width(const RECT& r) { return unsigned(r.right) - unsigned(r.left); }
unsigned height(const RECT& r) { return unsigned(r.bottom) - unsigned(r.top); }
}  // namespace

Region::Region() { pixman_region32_init(&r_); }
Region::Region(const RECT& r) {
    if (validRect(r))
        pixman_region32_init_rect(&r_, r.left, r.top, width(r), height(r));
    else
        pixman_region32_init(&r_);
}
Region::Region(const Region& other) {
    pixman_region32_init(&r_);
    pixman_region32_copy(&r_, const_cast<pixman_region32_t*>(&other.r_));
}
Region& Region::operator=(const Region& other) {
    if (this != &other) pixman_region32_copy(&r_, const_cast<pixman_region32_t*>(&other.r_));
    return *this;
}
// The move constructor copies, so the source keeps its rectangles.
Region::Region(Region&& other) noexcept : Region(other) {}
Region& Region::operator=(Region&& other) noexcept {
    // Swapping the raw structs hands the old region to `other`, whose destructor finalises it.
    std::swap(r_, other.r_);
    return *this;
}
Region::~Region() { pixman_region32_fini(&r_); }

Region Region::FromRects(std::span<const RECT> rects) {
    Region out;
    for (const RECT& r : rects) out.unite(r);
    return out;
}

bool Region::empty() const { return !pixman_region32_not_empty(const_cast<pixman_region32_t*>(&r_)); }

// An empty region reports an all-zero rectangle.
RECT Region::bounds() const {
    if (empty()) return {};
    const pixman_box32_t* b = pixman_region32_extents(const_cast<pixman_region32_t*>(&r_));
    return {b->x1, b->y1, b->x2, b->y2};
}

// Rectangles come in pixman's order, top to bottom and left to right within each band.
std::vector<RECT> Region::rects() const {
    int n = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(const_cast<pixman_region32_t*>(&r_), &n);
    std::vector<RECT> out;
    out.reserve(size_t(n));
    for (int i = 0; i < n; ++i) out.push_back({boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2});
    return out;
}

bool Region::contains(int x, int y) const {
    return pixman_region32_contains_point(const_cast<pixman_region32_t*>(&r_), x, y, nullptr);
}

bool Region::intersectsRect(const RECT& r) const {
    if (!validRect(r)) return false;
    pixman_box32_t box{r.left, r.top, r.right, r.bottom};
    // Partial overlap counts; only a rectangle wholly outside returns false.
    return pixman_region32_contains_rectangle(const_cast<pixman_region32_t*>(&r_), &box) != PIXMAN_REGION_OUT;
}

bool Region::operator==(const Region& other) const {
    return pixman_region32_equal(const_cast<pixman_region32_t*>(&r_), const_cast<pixman_region32_t*>(&other.r_));
}

void Region::clear() { pixman_region32_clear(&r_); }
void Region::setRect(const RECT& r) { *this = Region(r); }
void Region::offset(int dx, int dy) { pixman_region32_translate(&r_, dx, dy); }
void Region::unite(const Region& o) { pixman_region32_union(&r_, &r_, const_cast<pixman_region32_t*>(&o.r_)); }
void Region::unite(const RECT& r) {
    if (validRect(r))
        pixman_region32_union_rect(&r_, &r_, r.left, r.top, width(r), height(r));
}
void Region::intersect(const Region& o) {
    pixman_region32_intersect(&r_, &r_, const_cast<pixman_region32_t*>(&o.r_));
}
void Region::intersect(const RECT& r) {
    if (!validRect(r)) {
        clear();
        return;
    }
    pixman_region32_intersect_rect(&r_, &r_, r.left, r.top, width(r), height(r));
}
void Region::subtract(const Region& o) {
    pixman_region32_subtract(&r_, &r_, const_cast<pixman_region32_t*>(&o.r_));
}
void Region::subtract(const RECT& r) { subtract(Region(r)); }
// Computes (this − o) ∪ (o − this) on copies, so `*this` stays intact while `b` is formed.
void Region::exclusiveOr(const Region& o) {
    Region a = *this;
    a.subtract(o);
    Region b = o;
    b.subtract(*this);
    a.unite(b);
    *this = std::move(a);
}

}  // namespace platform::win
