/*
 * Converts both ways between a scroll record's position and page within its range and the thumb's
 * pixel place in a bar, and stores the thumb's hit zones. Products of position and width are
 * formed in 64 bits so they cannot overflow 32.
 */
#include "voxbench/views/ScrollGeometry.h"

#include <algorithm>

namespace voxbench::views {

int32_t HoldPosition(const WaveScrollRecord& r, int64_t position) {
    // For example, min 0, max 1000 and page 200 allow 0 to 800. A page wider than the range holds
    // the position at the minimum.
    const int64_t top = std::max<int64_t>(int64_t(r.rangeMax) - r.page, r.rangeMin);
    return int32_t(std::clamp<int64_t>(position, r.rangeMin, top));
}

void ThumbFromPosition(WaveScrollRecord& r, int width) {
    const int64_t range = int64_t(r.rangeMax) - r.rangeMin;
    int64_t x = 0, w = width;
    if (range > 0 && width > 0) {
        // Example: range 1000, width 200, position 250 and page 100 give x = 50 and w = 20.
        x = (int64_t(r.position) - r.rangeMin) * width / range;
        w = int64_t(r.page) * width / range;
    }
    // The width is raised to kThumbMinWidth but never past the bar. Then x is held so the thumb
    // stays inside the bar.
    w = std::min<int64_t>(std::max<int64_t>(w, kThumbMinWidth), std::max(width, 0));
    x = std::clamp<int64_t>(x, 0, std::max<int64_t>(width - w, 0));
    r.thumbX = int32_t(x);
    r.thumbWidth = int32_t(w);
}

void PositionFromThumb(WaveScrollRecord& r, int width) {
    const int64_t range = int64_t(r.rangeMax) - r.rangeMin;
    if (range <= 0 || width <= 0) return;
    int64_t pos = int64_t(r.thumbX) * range / width + r.rangeMin;
    // A thumb touching the right end maps exactly to max - page, so integer rounding cannot leave
    // a gap before the end.
    if (r.thumbX + r.thumbWidth >= width) pos = int64_t(r.rangeMax) - r.page;
    pos = std::min<int64_t>(pos, int64_t(r.rangeMax) - r.page);
    r.position = int32_t(std::max<int64_t>(pos, r.rangeMin));
}

void PositionAndPageFromThumb(WaveScrollRecord& r, int width) {
    const int64_t range = int64_t(r.rangeMax) - r.rangeMin;
    if (range <= 0 || width <= 0) return;
    // The page never exceeds the range; the position then follows from the same thumb.
    r.page = int32_t(std::min<int64_t>(int64_t(r.thumbWidth) * range / width, range));
    PositionFromThumb(r, width);
}

// Thumbs over 32 pixels get 8-pixel handles, narrower ones a quarter with at least 2. For example,
// 20 gives 5 and 6 gives 2.
int HandleWidth(int thumbWidth) { return thumbWidth > 32 ? 8 : std::max(thumbWidth / 4, 2); }

void StoreHitZones(WaveScrollRecord& r) {
    const int handle = HandleWidth(r.thumbWidth);
    r.thumbLeft = r.thumbX;
    r.thumbRight = r.thumbX + r.thumbWidth;
    r.leftHandleEnd = r.thumbLeft + handle;
    r.rightHandleStart = r.thumbRight - handle;
}

// x at or below 0 hits nothing, and x equal to thumbLeft still counts as before the thumb.
ScrollZone HitZone(const WaveScrollRecord& r, int x) {
    if (x <= 0) return kZoneNone;
    if (x <= r.thumbLeft) return kZoneBeforeThumb;
    if (x < r.leftHandleEnd) return kZoneLeftHandle;
    if (x < r.rightHandleStart) return kZoneThumb;
    if (x < r.thumbRight) return kZoneRightHandle;
    return kZoneAfterThumb;
}

}  // namespace voxbench::views
