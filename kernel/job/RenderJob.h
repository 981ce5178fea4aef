#pragma once
// The render kernel's job: the player that draws off-screen, the voice and keys, the
// renderer context and frame buffer, and the one worker thread its outputs run on.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "common/ProgressInterface.h"
#include "kernel/job/JobServices.h"
#include "kernel/player/HeadPlayer.h"
#include "kernel/voice/JobVoice.h"
#include "scriptfile/ScriptFile.h"

struct RKContext;

namespace kernel {

enum JobKind : int { kJobBmp = 0, kJobGif = 1, kJobWave = 2, kJobAmr = 3 };
enum VoiceState : int { kVoiceIdle = 0, kVoiceReady = 2, kVoiceWaiting = 3 };

// Stage codes sent through OnStatus.
enum JobStage : int {
    kStageSpeakToFile = 1,
    kStageSpeakAloud = 2,
    kStageFrames = 3,
    kStageWave = 4,
    kStageGif = 6,
    kStageAmr = 7,
};
// Error codes sent through OnError.
enum JobError : int {
    kErrorNoMemory = 3,
    kErrorFrameWrite = 4,
    kErrorWaveCreate = 5,
    kErrorWaveData = 7,
    kErrorCapture = 8,
};

class CRenderJob final : public CHeadPlayer {
public:
    CRenderJob(int instanceId, JobServices services);
    ~CRenderJob() override;  // cancels and joins a running worker first

    int CreateTempFolder() override;  // "QVR-<id>" in the system temporary folder
    // Player set-up: the temporary folder, the speech engine object and its wave player.
    int InitPlayer();
    // The renderer context at Init (256 x 256); false when it cannot be made.
    bool CreateContext(int width, int height);
    void SetOwner(void* window) { owner_ = window; }
    std::span<const uint8_t> SceneData() const { return sceneData_; }

    // The kernel's operations. Each load, SetAnimation and GetVisualCount cancels a
    // running job first.
    int LoadTjm(const char* path);
    int LoadTps(const char* path);
    int LoadWav(const char* path);
    // Converts a .vox voice into "$w<id>.wav" in the private folder, loads that as a wave
    // and deletes it whatever the outcome.
    int LoadVox(const char* path);
    // Why the last LoadTps, LoadWav or LoadVox failed, in one line that says what is wrong
    // and where; empty after a success. A caller may set it for a source it refuses itself.
    const std::string& SourceError() const { return sourceError_; }
    void SetSourceError(std::string why) { sourceError_ = std::move(why); }
    // Why the last output job failed, when its work knows ("" otherwise); set by the work
    // on the worker thread, read once the job has finished.
    const std::string& JobError() const { return jobError_; }
    void SetJobError(std::string why) { jobError_ = std::move(why); }
    int SetAnimation(int fps, int width, int height, int colours, int force);
    int RenderBmp(const char* path, int async);
    // RenderBmp writes into a staging folder of the caller's own, which nobody sees until
    // it takes its place whole: each frame goes straight under its name (no temporary file
    // and rename), and all of them are flushed together at the end, as always.
    void SetFramesStaged(bool staged) { framesStaged_ = staged; }
    bool FramesStaged() const { return framesStaged_; }
    // Whether RenderBmp to `path` could write its frames: within the four-digit frame names
    // and with room on the volume. 0 with JobError's reason when not.
    int CheckBmp(const char* path);
    int RenderGif(const char* path);
    int ExportWave(const char* path, int forAmr, int async);
    int SaveAmr(const char* path, int async);
    // The output jobs above refuse a path longer than the kernel takes (0, JobError naming it):
    // cut short, it would name another file.
    int GetVisualCount();
    int OptimizeGif(const char* path);
    int SaveTps(const char* path);
    void SetProgressInterface(CProgressInterface* progress) { progress_.store(progress); }
    // The seed of a rendering's blinks, glances and idle motion: each rendering starts from
    // it, so the same job gives the same frames on every run.
    void SetRandomSeed(uint64_t seed) { seed_ = seed; }
    uint64_t RandomSeed() const { return seed_; }

