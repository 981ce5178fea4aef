#pragma once
// The timing of a rendering: which keys make the animation, the 250 ms steps posed for
// each key and the last frame each step shows, and how many frames that makes.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "common/VisualKey.h"

namespace kernel {

// Keys later than this past the end of the voice are not animated: the frames follow the
// voice, with room for a key that closes the mouth just after it.
constexpr int64_t kKeysPastVoiceMs = 2000;
// Without a voice the animation ends at the longest voice the system handles (5 minutes).
constexpr int64_t kLongestAnimationMs = 300000;
// Frame files are numbered with four digits: more frames would overwrite the first ones.
constexpr int64_t kMaxFrameFiles = 10000;

// The number of leading keys that make the animation: the keys up to the first one that
// lies past the voice's end by more than kKeysPastVoiceMs (a voice of `voiceMs` ms; 0 or
// less: no voice, then past kLongestAnimationMs).
size_t AnimatedKeyCount(std::span<const VisualKey> keys, double voiceMs);

// Walks the steps of a rendering of `keys` at `fps` (at least 1). For each key the steps
// of 250 ms up to the next key's time (the last key: its time + 2000 / fps) are visited;
// `pose(key, t, lastFrame)` is called for every step whose time differs from the one
// before, lastFrame being (fps x t + 500) / 1000. `keyDone(key)` follows each key's
// steps. Keys within 25 ms after the key before are skipped, never the last one. Either
// callback answering false stops the walk, which then answers false.
bool WalkFrameSteps(std::span<const VisualKey> keys, int fps,
                    const std::function<bool(size_t key, int64_t t, int64_t lastFrame)>& pose,
                    const std::function<bool(size_t key)>& keyDone);

// The frames a rendering of `keys` at `fps` produces: up to the last frame of its steps,
// then two closing frames.
int64_t RenderedFrameCount(std::span<const VisualKey> keys, int fps);

}  // namespace kernel
