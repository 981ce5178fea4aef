// Live posing of the on-screen player: the notices of the wave player and the speech
// engine, and the ticks of the idle timer, pose the face and draw it into the window. The
// notices may come from other threads; the posing always runs on the window's thread.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "kernel/player/HeadPlayer.h"
#include "kernel/player/PlayerWindow.h"
#include "render/face/Show.h"
#include "scriptfile/ScriptRecords.h"

namespace kernel {

namespace {
constexpr float kKeyTensionWeight = 0.35f;     // script keys played live
constexpr float kEngineTensionWeight = 0.68f;  // mouths of the speech engine
}  // namespace

bool CHeadPlayer::Marshal(std::function<void()> f) {
    if (!window_ || window_->OnWindowThread()) {
        f();
        return true;
    }
    window_->Post(std::move(f));
    return false;
}

void CHeadPlayer::PoseAndDraw(float tensionWeight, void* dc) {
    CShow* show = face_->Scene();
    if (!show) return;
    CFacePose::Style style;
    style.tensionWeight = tensionWeight;
    style.fadeExpression = timerOn_;
    const bool idle = idleMotion_ && idleEnabled_ && idleSuppress_ == 0 && !Speaking() &&
                      idleMode_ > 0 && idleMode_ < int(idle::kIdleSets.size());
    style.idle = idle ? &idle::kIdleSets[size_t(idleMode_)] : nullptr;
    style.eyesTwice = false;
    pose_.Build(*show, Rng(), expressionIndex_, expressionLevel_, style, [this] { return blink_.Closure(); });
    show->ApplyMorphs();
    paintDc_ = dc;
    show->DrawScene(dc);
    paintDc_ = nullptr;
    show->RestoreMeshes();
}

void CHeadPlayer::OnIdleTick() {
    if (!timerOn_) return;
    blink_.Step(30, true, true, Rng());
    PoseAndDraw(tensionWeight_, nullptr);
    if (idleTicks_ > 0) --idleTicks_;
    if (!idleMotion_ && idleTicks_ == 0) {
        timerOn_ = false;
        if (window_) window_->SetIdleTimer(false);
    }
}

int CHeadPlayer::ApplyKey(const TPSKEY& key) {
    PoseKey(key, false);
    return 1;
}

int CHeadPlayer::PoseStill(const TPSKEY* key, uint64_t seed) {
    CShow* show = face_->Scene();
    if (!show) return 0;
    pose_.Restart(*show, blink_, random_, seed);
    // A clock that stands still: the levels stay where the pose sets them at once.
    CShow::TickSource ticks = show->GetTickSource();
    show->SetTickSource([] { return uint32_t(0); });
    const bool timer = timerOn_;
    timerOn_ = false;  // (a running idle timer fades expressions in)
    if (key) PoseKey(*key, false);
    else PoseAndDraw(tensionWeight_, nullptr);
    timerOn_ = timer;
    show->SetTickSource(std::move(ticks));
    return 1;
}

void CHeadPlayer::PoseKey(const TPSKEY& key, bool ease) {
    pose_.TakeKeyMouth(key, ease);
    if (applyFlags_ & 8u) expressionIndex_ = key.expression;
    if (applyFlags_ & 16u) expressionLevel_ = int(std::clamp<int64_t>(int64_t(key.expressionLevel) * 100 / 256, 0, 100));
    tensionWeight_ = kKeyTensionWeight;
    PoseAndDraw(tensionWeight_, nullptr);
}

// ---- notices ---------------------------------------------------------------------------------

int CHeadPlayer::AudioStart() {
    Marshal([this] {
        playing_ = true;
        SendEvent(kEventStart, 0);
    });
    return 0;
}

int CHeadPlayer::AudioStop() {
    Marshal([this] {
        if (!paused_) playing_ = false;
        SendEvent(kEventStop, 0);
    });
    return 0;
}

int CHeadPlayer::WordPosition(uint32_t, uint32_t position) {
    const int p = int(std::min<uint32_t>(position, INT32_MAX));
    Marshal([this, p] {
        position_ = p;
        SendEvent(kEventPosition, p);
    });
    return 0;
}

int CHeadPlayer::TextDataDone() {
    Marshal([this] {
        playingWave_ = false;
        SendEvent(kEventEndOfText, 0);
    });
    return 0;
}

int CHeadPlayer::RecVisual(const void* key) {
    if (!key) return 0;
    TPSKEY k;
    std::memcpy(&k, key, sizeof k);
    Marshal([this, k] { PoseKey(k, true); });
    return 0;
}

int CHeadPlayer::Visual(uint32_t, int, int, uint32_t, const uint8_t* mouth) {
    std::array<uint8_t, 8> m{};
    const bool has = mouth != nullptr;
    if (has) std::memcpy(m.data(), mouth, m.size());
    Marshal([this, m, has] {
        if (has) {
            // The letter speaker's mouths are already whole shapes.
            if (tts_ && tts_->SubstituteMode()) pose_.SetMouth(m[1], m[0], m[7]);
            else pose_.EaseMouth(m[1], m[0], m[7]);
        }
        tensionWeight_ = kEngineTensionWeight;
        PoseAndDraw(tensionWeight_, nullptr);
    });
    return 0;
}

}  // namespace kernel
