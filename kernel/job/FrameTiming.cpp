#include "kernel/job/FrameTiming.h"

#include <algorithm>

namespace kernel {

size_t AnimatedKeyCount(std::span<const VisualKey> keys, double voiceMs) {
    const double end = voiceMs > 0 ? voiceMs + double(kKeysPastVoiceMs) : double(kLongestAnimationMs);
    size_t n = 0;
    while (n < keys.size() && double(keys[n].time) <= end) ++n;
    return n;
}

bool WalkFrameSteps(std::span<const VisualKey> keys, int fps,
                    const std::function<bool(size_t, int64_t, int64_t)>& pose,
                    const std::function<bool(size_t)>& keyDone) {
    const size_t n = keys.size();
    if (fps < 1) return false;
    // Times are widened before any arithmetic: a key may hold any 32-bit value.
    int64_t s = 0, lastPosed = 0;
    bool posed = false;
    for (size_t b = 0; b < n;) {
        const int64_t time = keys[b].time;
        const int64_t z = b + 1 < n ? int64_t(keys[b + 1].time) : time + 2000 / fps;
        const int64_t e = (z + 125) * 4 / 1000;
        for (int64_t step = s; step <= e; ++step) {
            const int64_t t = std::min<int64_t>(250 * step, z);
            if (posed && t == lastPosed) continue;
            posed = true, lastPosed = t;
            if (!pose(b, t, (int64_t(fps) * t + 500) / 1000)) return false;
        }
        if (e > s) s = e;
        if (!keyDone(b)) return false;
        size_t j = 1;
        while (b + j + 2 <= n && int64_t(keys[b + j].time) - time <= 25) ++j;
        b += j;
    }
    return true;
}

int64_t RenderedFrameCount(std::span<const VisualKey> keys, int fps) {
    int64_t frames = 0;
    WalkFrameSteps(
        keys, fps,
        [&](size_t, int64_t, int64_t lastFrame) {
            frames = std::max(frames, lastFrame);
            return true;
        },
        [](size_t) { return true; });
    return keys.empty() ? 0 : frames + 2;
}

}  // namespace kernel
