#include "kernel/job/FrameTiming.h"

#include <algorithm>

namespace kernel {

size_t AnimatedKeyCount(std::span<const VisualKey> keys, double voiceMs) {
    const double end = voiceMs > 0 ? voiceMs + double(kKeysPastVoiceMs) : double(kLongestAnimationMs);
    size_t n = 0;
    while (n < keys.size() && double(keys[n].time) <= end) ++n;
    return n;
}

namespace {

// The next key posed after the keys from `b`: of keys that follow each other within 25 ms
// of the first of them, only the last is posed (it is the one in force once they are past).
size_t PosedKeyFrom(std::span<const VisualKey> keys, size_t b) {
    size_t p = b;
    while (p + 1 < keys.size() && int64_t(keys[p + 1].time) - int64_t(keys[b].time) <= 25) ++p;
    return p;
}

// The animation ends with the last key's step, rounded to 250 ms, at most 2000 / fps past
// it: the frames up to then, without the two closing ones.
int64_t WalkedFrames(std::span<const VisualKey> keys, int fps) {
    const int64_t z = int64_t(keys.back().time) + 2000 / fps;
    const int64_t end = std::min<int64_t>(250 * ((z + 125) * 4 / 1000), z);
    return std::max<int64_t>(0, (int64_t(fps) * end + 500) / 1000);
}

// Frame i shows the moment i x 1000 / fps: the frames before `ms`, of `frames` at most.
int64_t FramesBefore(int64_t ms, int fps, int64_t frames) {
    return std::clamp<int64_t>(ms <= 0 ? 0 : (int64_t(fps) * ms + 999) / 1000, 0, frames);
}

}  // namespace

bool WalkFrameSteps(std::span<const VisualKey> keys, int fps,
                    const std::function<bool(size_t, int64_t, int64_t)>& pose,
                    const std::function<bool(size_t)>& keyDone) {
    const size_t n = keys.size();
    if (fps < 1) return false;
    if (n == 0) return true;
    // Times are widened before any arithmetic: a key may hold any 32-bit value.
    const int64_t frames = WalkedFrames(keys, fps);
    const int64_t end = frames * 1000 / fps;
    // A pose at time t shows in the frames from t up to the next pose, never earlier, so no
    // key's mouth is seen before its time.
    for (size_t b = PosedKeyFrom(keys, 0); b < n;) {
        const size_t next = b + 1 < n ? PosedKeyFrom(keys, b + 1) : n;
        // The key is in force from its time to the next posed key's; no frame comes before 0.
        const int64_t from = std::max<int64_t>(keys[b].time, 0);
        const int64_t to = next < n ? int64_t(keys[next].time) : std::max(end, from);
        // Poses at the key's time and at each 250 ms step after it, before the next key.
        for (int64_t t = from; t < to || (next == n && t == from);) {
            const int64_t stepAfter = (t / 250 + 1) * 250;
            const int64_t until = std::min(stepAfter, to);
            const bool last = next == n && until >= to;
            if (!pose(b, t, last ? frames : FramesBefore(until, fps, frames))) return false;
            if (last) break;
            t = until;
        }
        if (!keyDone(b)) return false;
        b = next;
    }
    return true;
}

int64_t FramesAtRest(std::span<const VisualKey> keys, int fps) {
    if (keys.empty() || fps < 1) return 0;
    return FramesBefore(keys[PosedKeyFrom(keys, 0)].time, fps, WalkedFrames(keys, fps));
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
