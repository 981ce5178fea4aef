#include "kernel/job/BlinkState.h"

#include <cstddef>

#include "kernel/player/IdleTables.h"

namespace kernel {

int BlinkState::Step(int fps, bool speaking, bool roomLeft, PlayerRandom& rng) {
    // At 30 fps and above a blink runs through four closures; below, one shut pose.
    if (phase_ > 0) {
        phase_ = fps >= 30 ? phase_ - 1 : 0;
        delay_ = rng.Random(0, 20, 1000) + 5;
    } else if (speaking) {
        if (delay_ > 0) --delay_;
        if (delay_ == 0 && roomLeft && rng.Random(0, 1000, 1000) % 15 == 0) phase_ = fps >= 30 ? 4 : 3;
    }
    return idle::kBlinkClosure[size_t(phase_)];
}

int BlinkState::Closure() const { return idle::kBlinkClosure[size_t(phase_)]; }

}  // namespace kernel
