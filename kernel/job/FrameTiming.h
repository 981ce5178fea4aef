#pragma once
// The timing of a rendering: which keys make the animation, the poses at each key's time
// and its 250 ms steps and the frames each pose shows, and how many frames that makes.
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

// Walks the poses of a rendering of `keys` at `fps` (at least 1); frame i shows the moment
// i x 1000 / fps. Of keys that follow within 25 ms of the first of them only the last is
// posed. A posed key is in force from its time (0 at the earliest) to the next posed key's
// time (the last key: to the end of the animation, its time + 2000 / fps rounded to a 250 ms
// step); `pose(key, t, lastFrame)` is called at its time and at each 250 ms step within,
// lastFrame being the end of the frames before the next pose, so a key never shows before
// its time. `keyDone(key)` follows each posed key. Either callback answering false stops the
// walk, which then answers false.
bool WalkFrameSteps(std::span<const VisualKey> keys, int fps,
                    const std::function<bool(size_t key, int64_t t, int64_t lastFrame)>& pose,
                    const std::function<bool(size_t key)>& keyDone);

// The frames before the first posed key's time, which show the model at rest.
int64_t FramesAtRest(std::span<const VisualKey> keys, int fps);

// The frames a rendering of `keys` at `fps` produces: up to the last frame of its steps,
// then two closing frames.
int64_t RenderedFrameCount(std::span<const VisualKey> keys, int fps);

}  // namespace kernel
