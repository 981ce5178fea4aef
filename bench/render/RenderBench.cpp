// Renderer hot paths: textured bilinear spans (the face), Gouraud spans, a whole face frame
// over a photo, and the 24-bit read-back of a frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "render/RKContext.h"
#include "render/demo/DemoScene.h"
#include "render/mer/MerState.h"

namespace {

// A screen-filling quad of two triangles in a size x size buffer; returns the pixel count.
struct QuadBench {
    // Side length in pixels; the colour buffer is size x size.
    int size;
    // One uint32 per ARGB32 pixel. The size_t product keeps n * n from overflowing int.
    std::vector<uint32_t> color;
    std::vector<uint8_t> texels;
    // merInit in the constructor and merRelease in the destructor bracket its use.
    MerState s;
    MerVertex quad[6];
    explicit QuadBench(int n) : size(n), color(size_t(n) * size_t(n)), texels(256 * 256 * 3) {
        for (size_t i = 0; i < texels.size(); ++i) texels[i] = uint8_t(i * 7 + i / 768);
        merInit(s);
        merSetColorBuffer(s, color.data(), n, n, MER_FORMAT_ARGB32);
        const float e = float(n);
        // Corners sit at 0 and e = n, so the quad spans the whole buffer. Each corner has its own
        // colour for the Gouraud run and a 0/1 texture coordinate pair.
        const MerVertex a{0, 0, 0.5f, 0xFFFF0000u, 0, 0}, b{e, 0, 0.5f, 0xFF00FF00u, 1, 0},
            c{0, e, 0.5f, 0xFF0000FFu, 0, 1}, d{e, e, 0.5f, 0xFFFFFFFFu, 1, 1};
        // Two triangles, a-b-c and b-d-c, share the diagonal b-c with the same winding, so each
        // pixel is drawn once.
        const MerVertex q[6] = {a, b, c, b, d, c};
        std::copy(q, q + 6, quad);
    }
    ~QuadBench() { merRelease(s); }
};

void BM_BilinearSpans(benchmark::State& state) {
    QuadBench q(int(state.range(0)));
    // Flat shading with bilinear texturing makes the texture fetch the main per-pixel work.
    merSetState(q.s, MER_TEXTURE, 1);
    merSetState(q.s, MER_FILTER, MER_FILTER_BILINEAR);
    merSetState(q.s, MER_SHADE, MER_FLAT);
    merSetTexture(q.s, q.texels.data(), 256, 256, MER_FORMAT_BGR24);
    for (auto _ : state) {
        merDrawPrimitive(q.s, MER_TRIANGLE_LIST, q.quad, 6);
        // Keeps the compiler from discarding the writes into the colour buffer.
        benchmark::DoNotOptimize(q.color.data());
    }
    // Both counters count size^2 pixels per iteration.
    state.SetItemsProcessed(int64_t(state.iterations()) * q.size * q.size);
    state.counters["Mpixel/s"] = benchmark::Counter(double(state.iterations()) * q.size * q.size / 1e6,
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BilinearSpans)->Arg(256)->Arg(512);

void BM_BilinearSpansDepthTested(benchmark::State& state) {
    QuadBench q(int(state.range(0)));
    // Every depth word starts at all ones, 4 bytes per entry. With MER_CMP_ALWAYS every pixel
    // passes, so the run measures the cost of the depth path itself.
    std::vector<uint32_t> depth(q.color.size(), 0xFFFFFFFFu);
    merSetDepthBuffer(q.s, depth.data(), q.size, q.size, 4);
    merSetState(q.s, MER_DEPTH_TEST, 1);
    merSetState(q.s, MER_DEPTH_FUNC, MER_CMP_ALWAYS);
    merSetState(q.s, MER_TEXTURE, 1);
    merSetState(q.s, MER_FILTER, MER_FILTER_BILINEAR);
    merSetTexture(q.s, q.texels.data(), 256, 256, MER_FORMAT_BGR24);
    for (auto _ : state) {
        merDrawPrimitive(q.s, MER_TRIANGLE_LIST, q.quad, 6);
        benchmark::DoNotOptimize(q.color.data());
    }
    state.counters["Mpixel/s"] = benchmark::Counter(double(state.iterations()) * q.size * q.size / 1e6,
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BilinearSpansDepthTested)->Arg(512);

void BM_GouraudSpans(benchmark::State& state) {
    // No texture or shading state is set, so the quad draws with the state merInit leaves and the
    // per-vertex colours.
    QuadBench q(int(state.range(0)));
    for (auto _ : state) {
        merDrawPrimitive(q.s, MER_TRIANGLE_LIST, q.quad, 6);
        benchmark::DoNotOptimize(q.color.data());
    }
    state.counters["Mpixel/s"] = benchmark::Counter(double(state.iterations()) * q.size * q.size / 1e6,
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GouraudSpans)->Arg(512);

void BM_FaceFrame640x480(benchmark::State& state) {
    DemoScene scene;
    if (!scene.Build(640, 480)) {
        state.SkipWithError("cannot build the scene");
        return;
    }
    float turn = 0;
    for (auto _ : state) {
        scene.Render(turn);
        // A small turn step each frame keeps successive frames from being identical.
        turn += 0.001f;
        benchmark::DoNotOptimize(scene.context()->colorBuffer);
    }
}
BENCHMARK(BM_FaceFrame640x480)->Unit(benchmark::kMillisecond);

void BM_ReadBack24(benchmark::State& state) {
    // The context is made once outside the loop, so only the read-back is timed.
    RKContext* c = rkCreateMemoryContext(9, 640, 480);
    // 24-bit output is 3 bytes per pixel: 921,600 bytes for 640 x 480.
    std::vector<uint8_t> out(640 * 480 * 3);
    for (auto _ : state) {
        rkReadBuffer(RK_COLOR_BUFFER, out.data(), RK_BUFFER_24, c);
        benchmark::DoNotOptimize(out.data());
    }
    rkDestroyContext(c);
}
BENCHMARK(BM_ReadBack24)->Unit(benchmark::kMillisecond);

}  // namespace
