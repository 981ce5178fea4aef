/*
 * Renders a wave-form record into its 8-bit picture without a window: samples set index 1, the
 * selection ORs in bit 128 and the play cursor ORs in bit 64, and the palette built here colours
 * every combination. RenderWaveForm chooses between a dark fill, a full redraw when the record is
 * dirty, and a cursor-only update when it is playing and clean. lastPlayDrawn remembers the column
 * that last got the play cursor, so the next update can clear it.
 */
#include "voxbench/views/WavePicture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "voxbench/views/Raster.h"

namespace voxbench::views {

using namespace platform::win;

namespace {

constexpr uint8_t kWaveIndex = 1;

// The sample as a signed 16-bit value (8-bit samples are unsigned, centred on 128).
inline int SampleValue(const WaveFormRecord& r, int64_t i) {
    // 16-bit samples are little-endian signed pairs; an 8-bit 0 gives -32768 and 255 gives 32512.
    if (r.bitsPerSample > 8) {
        const uint8_t* p = r.samples + 2 * i;
        return int(int16_t(uint16_t(p[0] | (p[1] << 8))));
    }
    return (int(r.samples[i]) - 128) * 256;
}

// The memory row of a value: 0 at the bottom, height - 1 for the largest value.
inline int ValueRow(int value, int height) { return int((int64_t((value + 32768) & 0xFFFF) * height) >> 16); }

// A line of index 1 between two pixels, stepped along its longer axis in 15-bit fixed point.
void Line(ViewPicture& pic, int x0, int y0, int x1, int y1) {
    uint8_t* bits = pic.bits();
    const int stride = pic.stride();
    const int dx = x1 - x0, dy = y1 - y0;
    const int steps = std::max(std::abs(dx), std::abs(dy));
    if (steps == 0) {
        bits[ptrdiff_t(y0) * stride + x0] = kWaveIndex;
        return;
    }
    // Per-step increments in 1/32768 pixel; the added 16384 is half a pixel, so the shift by 15
    // rounds. dx 3, dy 1 give sx 32768 and sy 10922.
    const int32_t sx = (dx * 32768) / steps, sy = (dy * 32768) / steps;
    int32_t fx = x0 * 32768 + 16384, fy = y0 * 32768 + 16384;
    for (int k = 0; k <= steps; ++k, fx += sx, fy += sy) {
        const int x = fx >> 15, y = fy >> 15;
        if (x >= 0 && x < pic.width() && y >= 0 && y < pic.height()) bits[ptrdiff_t(y) * stride + x] = kWaveIndex;
    }
}

void VerticalRun(ViewPicture& pic, int x, int yLow, int yHigh) {
    uint8_t* p = pic.bits() + ptrdiff_t(yLow) * pic.stride() + x;
    for (int y = yLow; y <= yHigh; ++y, p += pic.stride()) *p = kWaveIndex;
}

}  // namespace

// Every entry starts black; 65, 129 and 193 are the wave pixel under the play cursor, the
// selection and both, and 192 is both layers without wave.
void BuildWavePalette(ViewPalette& palette, COLORREF waveColour) {
    for (int i = 0; i < 256; ++i) palette.set(i, 0);
    palette.set(1, waveColour);
    palette.set(64, RGB(255, 255, 0));
    palette.set(65, RGB(255, 192, 0));
    palette.set(128, RGB(174, 172, 149));
    palette.set(129, RGB(255, 250, 200));
    palette.set(192, RGB(128, 0, 0));
    palette.set(193, RGB(0, 0, 0));
}

int64_t WaveColumn(const WaveFormRecord& r, int64_t sample, int width) {
    if (r.viewLength <= 0) return -1;
    // Width 10, viewStart 100, viewLength 50, sample 99: d is -10 and the column -1, where
    // truncation would give 0.
    const int64_t d = (sample - r.viewStart) * width;
    // Floor division, so that samples before the view give negative columns.
    return d >= 0 ? d / r.viewLength : -((-d + r.viewLength - 1) / r.viewLength);
}

void DrawWaveSamples(ViewPicture& pic, const WaveFormRecord& r) {
    const int width = pic.width(), height = pic.height();
    const int64_t count = r.sampleCount();
    if (pic.empty() || count <= 0 || r.viewLength <= 0) return;
    const int64_t start = std::clamp<int64_t>(r.viewStart, 0, count);
    const int64_t end = std::min<int64_t>(int64_t(r.viewStart) + r.viewLength, count);
    if (start >= end) return;
    if (r.viewLength < width) {
        // Fewer samples than columns: consecutive samples joined by lines.
        int px = int(WaveColumn(r, start, width)), py = ValueRow(SampleValue(r, start), height);
        Line(pic, px, py, px, py);
        for (int64_t s = start + 1; s < end; ++s) {
            const int x = int(WaveColumn(r, s, width)), y = ValueRow(SampleValue(r, s), height);
            Line(pic, px, py, x, y);
            px = x, py = y;
        }
        return;
    }
    // Each column: minimum and maximum of (at most 16 evenly spaced) samples it covers.
    int64_t from = start;
    int last = SampleValue(r, start);
    int lo = last, hi = last;
    for (int x = 0; x < width; ++x) {
        // Column x ends at sample viewStart + (x + 1) * viewLength / width; lo and hi start from
        // the previous column's last read, so neighbouring columns join up.
        const int64_t to = std::min<int64_t>(int64_t(r.viewStart) + (int64_t(x) + 1) * r.viewLength / width, end);
        const int64_t n = to - from;
        if (n > 0) {
            // Long spans read 16 samples spaced n / 16 apart: 1000 samples give step 62 and reads
            // at offsets 0 to 930.
            const int64_t step = n > 16 ? n / 16 : 1;
            const int64_t reads = n > 16 ? 16 : n;
            for (int64_t k = 0; k < reads; ++k) {
                last = SampleValue(r, from + k * step);
                lo = std::min(lo, last);
                hi = std::max(hi, last);
            }
            from = to;
        }
        VerticalRun(pic, x, ValueRow(lo, height), ValueRow(hi, height));
        lo = hi = last;
        // Stops once the samples end, so a view past the last sample leaves later columns empty.
        if (from >= end) break;
    }
}

void DrawWaveSelection(ViewPicture& pic, const WaveFormRecord& r) {
    const int width = pic.width(), height = pic.height();
    if (pic.empty() || r.viewLength <= 0) return;
    if (r.anchor == r.cursor) {
        const int64_t x = WaveColumn(r, r.cursor, width);
        if (x >= 0 && x < width) raster::DashedOr(pic.bits(), pic.stride(), int(x), 0, 1, height, kLayerSelection);
        return;
    }
    const int64_t lo = std::min(r.anchor, r.cursor), hi = std::max(r.anchor, r.cursor);
    // The band is at least one column wide: viewLength 1000, width 100 and selection 250 to 253
    // give x0 25 and width 1 instead of 0.
    const double scale = double(width) / double(r.viewLength);
    int64_t x0 = std::llround(double(lo - r.viewStart) * scale);
    int64_t w = std::max<int64_t>(std::llround(double(hi - lo) * scale), 1);
    int64_t x1 = x0 + w;
    x0 = std::max<int64_t>(x0, 0);
    x1 = std::min<int64_t>(x1, width);
    if (x1 > x0) raster::OrFill(pic.bits(), pic.stride(), int(x0), 0, int(x1 - x0), height, kLayerSelection);
}

void DrawPlayCursor(ViewPicture& pic, WaveFormRecord& r, WaveColumns* touched) {
    const int width = pic.width(), height = pic.height();
    if (touched) *touched = WaveColumns{};
    if (pic.empty()) return;
    if (r.lastPlayDrawn >= 0) {
        const int64_t x = WaveColumn(r, r.lastPlayDrawn, width);
        if (x >= 0 && x < width) {
            // AND with the inverted bit removes only the cursor, leaving the wave and selection
            // bits.
            raster::DashedAnd(pic.bits(), pic.stride(), int(x), 0, 1, height, uint8_t(~kLayerPlay));
            if (touched) touched->first = int(x);
        }
    }
    // Cleared before the early return, so a hidden cursor is not cleared again next time.
    r.lastPlayDrawn = -1;
    if (r.playPosition < 0) return;
    const int64_t x = WaveColumn(r, r.playPosition, width);
    if (x >= 0 && x < width) {
        raster::DashedOr(pic.bits(), pic.stride(), int(x), 0, 1, height, kLayerPlay);
        if (touched) touched->second = int(x);
    }
    r.lastPlayDrawn = r.playPosition;
}

WaveRender RenderWaveForm(WaveFormRecord& r, int width, int height, WaveColumns* touched) {
    if (width < kWaveMinWidth || height < kWaveMinHeight || !r.samples || r.sampleCount() == 0) {
        // A dark fill leaves no cursor to clear later, so lastPlayDrawn goes to -1.
        r.dirty = 0;
        r.lastPlayDrawn = -1;
        return WaveRender::DarkFill;
    }
    if (r.picture.width() != width || r.picture.height() != height) {
        r.picture.reset(width, height);
        r.dirty = 1;
    }
    if (!r.dirty && !r.playing) return WaveRender::Unchanged;
    if (!r.dirty) {
        DrawPlayCursor(r.picture, r, touched);
        return WaveRender::CursorMoved;
    }
    r.picture.clear();
    // The clear already removed the old cursor, so DrawPlayCursor must not clear or report it.
    r.lastPlayDrawn = -1;
    DrawWaveSamples(r.picture, r);
    DrawWaveSelection(r.picture, r);
    DrawPlayCursor(r.picture, r);
    r.dirty = 0;
    return WaveRender::Drawn;
}

}  // namespace voxbench::views
