/*
 * Region gives a pixman_region32_t value semantics: it is copied, moved and compared as a whole,
 * combined in place with another region or a RECT, and read back as bounds, a rectangle list, or
 * point and rectangle hits. raw() exposes the pixman region for calls the class does not wrap.
 */
#pragma once
// A set of pixels as y-x banded rectangles (the same banding GDI regions use), on pixman.
#include <pixman.h>

#include <cstdint>
#include <span>
#include <vector>

#include "platform/win/WinTypes.h"

namespace platform::win {

class Region {
public:
    Region();
    explicit Region(const RECT& r);
    Region(const Region& other);
    Region& operator=(const Region& other);
    Region(Region&& other) noexcept;
    Region& operator=(Region&& other) noexcept;
    ~Region();

    static Region FromRects(std::span<const RECT> rects);

    bool empty() const;
    RECT bounds() const;
    std::vector<RECT> rects() const;
    bool contains(int x, int y) const;
    bool intersectsRect(const RECT& r) const;
    bool operator==(const Region& other) const;

    void clear();
    void setRect(const RECT& r);
    void offset(int dx, int dy);
    void unite(const Region& other);
    void unite(const RECT& r);
    void intersect(const Region& other);
    void intersect(const RECT& r);
    void subtract(const Region& other);
    void subtract(const RECT& r);
    void exclusiveOr(const Region& other);

    // CreateRgnFromBitmap uses this to release r_ and rebuild it from a list of boxes.
    pixman_region32_t* raw() { return &r_; }
    const pixman_region32_t* raw() const { return &r_; }

private:
    pixman_region32_t r_;
};

}  // namespace platform::win
