/*
 * Poses the face scene for one picture from state kept between calls: the three eased mouth
 * values, the last expression and its level, a countdown, hold and weight for each idle channel,
 * and a glance timer. Reset and Restart put that state back at rest, StartIdle gives the idle
 * channels their first countdowns, and EaseMouth or SetMouth move the mouth. Build then clears the
 * scene's morphs and adds the mouth, expression, idle, eye, eyelid and glance steps in that order,
 * taking its random numbers from rng, so the same seed and the same calls give the same pictures.
 */
#include "kernel/player/FacePose.h"

#include <string>

#include "kernel/job/BlinkState.h"
#include "render/face/Show.h"

namespace kernel {

void CFacePose::Eased::Toward(int target) {
    // The value, step and direction are all kept between calls, so each call moves one step from
    // where the last one stopped.
    value = CShow::EaseLevel(target, value, &step, &direction, 64, 0.5f);
}

void CFacePose::Reset() {
    // Width rests at 128, not 0, because Build measures the width morph from 128: a width of 128
    // adds an "i" target of 0.
    height_ = tension_ = Eased{};
    width_ = Eased{kNeutralWidth};
    // No percent equals -1, so the first Build after a reset always records its level.
    lastExpression_ = 0, lastLevelPercent_ = -1;
    idle_.fill(IdleChannelState{});
    eyeDownTimer_ = -1;
}

void CFacePose::Restart(CShow& show, BlinkState& blink, PlayerRandom& rng, uint64_t seed) {
    Reset();
    blink.Reset();
    rng.Seed(seed);
    show.ResetLevels();
}

void CFacePose::StartIdle(const idle::IdleSet& set, PlayerRandom& rng) {
    for (size_t c = 0; c < idle_.size(); ++c) {
        idle_[c].countdown = rng.Random(set[c].minCountdown, set[c].maxWeight, 10);
        idle_[c].hold = 0;
    }
}

void CFacePose::EaseMouth(int width, int height, int tension) {
    height_.Toward(height);
    width_.Toward(width);
    tension_.Toward(tension);
}

void CFacePose::SetMouth(int width, int height, int tension) {
    height_ = Eased{height}, width_ = Eased{width}, tension_ = Eased{tension};
}

void CFacePose::Build(CShow& show, PlayerRandom& rng, int index, int percent, const Style& style,
                      const std::function<int()>& blink) {
    show.ClearMorphs();
    // The values are read once, so every mouth target below uses the same snapshot.
    const int h = height_.value, w = width_.value, te = tension_.value;
    show.AddFaceMorph("a", h, 1.0f, 1.88f, 0);
    show.AddFaceMorph("i", w - 128, 1.2f, 0, 0);
    show.AddFaceMorph("u", te, style.tensionWeight, 0, 0);
    // Width is split around 128: for 160 "i" gets 32 twice, the second time with 2.64 in the
    // fourth argument; for 100 it gets -28 only once.
    if (w > 128) show.AddFaceMorph("i", w - 128, 0, 2.64f, 0);

    const int count = show.ExpressionCount();
    auto name = [&](int i) -> const char* { return i >= 0 && i < count ? show.ExpressionName(i) : nullptr; };
    // Integer scaling to 0..255, for example 50 percent gives 12750 / 100 = 127.
    const int level = percent * 255 / 100;
    if (style.fadeExpression) {
        // Index 0 means no expression. When the index changes, the old expression fades out and
        // the new one fades in; with the same index, only a changed percent sets it again.
        if (index != lastExpression_) {
            if (lastExpression_ != 0 && name(lastExpression_)) show.SetMorphLevel(name(lastExpression_), 0, 16, 0.66f);
            if (index != 0 && name(index)) show.SetMorphLevel(name(index), level, 16, 0.66f);
            lastExpression_ = index, lastLevelPercent_ = percent;
        } else if (percent != lastLevelPercent_) {
            if (index != 0 && name(index)) show.SetMorphLevel(name(index), level, 16, 0.66f);
            lastLevelPercent_ = percent;
        }
    } else {
        // Without fading, the expression is added on every call, because ClearMorphs removed it
        // above.
        if (index != 0 && name(index)) show.AddFaceMorph(name(index), level, 1, 1, 1);
    }

    for (size_t c = 0; c < idle_.size(); ++c) {
        const idle::IdleRow row = style.idle ? (*style.idle)[c] : idle::IdleRow{0, 0, 0, 0};
        IdleChannelState& st = idle_[c];
        if (row.maxWeight == 0) {
            // (also a channel whose hold ran out and is fading)
            if (style.idleAtOnce) show.SetRegionLevel(int(c), 0, 255, 0.66f), st.weight = 0;
            else if (st.weight) show.SetRegionLevel(int(c), 0, 2, 0.66f), st.weight = 0;
            continue;
        }
        // A channel's weight fades when its hold runs out, but its countdown keeps running.
        if (st.hold > 0 && --st.hold == 0 && st.weight) show.SetRegionLevel(int(c), 0, 2, 0.66f), st.weight = 0;
        if (st.countdown > 0) --st.countdown;
        // A countdown of 0, which is also where a channel starts if StartIdle was not called,
        // draws a new countdown, weight and hold at once.
        if (st.countdown == 0) {
            st.countdown = rng.Random(row.minCountdown, row.maxCountdown, 10);
            st.weight = rng.Random(0, row.maxWeight, 1);
            st.hold = row.hold;
            show.SetRegionLevel(int(c), st.weight, 2, 0.66f);
        }
    }
    show.UpdateLevels(true);

    const std::string expr = name(index) ? name(index) : "";
    auto eyes = [&] {
        if (expr.empty()) return;
        show.AddLeftEyeMorph(("leye_" + expr).c_str(), level);
        show.AddRightEyeMorph(("reye_" + expr).c_str(), level);
    };
    eyes();
    const int eyelids = blink();
    // The timer counts a positive value down and a negative value up. At 0 it draws Random(0, 14,
    // 5000) less 10, so a draw under 10 gives a wait and a draw over 10 gives frames of
    // down-glance.
    if (eyeDownTimer_ > 0) --eyeDownTimer_;
    else if (eyeDownTimer_ < 0) ++eyeDownTimer_;
    else eyeDownTimer_ = rng.Random(0, 14, 5000) - 10;
    if (style.eyesTwice) eyes();
    show.CloseEyelids(eyelids);
    // Drawn on every call, whatever the timer shows; the right eye gets twice this weight.
    const int glance = rng.Random(18, 22, 57);
    if (eyeDownTimer_ > 0) {
        const int r = rng.Random(0, 4, 1);
        if ((r == 2 || r == 3) && style.glance) {
            show.AddLeftEyeMorph("leye_down", glance);
            show.AddRightEyeMorph("reye_down", 2 * glance);
        }
    }
}

}  // namespace kernel
