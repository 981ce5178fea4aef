#pragma once
// The talking-head player core shared by the render job: the model header and status, the
// private temporary folder, the script timelines, the random generator and the face scene
// (behind the FaceScene seam).
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "kernel/job/BlinkState.h"
#include "kernel/model/TjmModel.h"
#include "kernel/player/FacePose.h"
#include "kernel/player/FaceScene.h"
#include "kernel/player/PlayerBase.h"
#include "kernel/player/PlayerRandom.h"
#include "kernel/speech/TtsEngine.h"
#include "kernel/timeline/ScriptTimeline.h"

namespace platform::audio {
class AudioBackend;
}

namespace kernel {

class PlayerWindow;

// Player status codes (the status field).
enum PlayerStatus : int {
    kPlayerOk = 0,
    kPlayerNoContext = 1,
    kPlayerNoSpeech = 2,
    kPlayerNoVoiceMode = 3,
    kPlayerSceneFailed = 5,
    kPlayerBadModel = 6,
    kPlayerBadScript = 7,
    kPlayerTextureFailed = 8,
    kPlayerNoFaceMesh = 9,
    kPlayerNoMemory = 11,
};

// Events of OnPlayerEvent.
enum PlayerEvent : int { kEventPosition = 0, kEventStart = 1, kEventStop = 2, kEventScriptLoaded = 3, kEventEndOfText = 4 };

// Creates `<process temp>/<name>` (see platform::io::ProcessTempPath) with mode 0700;
// when that name exists (or cannot be made) a fresh `<name>-XXXXXX` is made instead: an
// existing folder is never reused. Empty on failure.
std::string MakePrivateFolder(const std::string& name);

class CHeadPlayer : public CPlayerBase {
public:
    explicit CHeadPlayer(std::unique_ptr<FaceScene> face);
    ~CHeadPlayer() override;
    CHeadPlayer(const CHeadPlayer&) = delete;
    CHeadPlayer& operator=(const CHeadPlayer&) = delete;

    virtual int SweepTempFolders() { return 1; }
    // Makes the private temporary folder and hands it to the face scene; 1 done.
    virtual int CreateTempFolder();
    virtual int OnPlayerEvent(int /*event*/, int /*value*/) { return 1; }
    virtual void OnMeshesLoaded() {}
    virtual void OnFaceTextureLoaded() {}
    virtual int TexelOffsetMode() { return 0; }

    // Reads a model file and loads it into the face scene over the built-in scene data.
    // 1 loaded; 0 with the status set (6 unreadable model, 11 no memory, or the face
    // scene's status).
    int LoadModel(const char* path, std::span<const uint8_t> sceneData);
    // Why the last LoadModel failed, naming the file and what its reader found; "" after a
    // success.
    const std::string& ModelError() const { return modelError_; }

    int Status() const { return status_; }
    int ModelState() const { return modelState_; }
    const tjm::TjmHeader& ModelHeader() const { return header_; }
    // With a trailing slash; empty until the folder exists.
    const std::string& TempFolder() const { return tempFolder_; }
    bool HasTempFolder() const { return !tempFolder_.empty(); }
    unsigned ApplyFlags() const { return applyFlags_; }

    // ---- speech -------------------------------------------------------------------------
    // Player set-up: the temporary folder unless it exists, then InitSpeech. 1.
    int InitPlayer(SpeechEngineFactory factory);
    // The speech engine and the wave player it owns (the wave player of the system's sound
    // output unless a factory was installed); the engine builds its adapter only when it
    // speaks. 1.
    int InitSpeech(SpeechEngineFactory factory);
    void ReleaseEngine();
    CTtsEngine* Engine() { return tts_.get(); }
    CWavePlayer* WavePlayer() { return tts_ ? tts_->WavePlayer() : nullptr; }

