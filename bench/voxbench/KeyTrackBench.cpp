// The key track's full drawing at 2000 columns with 1,000 keys in view, 12 ms a column:
// an expression boundary every fifth key (10 columns apart: one long group) or every tenth
// (20 columns: a picture and a level bar each), every seventh key closing the mouth, with
// a selected range and the play cursor; and moving only the play cursor.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "voxbench/EditorBitmaps.h"
#include "voxbench/views/KeyTrackDrawing.h"

namespace {

using namespace voxbench::views;

struct Track {
    std::vector<VisualKey> keys;
    KeyTrackRecord r;
    ViewPicture picture;

    explicit Track(int boundaryEvery) {
        int t = 0;
        for (int i = 0; i < 1000; ++i) {
            VisualKey k;
            k.time = t;
            t += 24;
            k.tensionFlag = i % boundaryEvery == 0;
            k.expressionIndex = (i / boundaryEvery) % 21;
            k.expressionLevel = (i * 37) % 256;
            k.closeMouth = i % 7 == 0;
            keys.push_back(k);
        }
        r.keys = keys.data();
        r.keyCount = int(keys.size());
        r.totalTime = t;
        r.viewStart = 0;
        r.viewSpan = t;
        r.width = 2000;
        r.height = 122;
        r.selectionStart = 3000;
        r.selectionEnd = 9000;
        r.playTime = 5000;
        std::string why;
        if (!ReadExpressionStrip(voxbench::BuiltinBitmap(104), 0xFFFFFF, r.pictures, r.palette, &why))
            throw std::runtime_error(why);
    }
};

void BM_KeyTrackFullDrawing(benchmark::State& state) {
    Track track(int(state.range(0)));
    for (auto _ : state) {
        DrawKeyTrack(track.r, track.picture);
        benchmark::DoNotOptimize(track.picture.bits());
    }
}
BENCHMARK(BM_KeyTrackFullDrawing)->Arg(5)->Arg(10)->Unit(benchmark::kMicrosecond);

void BM_KeyTrackPlayCursorOnly(benchmark::State& state) {
    Track track(10);
    track.r.playing = 1;
    DrawKeyTrack(track.r, track.picture);
    int step = 0;
    for (auto _ : state) {
        track.r.playTime = 1000 + (step++ % 1000) * 10;
        MovePlayCursor(track.r, track.picture);
        benchmark::DoNotOptimize(track.picture.bits());
    }
}
BENCHMARK(BM_KeyTrackPlayCursorOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
