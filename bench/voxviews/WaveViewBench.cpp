// Drawing the wave form of 2000 x 400 pixels: a full redraw (picture and hand-over to the
// back buffer) and, while playing, a move of the play cursor alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/win/Gdi.h"
#include "voxbench/views/BackBuffer.h"
#include "voxbench/views/WavePicture.h"

using namespace voxbench::views;

namespace {

// The view size in pixels; the Buffer bitmap and both SetDIBitsToDevice calls use the same
// numbers, so the rendered picture and the blit always match in size.
constexpr int kWidth = 2000, kHeight = 400;

// Makes `count` 16-bit samples as 2 * count little-endian bytes: a carrier at 0.05 rad per sample
// scaled by a slow envelope from 0 to 1, plus a fixed 6000-amplitude tone, so the peak stays
// within 26000 and fits int16_t (i = 0 gives 0, stored as bytes 0, 0).
std::vector<uint8_t> Speechlike(int count) {
    std::vector<uint8_t> bytes(size_t(count) * 2);
    for (int i = 0; i < count; ++i) {
        const double env = 0.5 + 0.5 * std::sin(i * 0.0007);
        const auto v = int16_t(std::lround(20000 * env * std::sin(i * 0.05) + 6000 * std::sin(i * 0.31)));
        // The value goes through uint16_t before it is split, so -1 is stored as 0xFF, 0xFF, low
        // byte first.
        bytes[2 * i] = uint8_t(uint16_t(v) & 0xFF);
        bytes[2 * i + 1] = uint8_t(uint16_t(v) >> 8);
    }
    return bytes;
}

// The record borrows `bytes` through `samples`, so the vector must outlive it; each benchmark
// declares it first. 480000 samples give byteSize 960000, viewLength 480000, anchor 120000 and
// cursor 240000, so the whole clip is in view.
void Fill(WaveFormRecord& r, const std::vector<uint8_t>& bytes) {
    r.samples = bytes.data();
    r.byteSize = uint32_t(bytes.size());
    r.viewStart = 0;
    r.viewLength = int32_t(bytes.size() / 2);
    r.anchor = r.viewLength / 4;
    r.cursor = r.viewLength / 2;
    BuildWavePalette(r.palette, kEditorWaveColour);
}

// A back buffer without a window: a memory context with a bitmap of the view's size.
struct Buffer {
    // Members initialise in declaration order, so the memory context and the bitmap exist before
    // `old` selects the bitmap into the context; the destructor selects `old` back before deleting
    // both.
    platform::win::HDC dc = platform::win::CreateCompatibleDC(nullptr);
    platform::win::HBITMAP bitmap = platform::win::CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
    platform::win::HGDIOBJ old = platform::win::SelectObject(dc, bitmap);
    ~Buffer() {
        platform::win::SelectObject(dc, old);
        platform::win::DeleteDC(dc);
        platform::win::DeleteObject(bitmap);
    }
    // Copies column x of the picture to the same column of the buffer; a negative x is skipped.
    void DrawColumn(const ViewPicture& p, ViewPalette& pal, int x) {
        if (x < 0) return;
        const auto& info = pal.infoFor(p);
        platform::win::SetDIBitsToDevice(dc, x, 0, 1, kHeight, x, 0, 0, kHeight, p.bits(), &info,
                                         platform::win::DIB_RGB_COLORS);
    }
    void Draw(const ViewPicture& p, ViewPalette& pal) {
        const auto& info = pal.infoFor(p);
        platform::win::SetDIBitsToDevice(dc, 0, 0, kWidth, kHeight, 0, 0, 0, kHeight, p.bits(), &info,
                                         platform::win::DIB_RGB_COLORS);
    }
};

// Argument = samples drawn across the same 2000 columns: 1000 samples is half a sample per column,
// 480000 is 240.
void BM_WaveFullRedrawPicture(benchmark::State& state) {
    const auto bytes = Speechlike(int(state.range(0)));
    WaveFormRecord r;
    Fill(r, bytes);
    for (auto _ : state) {
        // Raised before every render so each pass asks for the full redraw this benchmark names.
        r.dirty = 1;
        RenderWaveForm(r, kWidth, kHeight);
        // Keeps the compiler from dropping the render as unused.
        benchmark::DoNotOptimize(r.picture.bits());
    }
}
BENCHMARK(BM_WaveFullRedrawPicture)->Arg(1000)->Arg(48000)->Arg(480000)->Unit(benchmark::kMicrosecond);

void BM_WaveFullRedrawToBackBuffer(benchmark::State& state) {
    const auto bytes = Speechlike(480000);
    WaveFormRecord r;
    Fill(r, bytes);
    Buffer b;
    for (auto _ : state) {
        r.dirty = 1;
        RenderWaveForm(r, kWidth, kHeight);
        b.Draw(r.picture, r.palette);
    }
}
BENCHMARK(BM_WaveFullRedrawToBackBuffer)->Unit(benchmark::kMicrosecond);

// The render before the loop draws the wave once with `playing` set, so the timed loop measures
// only the redraws for a moved play position.
void BM_PlayCursorMovePicture(benchmark::State& state) {
    const auto bytes = Speechlike(480000);
    WaveFormRecord r;
    Fill(r, bytes);
    r.playing = 1;
    RenderWaveForm(r, kWidth, kHeight);
    int32_t pos = 0;
    for (auto _ : state) {
        // 977 shares no factor with 480000, so positions don't repeat within 480000 steps, and the
        // modulo keeps them below viewLength.
        pos = (pos + 977) % r.viewLength;
        r.playPosition = pos;
        RenderWaveForm(r, kWidth, kHeight);
        benchmark::DoNotOptimize(r.picture.bits());
    }
}
BENCHMARK(BM_PlayCursorMovePicture)->Unit(benchmark::kMicrosecond);

void BM_PlayCursorMoveToBackBuffer(benchmark::State& state) {
    const auto bytes = Speechlike(480000);
    WaveFormRecord r;
    Fill(r, bytes);
    r.playing = 1;
    RenderWaveForm(r, kWidth, kHeight);
    Buffer b;
    int32_t pos = 0;
    for (auto _ : state) {
        pos = (pos + 977) % r.viewLength;
        r.playPosition = pos;
        // Filled by the render with the columns it reports; DrawColumn ignores a negative entry,
        // so only those columns are copied.
        WaveColumns touched;
        RenderWaveForm(r, kWidth, kHeight, &touched);
        b.DrawColumn(r.picture, r.palette, touched.first);
        b.DrawColumn(r.picture, r.palette, touched.second);
    }
}
BENCHMARK(BM_PlayCursorMoveToBackBuffer)->Unit(benchmark::kMicrosecond);

}  // namespace
