/*
 * Both the per-pose Step and the timed StepAt start blinks through Starts. Starts counts the delay
 * down only while speaking, and starts a blink only when the delay is zero, a blink still fits and
 * the drawn value is divisible by 15.
 */
#include "kernel/job/BlinkState.h"

#include <cstddef>

#include "kernel/player/IdleTables.h"

namespace kernel {

int BlinkState::Step(int fps, bool speaking, bool roomLeft, PlayerRandom& rng) {
    // At 30 fps and above a blink runs through four closures; below, one shut pose.
    if (phase_ > 0) {
        // At 30 fps and above, phase 4 counts down through 3, 2, 1 and 0; below 30 fps the next
        // step returns straight to 0. Each step of a blink redraws the delay.
        phase_ = fps >= 30 ? phase_ - 1 : 0;
        delay_ = rng.Random(0, 20, 1000) + 5;
    } else if (Starts(speaking, roomLeft, rng)) {
        phase_ = fps >= 30 ? 4 : 3;
    }
    return idle::kBlinkClosure[size_t(phase_)];
}

bool BlinkState::Starts(bool speaking, bool roomLeft, PlayerRandom& rng) {
    if (!speaking) return false;
    if (delay_ > 0) --delay_;
    return delay_ == 0 && roomLeft && rng.Random(0, 1000, 1000) % 15 == 0;
}

int BlinkState::StepAt(int64_t ms, bool speaking, bool roomLeft, PlayerRandom& rng) {
    if (start_ >= 0) {
        if (ms - start_ < kBlinkMs) return ClosureAt(ms);
        start_ = -1;
        delay_ = rng.Random(0, 20, 1000) + 5;
    }
    if (Starts(speaking, roomLeft, rng)) start_ = ms;
    return ClosureAt(ms);
}

int BlinkState::ClosureAt(int64_t ms) const { return start_ < 0 ? 0 : TimedClosure(ms - start_); }

int BlinkState::TimedClosure(int64_t ms) {
    if (ms <= 0 || ms >= kBlinkMs) return 0;
    const auto ease = [](double x) { return x * x * (3 - 2 * x); };
    double shut;
    // Worked: at 60 ms x is 0.5 and the lid is at 128; from 120 to 160 ms it is at 256; at 235 ms
    // it is back at 128.
    if (ms < kCloseMs) shut = ease(double(ms) / kCloseMs);
    else if (ms <= kCloseMs + kShutMs) shut = 1;
    else shut = 1 - ease(double(ms - kCloseMs - kShutMs) / kOpenMs);
    return int(256 * shut + 0.5);
}

int BlinkState::Closure() const { return idle::kBlinkClosure[size_t(phase_)]; }

}  // namespace kernel
