#pragma once
// The blinks of a rendering: a phase that counts down through the eyelid closures of one
// blink, and a delay before the next one may start.
#include "kernel/player/PlayerRandom.h"

namespace kernel {

class BlinkState {
public:
    void Reset() { phase_ = delay_ = 0; }
    // Advances one pose. `speaking` is true while the pose's key lies before the end of the
    // voice, `roomLeft` while a whole blink still fits before the last key. Returns the
    // eyelid closure (0 open .. 255 shut) the pose shows.
    int Step(int fps, bool speaking, bool roomLeft, PlayerRandom& rng);
    int Phase() const { return phase_; }
    // The eyelid closure of the present phase.
    int Closure() const;

private:
    int phase_ = 0, delay_ = 0;
};

}  // namespace kernel