    // ---- on-screen operations (none of them is used by the render kernel) ----------------
    // The sound output of speech played aloud; null: the system's.
    void SetAudioBackend(platform::audio::AudioBackend* backend) { audio_ = backend; }
    // The face scene draws into the window from now on; a model or script that waited for
    // it is loaded. 1; 0 with status 1 when the context cannot be made.
    int SetWindow(std::unique_ptr<PlayerWindow> window);
    PlayerWindow* Window() { return window_.get(); }
    // The context follows the new client size; the idle timer restarts.
    int Resize(int width, int height);
    // One pose from the current expression, mouth and blink, drawn into dc (null: the window).
    int Paint(void* dc);
    // Reads a model over the built-in scene; without a window it waits for one (1, model
    // state 1).
    int LoadModel(const char* path);
    int ReloadModel();
    int ReloadScript();
    // Reads a script (the extension becomes ".TPS"); status 7 when it cannot be read.
    int LoadScript(const char* path, int pump);
    int Play(int start);
    int Pause();
    int Stop();
    int SetPosition(int position);
    int GetPosition() const { return position_.load(); }
    int SpeakText(const char* text);
    int SetPitchPercent(int percent);
    int SetVolumePercent(int percent);
    int SetSpeedPercent(int percent);
    int GetPitchPercent() const;
    int GetVolumePercent() const;
    int GetSpeedPercent() const;
    int SetExpression(int index);
    int SetExpressionByName(const char* name);
    int SetLevel(int percent);
    int GetExpression() const { return expressionIndex_; }
    int GetLevel() const { return expressionLevel_; }
    int GetExpressionCount();
    int SetApplyFlags(unsigned flags);
    unsigned GetApplyFlags() const { return applyFlags_; }
    // The selected voice mode's identifier (zeros when none is selected).
    std::array<uint8_t, 16> GetVoiceMode() const;
    int SetIdleMode(int mode);
    int IdleMode() const { return idleMode_; }
    void BeginIdleSuppress();
    void EndIdleSuppress();
    // Poses one script key at once.
    int ApplyKey(const TPSKEY& key);
    // Poses one picture that comes out the same on every run, whatever was drawn before: the
    // mouth, blink and scene levels start from rest, the random glances and idle motion from
    // `seed`, the key's expression shows at once and no easing step is taken. Key null: the
    // mouth at rest. 1 drawn; 0 without a loaded model.
    int PoseStill(const TPSKEY* key, uint64_t seed);
    int SeekWave(int ms);
    static int HasMmx();

    bool IsPlaying() const { return playing_.load(); }
    const CFacePose& Pose() const { return pose_; }
    bool IsPaused() const { return paused_; }
    bool IdleTimerRunning() const { return timerOn_; }
    int IdleTicksLeft() const { return idleTicks_; }
    // A tick of the 100 ms idle timer (the window's thread).
    void OnIdleTick();

    // ---- notices --------------------------------------------------------------------------
    int AudioStart() override;
    int AudioStop() override;
    int Visual(uint32_t time, int ipa, int phoneme, uint32_t hints, const uint8_t* mouth) override;
    int WordPosition(uint32_t time, uint32_t position) override;
    int TextDataDone() override;
    int RecVisual(const void* key) override;

    CScriptTimeline& ScriptTimeline() { return scriptTimeline_; }
    CScriptTimeline& TypedTimeline() { return typedTimeline_; }
    PlayerRandom& Rng() { return random_; }
    FaceScene& Face() { return *face_; }

protected:
    void SetTempFolder(const std::string& folder);  // takes ownership: removed with the player

    int status_ = kPlayerOk;
    tjm::TjmHeader header_;
    unsigned applyFlags_ = 255;
    int modelState_ = 0;  // 0 none, 2 loaded
    int expressionIndex_ = 0, expressionLevel_ = 0;
    int idleMode_ = 0;

private:
    // Runs f on the window's thread: at once when called there (or without a window),
    // else posted.
    bool Marshal(std::function<void()> f);
    // Poses the face from the present values and draws it into the window.
    void PoseAndDraw(float tensionWeight, void* dc);
    // A script key's mouth (eased or at once) and, as the apply flags allow, its expression
    // and level; then the pose is drawn.
    void PoseKey(const TPSKEY& key, bool ease);
    void StartIdleTimer(int ticks);
    void StopPlaying(bool pump);
    bool Speaking() const;
    int LoadScriptNow(const std::string& path);
    void SendEvent(int event, int value) { OnPlayerEvent(event, value); }

    std::unique_ptr<CTtsEngine> tts_;
    platform::audio::AudioBackend* audio_ = nullptr;
    std::unique_ptr<PlayerWindow> window_;
    bool contextReady_ = false;
    void* paintDc_ = nullptr;  // where the frame being drawn goes; null: the window
    std::string modelPath_, scriptPath_;
    int scriptState_ = 0;  // 0 none, 1 waiting for a window, 2 loaded
    // live posing
    CFacePose pose_;
    BlinkState blink_;
    float tensionWeight_ = 0.68f;
    bool timerOn_ = false;
    int idleTicks_ = 0;      // ticks the timer runs on after the idle motion stopped
    bool idleMotion_ = false;
    bool idleEnabled_ = true;
    int idleSuppress_ = 0;
    // playing
    std::atomic<bool> playing_{false};
    bool paused_ = false;
    bool playingWave_ = false;
    std::atomic<int> position_{0};
    int pitchPercent_ = 50, volumePercent_ = 100, speedPercent_ = 50;
    int keyCount_ = 0;  // of the wave player's keys

    std::string tempFolder_;
    std::string modelError_;
    CScriptTimeline scriptTimeline_, typedTimeline_;
    PlayerRandom random_;
    std::unique_ptr<FaceScene> face_;
};

}  // namespace kernel
