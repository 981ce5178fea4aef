#pragma once
// The blinks of a rendering: a phase that counts down through the eyelid closures of one
// blink, and a delay before the next one may start.
#include "kernel/player/PlayerRandom.h"

namespace kernel {

class BlinkState {
public:
    // Eyes open, and the first pose after a reset starts no blink: a run's first picture
    // shows the eyes as the photo has them.
    void Reset() { phase_ = 0, delay_ = kFirstDelay; }
    // Advances one pose. `speaking` is true while the pose's key lies before the end of the
    // voice, `roomLeft` while a whole blink still fits before the last key. Returns the
    // eyelid closure (0 open .. 255 shut) the pose shows.
    int Step(int fps, bool speaking, bool roomLeft, PlayerRandom& rng);
    int Phase() const { return phase_; }
    // The eyelid closure of the present phase.
    int Closure() const;

private:
    static constexpr int kFirstDelay = 2;  // counted down once before the first draw
    int phase_ = 0, delay_ = kFirstDelay;
};

}  // namespace kernel
