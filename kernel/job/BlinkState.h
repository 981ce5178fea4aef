#pragma once
// The blinks of a rendering: a phase that counts down through the eyelid closures of one
// blink, and a delay before the next one may start. The frame renderer times its blinks in
// milliseconds instead, so that every frame of a blink shows the lid where it is by then.
#include <cstdint>

#include "kernel/player/PlayerRandom.h"

namespace kernel {

class BlinkState {
public:
    // Eyes open, and the first pose after a reset starts no blink: a run's first picture
    // shows the eyes as the photo has them.
    void Reset() { phase_ = 0, delay_ = kFirstDelay, start_ = -1; }
    // Advances one pose. `speaking` is true while the pose's key lies before the end of the
    // voice, `roomLeft` while a whole blink still fits before the last key. Returns the
    // eyelid closure (0 open .. 255 shut) the pose shows.
    int Step(int fps, bool speaking, bool roomLeft, PlayerRandom& rng);
    int Phase() const { return phase_; }
    // The eyelid closure of the present phase.
    int Closure() const;

    // Timed blinks: a pose whose first frame shows time `ms` may start a blink there (the
    // same chances and pauses as Step, counted in poses); every frame then asks ClosureAt
    // with its own time. Returns the closure at `ms`.
    int StepAt(int64_t ms, bool speaking, bool roomLeft, PlayerRandom& rng);
    int ClosureAt(int64_t ms) const;
    // The lid comes down in kCloseMs, stays shut for kShutMs and goes back up in kOpenMs,
    // easing in and out as a person's does.
    static constexpr int kCloseMs = 120, kShutMs = 40, kOpenMs = 150;
    static constexpr int kBlinkMs = kCloseMs + kShutMs + kOpenMs;
    // The closure `ms` after a blink began (0 outside it, 256 shut).
    static int TimedClosure(int64_t ms);

private:
    static constexpr int kFirstDelay = 2;  // counted down once before the first draw
    int phase_ = 0, delay_ = kFirstDelay;
    int64_t start_ = -1;  // when the timed blink under way began, -1: none
    bool Starts(bool speaking, bool roomLeft, PlayerRandom& rng);
};

}  // namespace kernel
