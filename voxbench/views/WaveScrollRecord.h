#pragma once
// The overview scroll bar's record (kept in its window data); the editor window reads
// position and page from it when the bar reports kMsgScroll.
#include <cstdint>

#include "platform/win/WinTypes.h"
#include "voxbench/views/BackBuffer.h"
#include "voxbench/views/ViewPicture.h"

namespace voxbench::views {

// Notify flags: report moves and page steps (1), edge drags (2).
inline constexpr uint32_t kNotifyMoves = 1;
inline constexpr uint32_t kNotifyEdges = 2;

// Hit zones of the bar, by x.
enum ScrollZone : int32_t {
    kZoneNone = 0,
    kZoneBeforeThumb = 1,
    kZoneLeftHandle = 2,
    kZoneThumb = 3,
    kZoneRightHandle = 4,
    kZoneAfterThumb = 5,
};

struct WaveScrollRecord {
    int32_t identifier = 0;                 // the creation parameter
    int32_t rangeMin = 0, rangeMax = 0;     // the whole wave, in samples
    int32_t position = 0, page = 0;         // first visible sample and visible length
    int32_t thumbX = 0, thumbWidth = 0;     // pixels
    uint32_t notifyFlags = 0;
    int32_t dragZone = kZoneNone;           // the zone pressed while a button is held
    int32_t lastX = 0;                      // the last x handled during a drag
    int32_t dragOffset = 0;                 // pointer x to the thumb edge
    int32_t thumbLeft = 0, leftHandleEnd = 0, rightHandleStart = 0, thumbRight = 0;  // hit zones
    platform::win::COLORREF colour = 0xFFFFFF;
    int32_t dirty = 1;
    BackBuffer back;
    ViewPicture picture;
    ViewPalette palette;
};

}  // namespace voxbench::views
