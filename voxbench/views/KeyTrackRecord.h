#pragma once
// What the key track knows: the editor's key table (not owned), the visible time range,
// the selection in ms, its palette and expression pictures. The window keeps one of these
// and its back buffer; everything that decides what the track shows works on this record.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/VisualKey.h"
#include "voxbench/views/ExpressionStrip.h"
#include "voxbench/views/KeyTrackPalette.h"

namespace voxbench::views {

// The three words of a key that the track keeps for itself (VisualKey::reserved).
inline int& KeyGrouped(VisualKey& k) { return k.reserved[0]; }
inline int& KeyGroupFirst(VisualKey& k) { return k.reserved[1]; }
inline int& KeyGroupLast(VisualKey& k) { return k.reserved[2]; }
inline int KeyGrouped(const VisualKey& k) { return k.reserved[0]; }
inline int KeyGroupFirst(const VisualKey& k) { return k.reserved[1]; }
inline int KeyGroupLast(const VisualKey& k) { return k.reserved[2]; }
// An expression boundary: a key that opens an expression range.
inline bool IsBoundary(const VisualKey& k) { return k.tensionFlag != 0; }

// Bands of the track, from the top.
struct KeyTrackBands {
    static constexpr int kPictureBottom = 32;  // picture band: rows 0 to 31
    static constexpr int kRulerBottom = 60;    // ruler band: rows 32 to 59
    static constexpr int kRulerTop = 33, kRulerRows = 26;
    static constexpr int kLevelTop = 61;       // level area: 61 to height - 5
    static constexpr int kMinWidth = 33, kMinHeight = 101;
};

// Where the left button went down.
enum KeyTrackZone { kZonePicture = 0, kZoneRuler = 1, kZoneLevel = 2, kZoneLevelDrag = 3, kTrackZoneNone = -1 };

struct KeyTrackRecord {
    int identifier = 0;
    double totalTime = 0, viewStart = 0, viewSpan = 0;  // ms
    KeyTrackColours colours;
    int dirty = 1;
    int playing = 0;
    VisualKey* keys = nullptr;
    int keyCount = 0;
    int width = 0, height = 0;  // client size
    ViewPalette palette = BuildKeyTrackPalette();
    ExpressionStrip pictures;
    int rangeSelected = 0;
    int pressZone = kTrackZoneNone;
    double selectionStart = 0, selectionEnd = 0;  // ms; start is the fixed end
    int playTime = -1, lastDrawnPlayTime = -1;     // ms
    ViewPicture picture;                           // the last full drawing, kept while playing
    int undoPending = 0;

    double SelectionLow() const { return std::min(selectionStart, selectionEnd); }
    double SelectionHigh() const { return std::max(selectionStart, selectionEnd); }
    bool SelectionIsPoint() const { return std::lround(selectionStart) == std::lround(selectionEnd); }
    // The time under column x, held within 0 and the total time.
    double TimeAtX(double x) const {
        const double t = width > 0 ? x * viewSpan / width + viewStart : viewStart;
        return std::clamp(t, 0.0, std::max(0.0, totalTime));
    }
    // The column of a time, rounded.
    int ColumnOf(double t) const {
        return viewSpan > 0 ? int(std::lround((t - viewStart) * width / viewSpan)) : 0;
    }
    // ms per `pixels` columns at the current zoom.
    double PixelsAsTime(double pixels) const { return width > 0 ? viewSpan * pixels / width : 0; }
};

}  // namespace voxbench::views
