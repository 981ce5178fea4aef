/*
 * Draws the whole key track picture from a record in a fixed order: bands, ruler, selection layer,
 * play cursor, then key pictures or group ranges, closed-mouth stretches and key marks. Keys are
 * regrouped for the current zoom first. Selection and play cursor are bits ORed into palette
 * indices, so later fills over them replace them. MovePlayCursor redraws only the cursor in a
 * picture left from DrawKeyTrack.
 */
#include "voxbench/views/KeyTrackDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "voxbench/views/KeyTrackCanvas.h"
#include "voxbench/views/KeyTrackGlyphs.h"
#include "voxbench/views/KeyTrackKeys.h"

namespace voxbench::views {

namespace {

using B = KeyTrackBands;
constexpr uint8_t kSelectionBit = kLayerSelection, kPlayBit = kLayerPlay;

// Digit count of |v|; 0 counts as one digit, 1234 as four.
int DecimalDigits(long long v) {
    int d = 1;
    for (v = std::llabs(v); v >= 10; v /= 10) ++d;
    return d;
}

void FillBands(KeyTrackCanvas& c) {
    const int w = c.width(), h = c.height();
    c.Fill(0, 0, w, 1, 15);
    c.Fill(0, 1, w, 30, 13);
    c.Fill(0, 31, w, 1, 8);
    c.Fill(0, 32, w, 1, 15);
    c.Fill(0, B::kRulerTop, w, B::kRulerRows, 13);
    c.Fill(0, 59, w, 1, 8);
    c.Fill(0, 60, w, 1, 0);
    c.Fill(0, B::kLevelTop, w, h - 4 - B::kLevelTop, 8);
    c.Fill(0, h - 4, w, 1, 15);
    c.Fill(0, h - 3, w, 3, 13);
}

void DrawRuler(const KeyTrackRecord& r, KeyTrackCanvas& c) {
    if (r.viewSpan <= 0) return;
    // The interval is the power of ten just above ten times the ms per column. Span 5000 ms over
    // 1000 columns gives 50, two digits, so 100 ms stripes 20 columns wide, starting at a multiple
    // of the interval so stripes stay fixed to time while scrolling.
    const double interval = std::pow(10.0, DecimalDigits(std::llround(r.viewSpan * 10 / r.width)));
    const double end = r.viewStart + r.viewSpan;
    for (double t = std::floor(r.viewStart / interval) * interval; t < end; t += interval) {
        const long long step = std::llround(t / interval);
        // Whole seconds take index 10, every fifth interval 14, the rest 15; each interval's last
        // column is set back to 13 as a separator.
        const uint8_t index = std::fmod(t, 1000.0) == 0 ? 10 : step % 5 == 0 ? 14 : 15;
        const int x0 = r.ColumnOf(t), x1 = r.ColumnOf(t + interval) - 1;
        c.Fill(x0, B::kRulerTop, x1 - x0, B::kRulerRows, index);
        c.Fill(x1, B::kRulerTop, 1, B::kRulerRows, 13);
    }
}

// Rows 0 to height - 5 of one column or a range of columns.
void DrawSelection(const KeyTrackRecord& r, KeyTrackCanvas& c) {
    const int rows = c.height() - 4;
    if (r.SelectionIsPoint()) {
        c.DashedOr(r.ColumnOf(r.selectionStart), 0, rows, kSelectionBit);
    } else {
        const int x0 = r.ColumnOf(r.SelectionLow()), x1 = r.ColumnOf(r.SelectionHigh());
        // ORing the layer bit keeps each pixel's colour but moves it to the palette's derived
        // entries; a range narrower than a column still marks one.
        c.OrFill(x0, 0, std::max(1, x1 - x0), rows, kSelectionBit);
    }
}

void DrawPlayCursor(KeyTrackRecord& r, KeyTrackCanvas& c) {
    const int rows = c.height() - 4;
    // Clearing the old column's bit first lets the cursor move over an already drawn picture; a
    // play time outside the view leaves lastDrawnPlayTime at -1.
    if (r.lastDrawnPlayTime >= 0) c.DashedAnd(r.ColumnOf(r.lastDrawnPlayTime), 0, rows, uint8_t(~kPlayBit));
    r.lastDrawnPlayTime = -1;
    if (r.playTime < 0 || r.playTime < r.viewStart || r.playTime > r.viewStart + r.viewSpan) return;
    c.DashedOr(r.ColumnOf(r.playTime), 0, rows, kPlayBit);
    r.lastDrawnPlayTime = r.playTime;
}

// The level area: rows 61 to height - 5, a scale of height - 64 rows.
int LevelRows(const KeyTrackCanvas& c, int level) {
    // 255 x (h - 64) / 256 is at most h - 65, the level area's row count, so a full level just
    // fills it. Height 122 gives a 58-row scale and 29 rows for level 128.
    return std::clamp(level, 0, 255) * (c.height() - 64) / 256;
}

void DrawLevelBar(KeyTrackCanvas& c, int x, int w, int level) {
    c.StripedBar(x, B::kLevelTop, w, c.height() - 4 - B::kLevelTop, LevelRows(c, level), 22, 23, 20);
}

void DrawArrows(KeyTrackCanvas& c, int left, int right, int level) {
    // Rows y to y + 7 put each arrow's pointed middle rows just above the filled rows, the arrows
    // just outside the bar's left and right edges.
    const int y = c.height() - 5 - LevelRows(c, level) - 4;
    c.Glyph(KeyTrackGlyphs::kArrowRight, left - 8, y);
    c.Glyph(KeyTrackGlyphs::kArrowLeft, right, y);
}

bool Inside(const KeyTrackRecord& r, double t) {
    return !r.SelectionIsPoint() && t >= r.SelectionLow() && t <= r.SelectionHigh();
}

void DrawSingleKey(const KeyTrackRecord& r, KeyTrackCanvas& c, const VisualKey& k) {
    const int side = r.pictures.side(), x = r.ColumnOf(k.time);
    c.Picture(r.pictures, k.expressionIndex, x - side / 2, 3);
    const int barWidth = std::max(1, side - 8), barLeft = x - barWidth / 2;
    DrawLevelBar(c, barLeft, barWidth, k.expressionLevel);
    if (Inside(r, k.time)) {
        // A key inside the range selection gets a small triangle in rows 28 to 31, 8 columns wide
        // and 2 narrower each row.
        for (int row = 0; row < 4; ++row) c.Fill(x - 4 + row, B::kPictureBottom - 4 + row, 8 - 2 * row, 1, 8);
        DrawArrows(c, barLeft, barLeft + barWidth, k.expressionLevel);
    }
}

void DrawGroup(const KeyTrackRecord& r, KeyTrackCanvas& c, int first, int last) {
    const int x0 = r.ColumnOf(r.keys[first].time), x1 = r.ColumnOf(r.keys[last].time);
    const int w = std::max(1, x1 - x0 + 1);
    // The range in the picture band: end lines, the body between lines.
    c.Fill(x0, 2, w, 1, 0);
    c.Fill(x0, 3, w, 26, 16);
    c.Fill(x0, 29, w, 1, 0);
    c.Fill(x0, 1, 1, 30, 0);
    c.Fill(x1, 1, 1, 30, 0);
    bool oneLevel = true;
    for (int i = first + 1; i <= last; ++i) oneLevel &= r.keys[i].expressionLevel == r.keys[first].expressionLevel;
    const int levelRows = c.height() - 4 - B::kLevelTop;
    // A shared level draws one bar across the range, with arrows only when both ends are selected;
    // mixed levels get a full index-22 block with dark edge rows.
    if (oneLevel) {
        DrawLevelBar(c, x0, w, r.keys[first].expressionLevel);
        if (Inside(r, r.keys[first].time) && Inside(r, r.keys[last].time))
            DrawArrows(c, x0, x0 + w, r.keys[first].expressionLevel);
    } else {
        c.Fill(x0, B::kLevelTop, w, 1, 0);
        c.Fill(x0, B::kLevelTop + 1, w, levelRows - 2, 22);
        c.Fill(x0, B::kLevelTop + levelRows - 1, w, 1, 0);
    }
}

void DrawKeys(const KeyTrackRecord& r, KeyTrackCanvas& c) {
    const double end = r.viewStart + r.viewSpan;
    const int first = FirstKeyAtViewStart(r);
    for (int i = first; i < r.keyCount && r.keys[i].time <= end; ++i) {
        const VisualKey& k = r.keys[i];
        // The first visible key is drawn even when it is not a boundary; after it only boundaries
        // open a picture or group.
        if (i != first && !IsBoundary(k)) continue;
        if (KeyGrouped(k)) {
            // Clamping keeps stale group bounds inside the table; jumping to the last member draws
            // each group once, and a group begun left of the view is drawn from its first key and
            // clipped.
            const int last = std::clamp(KeyGroupLast(k), i, r.keyCount - 1);
            DrawGroup(r, c, std::clamp(KeyGroupFirst(k), 0, i), last);
            i = last;
        } else {
            DrawSingleKey(r, c, k);
        }
    }
}

// Keys from the one before the view to the first one after it.
void VisibleKeys(const KeyTrackRecord& r, int& from, int& to) {
    // Starting one key early lets a stretch or line that begins left of the view still reach into
    // it.
    from = std::max(0, FirstKeyAtViewStart(r) - 1);
    to = from;
    const double end = r.viewStart + r.viewSpan;
    while (to < r.keyCount && r.keys[to].time <= end) ++to;
    to = std::min(r.keyCount - 1, to);
}

void DrawClosedMouth(const KeyTrackRecord& r, KeyTrackCanvas& c) {
    int from, to;
    VisibleKeys(r, from, to);
    for (int i = from; i <= to; ++i) {
        if (!r.keys[i].closeMouth) continue;
        const int x0 = r.ColumnOf(r.keys[i].time);
        const int x1 = i + 1 < r.keyCount ? r.ColumnOf(r.keys[i + 1].time) : r.ColumnOf(r.totalTime);
        c.Fill(x0, 40, x1 - x0, 12, 8);
    }
}

void DrawKeyMarks(const KeyTrackRecord& r, KeyTrackCanvas& c) {
    int from, to;
    VisibleKeys(r, from, to);
    for (int i = from; i < to; ++i) {
        const int x0 = r.ColumnOf(r.keys[i].time), x1 = r.ColumnOf(r.keys[i + 1].time);
        // Gaps of 64 columns or more take index 7, shorter ones 2; marks are drawn afterwards so
        // they cover the line ends.
        c.Fill(x0, 45, x1 - x0, 2, x1 - x0 >= 64 ? 7 : 2);
    }
    for (int i = from; i <= to; ++i) c.Glyph(KeyTrackGlyphs::kKeyMark, r.ColumnOf(r.keys[i].time) - 4, 42);
}

}  // namespace

bool KeyTrackDrawable(const KeyTrackRecord& r) {
    return r.width >= B::kMinWidth && r.height >= B::kMinHeight && r.viewSpan >= 0 && r.pictures.loaded();
}

bool DrawKeyTrack(KeyTrackRecord& r, ViewPicture& picture) {
    // Cleared even when nothing can be drawn.
    r.dirty = 0;
    if (!KeyTrackDrawable(r)) {
        picture.reset(0, 0);
        return false;
    }
    picture.reset(r.width, r.height);
    KeyTrackCanvas c(picture);
    GroupKeys(r);
    FillBands(c);
    DrawRuler(r, c);
    DrawSelection(r, c);
    r.lastDrawnPlayTime = -1;
    DrawPlayCursor(r, c);
    // Key layers need a positive span, since ColumnOf puts every time at column 0 otherwise.
    if (r.keys && r.keyCount > 0 && r.viewSpan > 0) {
        DrawKeys(r, c);
        DrawClosedMouth(r, c);
        DrawKeyMarks(r, c);
    }
    return true;
}

void MovePlayCursor(KeyTrackRecord& r, ViewPicture& picture) {
    // The old cursor's column is only meaningful in a picture of the record's current size.
    if (!KeyTrackDrawable(r) || picture.width() != r.width || picture.height() != r.height) return;
    KeyTrackCanvas c(picture);
    DrawPlayCursor(r, c);
}

}  // namespace voxbench::views
