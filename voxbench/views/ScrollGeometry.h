#pragma once
// The overview scroll bar's arithmetic: the thumb from the position, the position (and
// page) back from a dragged thumb, handles and hit zones. Pure functions on the record.
#include "voxbench/views/WaveScrollRecord.h"

namespace voxbench::views {

// The thumb is never narrower than this, and edge drags keep the edges this far apart.
inline constexpr int kThumbMinWidth = 8;

// thumbX and thumbWidth from position and page, for a bar `width` pixels wide.
void ThumbFromPosition(WaveScrollRecord& r, int width);
// Position from the (moved) thumb; at the right end exactly maximum - page.
void PositionFromThumb(WaveScrollRecord& r, int width);
// Position and page from the thumb (an edge was dragged): the bar zooms.
void PositionAndPageFromThumb(WaveScrollRecord& r, int width);
// The width of each handle of a thumb.
int HandleWidth(int thumbWidth);
// The hit zones of the thumb as it stands.
void StoreHitZones(WaveScrollRecord& r);
ScrollZone HitZone(const WaveScrollRecord& r, int x);
// The position held within minimum .. maximum - page (and not below the minimum).
int32_t HoldPosition(const WaveScrollRecord& r, int64_t position);

}  // namespace voxbench::views