    // Stops a running worker and waits until it has ended (OnFinish included); the
    // accumulated percent becomes 0 and the cancel flag is cleared.
    void CancelJob();

    // Progress accounting for the work steps.
    void BeginStage(int code, int budget);
    int RemainingBudget() const { return accumulated_ < 100 ? 100 - accumulated_ : 0; }
    // Reports base + budget x done / total; false (and the cancel flag set) when the
    // interface answers 0 or the job was cancelled.
    bool ReportStep(int64_t done, int64_t total);
    void ReportError(int code);
    bool Cancelled() const { return cancel_.load(); }
    const std::atomic<bool>& CancelFlag() const { return cancel_; }
    void Cancel() { cancel_.store(true); }

    // The speech road: the spoken wave and its keys are there.
    void SetVoiceReady();
    // The speech road: the model's voice mode cannot be selected (status 3).
    void NoteSpeechModeFailed() { status_ = kPlayerNoVoiceMode; }

    // State the work steps use.
    int InstanceId() const { return instanceId_; }
    void* Owner() const { return owner_; }
    JobVoice& Voice() { return voice_; }
    KeyTable& Keys() { return keys_; }
    bool IsTextScript() const { return textScript_; }
    int VoiceStateNow() const { return voiceState_.load(); }
    int Fps() const { return fps_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Colours() const { return colours_; }
    RKContext* Context() const { return context_; }
    std::vector<uint8_t>& FrameBuffer() { return frameBuffer_; }
    void SetFramesWritten(int count) { framesRendered_ = true, framesWritten_ = count; }
    CProgressInterface* Progress() const { return progress_.load(); }

private:
    struct JobRequest {
        int kind = kJobBmp;
        std::string path, secondPath;
        bool forAmr = false;
        int amrMode = 0;
        bool speak = false;  // a text script's spoken wave is made first, on the worker
    };
    // True, with the job error, when `path` is longer than the kernel takes.
    bool RefuseLongPath(const char* path);
    int Run(const JobRequest& request, int async);
    bool RunWork(const JobRequest& request);
    bool PrepareSpokenWave();
    void WorkerMain();
    bool ResizeRenderer(int width, int height);
    // Drops the loaded voice, keys and text script before a load.
    void ForgetSource();

    const int instanceId_;
    void* owner_ = nullptr;
    std::unique_ptr<JobWork> work_;
    std::unique_ptr<SpeechRoad> speech_;
    std::unique_ptr<LipSyncKeys> lipSync_;
    std::span<const uint8_t> sceneData_;

    CScriptFile script_;
    JobVoice voice_;
    KeyTable keys_;
    std::vector<uint8_t> frameBuffer_;
    RKContext* context_ = nullptr;
    bool textScript_ = false;
    bool spokenReady_ = false;
    int fps_ = 0, width_ = 0, height_ = 0, colours_ = 256;
    uint64_t seed_ = 1;
    bool framesRendered_ = false;
    bool framesStaged_ = false;
    int framesWritten_ = 0;
    std::string sourceError_;
    std::string jobError_;

    std::atomic<CProgressInterface*> progress_{nullptr};
    std::atomic<bool> cancel_{false};
    std::atomic<int> voiceState_{kVoiceIdle};
    std::atomic<bool> speechFailed_{false};
    int accumulated_ = 0, stageBase_ = 0, stageBudget_ = 0;

    JobRequest request_;  // the asynchronous job's request, read by the worker
    std::mutex threadsMutex_;
    std::thread worker_;                // the running worker; empty once it has ended
    std::vector<std::thread> retired_;  // ended workers, joined by the next caller
    std::mutex voiceMutex_;
    std::condition_variable voiceChanged_;
};

}  // namespace kernel
