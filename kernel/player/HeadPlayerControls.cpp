// The on-screen player's controls: the voice settings in percent of the engine's ranges,
// the expression and level, the apply flags and the idle motion.
#include <algorithm>
#include <cstdio>

#include "kernel/player/HeadPlayer.h"
#include "kernel/player/PlayerWindow.h"
#include "platform/io/Paths.h"
#include "render/face/Show.h"

namespace kernel {

namespace {
// The idle timer ticks every 100 ms, so an expression or level change keeps it running for about
// 1.5 s and a stopped idle motion for about 2.5 s.
constexpr int kExpressionTicks = 15;  // ticks the idle timer runs after an expression change
constexpr int kIdleStopTicks = 25;    // ticks it runs on after the idle motion stopped
}  // namespace

// ---- voice settings in percent of the engine's ranges ----------------------------------------

namespace {
int32_t FromPercent(int percent, int32_t min, int32_t max) { return int32_t(int64_t(percent) * (max - min) / 100 + min); }
// The inverse of FromPercent, clamped to 0..100, and 0 when the range is empty or inverted: value
// 5 in -10..10 gives 15*100/20 = 75.
int ToPercent(int32_t value, int32_t min, int32_t max) {
    return max > min ? int(std::clamp<int64_t>(int64_t(value - min) * 100 / (max - min), 0, 100)) : 0;
}
// Builds an inline engine tag such as "\pit=120\"; the longest, a ten-digit value with a
// three-letter name, takes 16 bytes.
std::string Tag(const char* name, uint32_t value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "\\%s=%u\\", name, value);
    return buf;
}
}  // namespace

// The percent is kept even without an engine or in substitute mode, where nothing reaches the
// engine. While speaking, the value goes into the running text as a tag; otherwise it is set
// directly. A negative value becomes 0 in the tag because the tag is unsigned.
int CHeadPlayer::SetPitchPercent(int percent) {
    pitchPercent_ = std::clamp(percent, 0, 100);
    if (!tts_ || tts_->SubstituteMode()) return 1;
    int32_t min = 0, max = 0;
    tts_->PitchRange(min, max);
    const int32_t v = FromPercent(pitchPercent_, min, max);
    if (Speaking()) tts_->Inject(Tag("pit", uint32_t(std::max(v, 0))));
    else tts_->SetPitch(v);
    return 1;
}

int CHeadPlayer::SetSpeedPercent(int percent) {
    speedPercent_ = std::clamp(percent, 0, 100);
    if (!tts_ || tts_->SubstituteMode()) return 1;
    int32_t min = 0, max = 0;
    tts_->SpeedRange(min, max);
    const int32_t v = FromPercent(speedPercent_, min, max);
    if (Speaking()) tts_->Inject(Tag("spd", uint32_t(std::max(v, 0))));
    else tts_->SetSpeed(v);
    return 1;
}

int CHeadPlayer::SetVolumePercent(int percent) {
    volumePercent_ = std::clamp(percent, 0, 100);
    if (!tts_ || tts_->SubstituteMode()) return 1;
    // The percent scaled to 16 bits is copied into both halves: 50 gives 50*65535/100 = 32767, so
    // v = 0x7FFF7FFF.
    const uint32_t half = uint32_t(volumePercent_) * 65535u / 100u, v = half | half << 16;
    if (Speaking()) tts_->Inject(Tag("vol", v));
    else tts_->SetVolume(v);
    return 1;
}

// With an engine, the value is read back from it rather than taken from the stored percent, so it
// reflects what the engine actually holds.
int CHeadPlayer::GetPitchPercent() const {
    if (!tts_ || !tts_->HasEngine()) return pitchPercent_;
    int32_t min = 0, max = 0;
    tts_->PitchRange(min, max);
    return ToPercent(tts_->GetPitch(), min, max);
}

int CHeadPlayer::GetSpeedPercent() const {
    if (!tts_ || !tts_->HasEngine()) return speedPercent_;
    int32_t min = 0, max = 0;
    tts_->SpeedRange(min, max);
    return ToPercent(tts_->GetSpeed(), min, max);
}

