// The on-screen operations of the player: the window, loading models and scripts for it,
// playing (voice scripts through the wave player, text through the speech engine).
#include <algorithm>
#include <sys/stat.h>

#include "kernel/player/HeadPlayer.h"
#include "kernel/player/ModelPath.h"
#include "kernel/player/PlayerWindow.h"
#include "kernel/player/WavePlayer.h"
#include "platform/diag/Diagnostics.h"
#include "render/face/Show.h"
#include "render/scn/DefaultSceneBytes.h"

namespace kernel {

namespace {
// Only regular files pass; missing paths and directories fail.
bool IsFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace

// ---- window ------------------------------------------------------------------------------

int CHeadPlayer::SetWindow(std::unique_ptr<PlayerWindow> window) {
    if (!window) return 0;
    // Playback stops without pumping before the window changes.
    StopPlaying(false);
    // The old window's timer is stopped before the window is replaced.
    if (window_) window_->SetIdleTimer(false);
    window_ = std::move(window);
    int w = 0, h = 0;
    window_->ClientSize(w, h);
    PlayerWindow* target = window_.get();
    // The context size is at least 1x1. The presenter reads paintDc_ when it runs, so the dc that
    // Paint passes in reaches Present.
    const bool made = face_->AttachWindow(window_->Handle(), std::max(w, 1), std::max(h, 1),
                                          [this, target](const RKContext& frame) { target->Present(frame, paintDc_); });
    // On failure the new window stays, but contextReady_ is unchanged, so deferred loads keep
    // waiting.
    if (!made) {
        status_ = kPlayerNoContext;
        return 0;
    }
    contextReady_ = true;
    if (tts_) {
        // Wave notices and speech played aloud follow the new window.
        if (CWavePlayer* wave = tts_->WavePlayer()) wave->SetNotifyWindow(window_->WaveNotify());
        tts_->SetAloud(TempFolder(), audio_);
    }
    if (timerOn_) window_->SetIdleTimer(true);
    // Loads that were deferred for lack of a context run now.
    if (modelState_ == 1) ReloadModel();
    if (scriptState_ == 1) ReloadScript();
    return 1;
}

int CHeadPlayer::Resize(int width, int height) {
    if (!window_ || width < 1 || height < 1) return 0;
    PlayerWindow* target = window_.get();
    if (!face_->AttachWindow(window_->Handle(), width, height,
                             [this, target](const RKContext& frame) { target->Present(frame, paintDc_); })) {
        status_ = kPlayerNoContext;
        return 0;
    }
    if (timerOn_) {
        window_->SetIdleTimer(false);
        window_->SetIdleTimer(true);
    }
    return 1;
}

int CHeadPlayer::Paint(void* dc) {
    if (!face_->Scene()) return 0;
    PoseAndDraw(tensionWeight_, dc);
    return 1;
}

// ---- model and script ----------------------------------------------------------------------

int CHeadPlayer::LoadModel(const char* path) {
    if (!path) return 0;
    modelPath_ = path;
    // Without a context only the path is recorded; SetWindow loads it later.
    if (!contextReady_) {
        modelState_ = 1;
        return 1;
    }
    // Playback and the idle timer are stopped for the load. The timer restarts only if it was
    // running and the load succeeded.
    StopPlaying(true);
    const bool timer = timerOn_;
    if (window_) window_->SetIdleTimer(false);
    timerOn_ = false;
    if (!LoadModel(path, render::DefaultSceneBytes())) return 0;
    pose_.Reset();
    blink_.Reset();
    idleMotion_ = false;
    if (timer) StartIdleTimer(0);
    // Re-encodes the idle state for SetIdleMode: set 2 with idle posing disabled is passed as
    // 1002, so the motion restarts on the new pose.
    SetIdleMode(idleMode_ > 0 ? (idleEnabled_ ? idleMode_ : idleMode_ + 1000) : 0);
    // The model's voice.
    if (tts_ && !tts_->SubstituteMode()) {
        // Status 3 is set only when the model's voice mode cannot be selected; the engine state is
        // cleared in every case.
        if (!tts_->SetupForJob(header_) && tts_->State() == kTtsNotSelectable) {
            tts_->ClearState();
            status_ = kPlayerNoVoiceMode;
        }
        tts_->ClearState();
    }
    return 1;
}

int CHeadPlayer::ReloadModel() {
    // The path is copied because LoadModel assigns modelPath_ from the pointer it receives.
    if (modelState_ == 1 && !modelPath_.empty()) LoadModel(std::string(modelPath_).c_str());
    // Returns 0 for a status of 6 or 7, even one left from an earlier call.
    return status_ == kPlayerBadModel || status_ == kPlayerBadScript ? 0 : 1;
}

int CHeadPlayer::ReloadScript() {
    if (scriptState_ == 1 && !scriptPath_.empty()) LoadScriptNow(scriptPath_);
    return status_ == kPlayerBadModel || status_ == kPlayerBadScript ? 0 : 1;
}

int CHeadPlayer::LoadScript(const char* path, int pump) {
    if (!path) return 0;
    // Playback stops even when the load is deferred.
    StopPlaying(pump != 0);
    scriptPath_ = path;
    if (!contextReady_) {
        scriptState_ = 1;
        return 1;
    }
    return LoadScriptNow(scriptPath_);
}

int CHeadPlayer::LoadScriptNow(const std::string& path) {
    // Reset first, so a failed read leaves no script marked as loaded.
    scriptState_ = 0;
    const std::optional<std::string> normal = NormaliseModelPath(path);
    bool read = false;
    if (normal) {
        // Only the first candidate that exists is read; if that read fails, later candidates are
        // not tried.
        for (const std::string& candidate : ScriptPathCandidates(*normal)) {
            if (!IsFile(candidate)) continue;
            read = ScriptTimeline().Read(candidate);
            break;
        }
    }
    if (!read) {
        status_ = kPlayerBadScript;
        return 0;
    }
    scriptState_ = 2;
    SendEvent(kEventScriptLoaded, 0);
    return 1;
}

// ---- playing ---------------------------------------------------------------------------------

bool CHeadPlayer::Speaking() const { return playing_.load(); }

void CHeadPlayer::StopPlaying(bool pump) {
    if (!tts_) return;
    // The wave player is closed only while a voice script plays.
    if (CWavePlayer* wave = tts_->WavePlayer(); wave && playingWave_) wave->Close(pump ? 1 : 0);
    tts_->Stop();
    playingWave_ = paused_ = false;
    playing_ = false;
}

// Speech needs an engine: the model's voice, else the substitute speaker.
static bool ReadySpeech(CTtsEngine& tts, const tjm::TjmHeader& header) {
    // Once the substitute takes over it stays selected, and later calls skip the model's voice.
    if (!tts.SubstituteMode() && tts.HasEngine()) return true;
    if (!tts.SubstituteMode()) {
        if (tts.SetupForJob(header)) return true;
        platform::diag::Print("TTS: " + tts.Error() + "; the letter speaker takes over\n");
        tts.ClearState();
        tts.SetSubstituteMode(true);
    }
    if (!tts.Substitute()) tts.SelectEngine(header.voiceMode);
    return tts.Substitute() != nullptr;
}

int CHeadPlayer::Play(int start) {
    if (!tts_) return 0;
    // Resuming continues from the paused point and returns the current position.
    if (paused_) {
        paused_ = false;
        if (playingWave_) {
            if (CWavePlayer* wave = tts_->WavePlayer()) wave->Resume();
        } else {
            tts_->Resume();
        }
        return position_.load();
    }
    if (scriptState_ != 2) return 0;
    StopPlaying(true);
    CScriptTimeline& tl = ScriptTimeline();
    CWavePlayer* wave = tts_->WavePlayer();
    const int codec = tl.Voice().codec;
    position_ = 0;
    // Voice scripts with keys and codec 1 or 2 play through the wave player; everything else is
    // spoken as text. keyCount_ is a member because the wave player is given its address.
    if (tl.HasKeys() && !tl.Keys().empty() && (codec == 1 || codec == 2) && wave) {
        keyCount_ = int(tl.Keys().size());
        if (!wave->Open(&tl.VoiceParam(), tl.VoiceData().data(), &keyCount_, tl.Keys().data(), codec)) return 0;
        playingWave_ = true;
        if (start > 0) wave->Seek(start);
        wave->Start();
        return position_.load();
    }
    if (!ReadySpeech(*tts_, header_)) return 0;
    // The whole script text is turned into tagged text, starting at 0.
    if (!tl.BuildTtsText(*tts_, header_, int32_t(tl.Text().size()), 0, applyFlags_)) return 0;
    return tts_->Speak(tl.TaggedText()) ? position_.load() : 0;
}

int CHeadPlayer::Pause() {
    // Pause works only while playing and not already paused.
    if (!tts_ || !playing_ || paused_) return 0;
    paused_ = true;
    if (playingWave_) {
        if (CWavePlayer* wave = tts_->WavePlayer()) wave->Pause();
    } else {
        tts_->Pause();
    }
    return 1;
}

int CHeadPlayer::Stop() {
    StopPlaying(true);
    return 1;
}

int CHeadPlayer::SetPosition(int position) {
    position_ = position;
    // A voice script goes on from the first key of that word.
    if (playingWave_ && tts_ && tts_->WavePlayer()) {
        // Seeks to the first key whose aux reaches the position; if none does, only position_
        // changes.
        for (const TPSKEY& k : ScriptTimeline().Keys()) {
            if (k.aux >= position) {
                tts_->WavePlayer()->Seek(k.time);
                break;
            }
        }
    }
    return 1;
}

int CHeadPlayer::SpeakText(const char* text) {
    if (!tts_ || !text) return 0;
    StopPlaying(true);
    if (!ReadySpeech(*tts_, header_)) return 0;
    CScriptTimeline& typed = TypedTimeline();
    // Typed text goes into its own timeline, so the loaded script is kept.
    typed.ParseTaggedText(*tts_, header_, text, std::char_traits<char>::length(text));
    if (!typed.BuildTtsText(*tts_, header_, int32_t(typed.Text().size()), 0, applyFlags_)) return 0;
    position_ = 0;
    // Returns Speak's result, not the position as Play does.
    return tts_->Speak(typed.TaggedText());
}

int CHeadPlayer::SeekWave(int ms) {
    CWavePlayer* wave = WavePlayer();
    // Negative times are rejected.
    if (!wave || ms < 0) return 0;
    wave->Seek(ms);
    return 1;
}

}  // namespace kernel
