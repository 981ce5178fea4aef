#pragma once
// The steps that pose the face for one picture, shared by the frame renderer and the
// on-screen player: the eased mouth, the expression, the idle channels, the eye targets,
// the eyelids and the downward glance. The callers differ in how the expression changes,
// which idle set runs, how strongly the tension shows and how the blink advances.
#include <array>
#include <cstdint>
#include <functional>

#include "kernel/player/IdleTables.h"
#include "kernel/player/PlayerRandom.h"

class CShow;

namespace kernel {

class BlinkState;

class CFacePose {
public:
    struct Style {
        float tensionWeight = 0.68f;   // x weight of the "u" target
        bool fadeExpression = true;    // fade with the scene's levels, else add at once
        const idle::IdleSet* idle = nullptr;  // none: every idle channel fades out...
        bool idleAtOnce = false;       // ...or, with this, is back at rest in the next step
        bool eyesTwice = true;         // the eye targets before and after the blink
        bool glance = true;            // false: the eyes look ahead (the random draws are made all the same)
    };

    // The mouth at rest (neutral width, closed, no tension), no glance under way.
    void Reset();
    // A run starts over at rest: the pose and the blinks reset, the scene's levels back at 0,
    // and the random choices drawn from `seed`, so that the same run comes out the same.
    void Restart(CShow& show, BlinkState& blink, PlayerRandom& rng, uint64_t seed);
    // The idle motion starts: each channel of the set gets a first countdown, holds clear.
    void StartIdle(const idle::IdleSet& set, PlayerRandom& rng);
    // The mouth moves one easing step toward the targets.
    void EaseMouth(int width, int height, int tension);
    // The mouth takes the values at once; the next easing starts afresh from them.
    void SetMouth(int width, int height, int tension);
    // The mouth of a script or visual key that carries one: a close-mouth key gives the
    // neutral mouth, a key without its tension flag the default tension. Eased one step, or
    // taken at once. Keys without a mouth leave it as it is.
    template <class Key>
    void TakeKeyMouth(const Key& k, bool ease) {
        if (!k.mouthPresent) return;
        int w = k.mouthWidth, h = k.mouthHeight, te = k.tensionFlag ? k.mouthTension : kDefaultTension;
        if (k.closeMouth) w = 128, h = 0, te = 0;
        if (ease) EaseMouth(w, h, te);
        else SetMouth(w, h, te);
    }
    static constexpr int kDefaultTension = 20;
    int Width() const { return width_.value; }
    int Height() const { return height_.value; }
    int Tension() const { return tension_.value; }

    // Builds the pose in the scene (morphs cleared first). blink is asked for the eyelid
    // closure between the two eye steps.
    void Build(CShow& show, PlayerRandom& rng, int expression, int levelPercent, const Style& style,
               const std::function<int()>& blink);

private:
    struct Eased {
        int value = 0, step = 64, direction = 0;
        void Toward(int target);
    };
    struct IdleChannelState {
        int countdown = 0, hold = 0, weight = 0;
    };

    static constexpr int kNeutralWidth = 128;
    Eased height_, width_{kNeutralWidth}, tension_;
    int lastExpression_ = 0, lastLevelPercent_ = -1;
    std::array<IdleChannelState, 8> idle_{};
    // Frames until the next glance decision (a positive count looks down); it starts one
    // frame before the first decision so that a run's first picture looks ahead.
    int eyeDownTimer_ = -1;
};

}  // namespace kernel