// Rounding to nearest undoes the setter's truncation: 32767 gives (3276700 + 32767)/65535 = 50.
int CHeadPlayer::GetVolumePercent() const {
    if (!tts_ || !tts_->HasEngine()) return volumePercent_;
    return int(((tts_->GetVolume() & 0xFFFF) * 100u + 32767u) / 65535u);  // nearest: the setter truncates
}

std::array<uint8_t, 16> CHeadPlayer::GetVoiceMode() const {
    std::array<uint8_t, 16> id{};
    if (tts_)
        if (const platform::speech::SpeechMode* m = tts_->SelectedMode()) id = m->id;
    return id;
}

// ---- expression, apply flags, idle ---------------------------------------------------------------

int CHeadPlayer::GetExpressionCount() {
    // Without a loaded scene the count is 0.
    CShow* show = face_->Scene();
    return show ? show->ExpressionCount() : 0;
}

int CHeadPlayer::SetExpression(int index) {
    // An index outside the range is rejected, and so is every index when no scene is loaded.
    if (index < 0 || index >= GetExpressionCount()) return 0;
    // Only an actual change restarts the timer; PoseAndDraw fades expressions while the timer
    // runs.
    if (index != expressionIndex_) {
        expressionIndex_ = index;
        StartIdleTimer(kExpressionTicks);
    }
    return 1;
}

int CHeadPlayer::SetExpressionByName(const char* name) {
    CShow* show = face_->Scene();
    if (!show || !name) return 0;
    for (int i = 0; i < show->ExpressionCount(); ++i)
        if (platform::io::EqualsNoCase(show->ExpressionName(i), name)) return SetExpression(i);
    return 0;
}

int CHeadPlayer::SetLevel(int percent) {
    // Out-of-range levels are rejected, not clamped as the voice percents are.
    if (percent < 0 || percent > 100) return 0;
    if (percent != expressionLevel_) {
        expressionLevel_ = percent;
        StartIdleTimer(kExpressionTicks);
    }
    return 1;
}

int CHeadPlayer::SetApplyFlags(unsigned flags) {
    // The tag switches are built into the text being spoken: a change ends it.
    if (((flags ^ applyFlags_) & 7u) && playing_) StopPlaying(true);
    applyFlags_ = flags;
    return 1;
}

int CHeadPlayer::SetIdleMode(int mode) {
    // A negative mode stops the motion and the timer at once; idleMode_ keeps its value.
    if (mode < 0) {
        idleMotion_ = false;
        idleTicks_ = 0;
        timerOn_ = false;
        if (window_) window_->SetIdleTimer(false);
        return 1;
    }
    if (mode == 0) {
        // The motion stops, but the timer runs on for at least 25 more ticks so the face can
        // settle.
        if (idleMotion_ && timerOn_) idleTicks_ = std::max(idleTicks_, kIdleStopTicks);
        idleMotion_ = false;
        idleMode_ = 0;
        return 1;
    }
    // A mode above 1000 selects mode-1000 with idle posing disabled: 1002 selects set 2, which
    // PoseAndDraw then leaves unused.
    idleMode_ = mode > 1000 ? mode - 1000 : mode;
    idleEnabled_ = mode <= 1000;
    CShow* show = face_->Scene();
    // Motion starts only once, and only with a window, scene levels and a set index below 3; other
    // modes are stored without starting anything.
    if (!idleMotion_ && window_ && show && show->Levels() && idleMode_ < int(idle::kIdleSets.size())) {
        pose_.StartIdle(idle::kIdleSets[size_t(idleMode_)], Rng());
        idleMotion_ = true;
        StartIdleTimer(0);
    }
    return 1;
}

void CHeadPlayer::BeginIdleSuppress() { ++idleSuppress_; }
// An End without a matching Begin is ignored, so the count never goes below 0.
void CHeadPlayer::EndIdleSuppress() {
    if (idleSuppress_ > 0) --idleSuppress_;
}

void CHeadPlayer::StartIdleTimer(int ticks) {
    // Taking the max means a shorter request never cuts a longer countdown. Without a window only
    // the count is kept.
    idleTicks_ = std::max(idleTicks_, ticks);
    if (!window_) return;
    timerOn_ = true;
    window_->SetIdleTimer(true);
}

// Reports MMX only on x86 builds; everywhere else the answer is 0.
int CHeadPlayer::HasMmx() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("mmx") ? 1 : 0;
#else
    return 0;
#endif
}

}  // namespace kernel
