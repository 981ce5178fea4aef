#include "kernel/job/RenderJob.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>

#include "kernel/job/FrameTiming.h"
#include "kernel/job/RenderContext.h"
#include "kernel/voice/VoiceSources.h"
#include "lipsync/api/SoundFormat.h"
#include "platform/diag/Diagnostics.h"
#include "platform/vox/VoxToWave.h"
#include "platform/wave/WavFile.h"

namespace kernel {

namespace {
// The job whose worker runs on this thread, if any.
thread_local const CRenderJob* t_workerOf = nullptr;
// The longest output path the kernel takes, as the system it was made for did.
constexpr size_t kMaxPath = 259;
}  // namespace

CRenderJob::CRenderJob(int instanceId, JobServices services)
    : CHeadPlayer(std::move(services.face)),
      instanceId_(instanceId),
      work_(std::move(services.work)),
      speech_(std::move(services.speech)),
      lipSync_(std::move(services.lipSync)),
      sceneData_(services.sceneData) {
    if (!work_) work_ = MakeUnavailableJobWork();
    if (!speech_) speech_ = MakeUnavailableSpeechRoad();
    if (!lipSync_) lipSync_ = MakeUnavailableLipSyncKeys();
}

CRenderJob::~CRenderJob() {
    CancelJob();
    speech_->Stop();
    std::vector<std::thread> ended;
    {
        std::lock_guard lock(threadsMutex_);
        ended.swap(retired_);
    }
    // Destroyed from inside OnFinish: that worker ends on its own, touching nothing.
    for (auto& t : ended) {
        if (!t.joinable()) continue;
        if (t.get_id() == std::this_thread::get_id()) t.detach();
        else t.join();
    }
    if (context_) {
        Face().AttachContext(nullptr);
        DestroyRenderContext(context_);
    }
}

int CRenderJob::CreateTempFolder() {
    const std::string folder = MakePrivateFolder("QVR-" + std::to_string(instanceId_));
    if (folder.empty()) return 1;  // the job works without one; outputs that need it fail
    platform::diag::Print(folder + " created..\n");
    SetTempFolder(folder);
    return 1;
}

int CRenderJob::InitPlayer() {
    // The engine and its wave player are made; the kernel never opens the wave player.
    return CHeadPlayer::InitPlayer(EspeakEngineFactory());
}

bool CRenderJob::CreateContext(int width, int height) { return ResizeRenderer(width, height); }

bool CRenderJob::ResizeRenderer(int width, int height) {
    if (context_) {
        Face().AttachContext(nullptr);
        DestroyRenderContext(context_);
        context_ = nullptr;
    }
    context_ = CreateRenderContext(width, height);
    if (!context_) return false;
    Face().AttachContext(context_);
    return true;
}

// ---- the worker ------------------------------------------------------------------------

void CRenderJob::CancelJob() {
    for (;;) {
        std::thread running;
        std::vector<std::thread> ended;
        {
            std::lock_guard lock(threadsMutex_);
            if (worker_.joinable()) {
                if (worker_.get_id() == std::this_thread::get_id()) {
                    // Called from inside the job's own work: it cannot wait for itself.
                    cancel_.store(true);
                    return;
                }
                cancel_.store(true);
                running = std::move(worker_);
            }
            if (t_workerOf != this) ended.swap(retired_);
        }
        if (!running.joinable() && ended.empty()) break;
        speech_->Stop();
        voiceChanged_.notify_all();
        if (running.joinable()) running.join();
        for (auto& t : ended)
            if (t.joinable()) t.join();
    }
    accumulated_ = 0;
    cancel_.store(false);
}

void CRenderJob::SetVoiceReady() {
    spokenReady_ = true;
    {
        std::lock_guard lock(voiceMutex_);
        voiceState_.store(kVoiceReady);
    }
    voiceChanged_.notify_all();
}

void CRenderJob::WorkerMain() {
    t_workerOf = this;
    bool failed = false;
    // Speech that cannot be made ends the job at once.
    if (request_.speak && !speech_->StartAsync(*this)) failed = true;
    if (!failed) {
        std::unique_lock lock(voiceMutex_);
        while (voiceState_.load() != kVoiceReady) {
            if (cancel_.load() || speechFailed_.load()) {
                failed = true;
                break;
            }
            voiceChanged_.wait_for(lock, std::chrono::milliseconds(100));
        }
    }
    if (!failed && !cancel_.load()) failed = !RunWork(request_);
    if (cancel_.load()) failed = true;
    {
        std::lock_guard lock(threadsMutex_);
        if (worker_.joinable() && worker_.get_id() == std::this_thread::get_id()) retired_.push_back(std::move(worker_));
    }
    voiceState_.store(kVoiceIdle);
    // Nothing of the job is touched after OnFinish: the next job may start inside it,
    // and the job may even be destroyed there.
    if (CProgressInterface* p = progress_.load()) p->OnFinish(failed ? 1 : 0);
}

// ---- progress --------------------------------------------------------------------------

void CRenderJob::BeginStage(int code, int budget) {
    stageBase_ = accumulated_;
    if (CProgressInterface* p = progress_.load()) p->OnStatus(code);
    stageBudget_ = budget;
    accumulated_ = stageBase_ + stageBudget_;
}

bool CRenderJob::ReportStep(int64_t done, int64_t total) {
    if (cancel_.load()) return false;
    CProgressInterface* p = progress_.load();
    if (!p) return true;
    const int64_t share = total > 0 ? int64_t(stageBudget_) * done / total : stageBudget_;
    if (p->ReportProgress(static_cast<int>(stageBase_ + share)) == 0) cancel_.store(true);
    return !cancel_.load();
}

void CRenderJob::ReportError(int code) {
    if (CProgressInterface* p = progress_.load()) p->OnError(code);
}

// ---- jobs ------------------------------------------------------------------------------

bool CRenderJob::PrepareSpokenWave() {
    if (spokenReady_) return true;
    spokenReady_ = speech_->PrepareSync(*this);
    return spokenReady_;
}

bool CRenderJob::RunWork(const JobRequest& r) {
    bool ok = false;
    switch (r.kind) {
    case kJobBmp:
        BeginStage(kStageFrames, RemainingBudget());
        ok = work_->RenderFrames(*this, r.path);
        if (!ok) cancel_.store(true);
        break;
    case kJobGif: {
        BeginStage(kStageFrames, RemainingBudget() / 2);
        std::unique_ptr<JobWork::FrameList> frames = work_->RenderFrameList(*this);
        if (!frames) {
            ReportError(kErrorCapture);
            break;
        }
        BeginStage(kStageGif, RemainingBudget());
        ok = work_->WriteGif(*this, r.path, *frames);
        break;
    }
    case kJobWave:
        BeginStage(kStageWave, r.forAmr ? RemainingBudget() / 2 : RemainingBudget());
        ok = work_->WriteWave(*this, r.path, r.forAmr);
        break;
    case kJobAmr:
        BeginStage(kStageWave, RemainingBudget() / 2);
        ok = !r.secondPath.empty() && work_->WriteWave(*this, r.secondPath, true);
        if (ok) {
            BeginStage(kStageAmr, RemainingBudget());
            ok = work_->RunAmrConverter(*this, r.path, r.amrMode, r.secondPath);
        }
        break;
    default:
        break;
    }
    return ok && !cancel_.load();
}

int CRenderJob::Run(const JobRequest& request, int async) {
    CancelJob();
    jobError_.clear();
    if (!async) {
        bool ok = (!textScript_ || PrepareSpokenWave()) && RunWork(request);
        cancel_.store(false);
        return ok ? 1 : 0;
    }
    speechFailed_.store(false);
    request_ = request;
    // A text script's spoken wave is made on the worker before the work.
    request_.speak = textScript_ && !spokenReady_;
    voiceState_.store(request_.speak ? kVoiceWaiting : kVoiceReady);
    std::lock_guard lock(threadsMutex_);
    try {
        worker_ = std::thread([this] { WorkerMain(); });
    } catch (const std::system_error&) {
        voiceState_.store(kVoiceIdle);
        return 0;
    }
    return 1;
}

bool CRenderJob::RefuseLongPath(const char* path) {
    const size_t length = path ? std::strlen(path) : 0;
    if (length <= kMaxPath) return false;
    CancelJob();
    jobError_ = "'" + std::string(path) + "': the path is " + std::to_string(length) +
                " bytes long; the render kernel takes paths of at most " + std::to_string(kMaxPath) + " bytes";
    return true;
}

int CRenderJob::RenderBmp(const char* path, int async) {
    if (RefuseLongPath(path)) return 0;
    JobRequest r;
    r.kind = kJobBmp, r.path = path ? path : "";
    return Run(r, async);
}

int CRenderJob::CheckBmp(const char* path) {
    if (RefuseLongPath(path)) return 0;
    CancelJob();
    jobError_.clear();
    if (textScript_ && !PrepareSpokenWave()) return 0;
    return work_->CheckFrames(*this, path ? path : "") ? 1 : 0;
}

int CRenderJob::RenderGif(const char* path) {
    if (RefuseLongPath(path)) return 0;
    JobRequest r;
    r.kind = kJobGif, r.path = path ? path : "";
    return Run(r, 0);
}

int CRenderJob::ExportWave(const char* path, int forAmr, int async) {
    if (RefuseLongPath(path)) return 0;
    JobRequest r;
    r.kind = kJobWave, r.path = path ? path : "", r.forAmr = forAmr != 0;
    return Run(r, async);
}

int CRenderJob::SaveAmr(const char* path, int async) {
    if (RefuseLongPath(path)) return 0;
    JobRequest r;
    r.kind = kJobAmr, r.path = path ? path : "", r.amrMode = 0;
    // The intermediate wave lies in the job's private folder.
    if (HasTempFolder()) r.secondPath = TempFolder() + "$amr" + std::to_string(instanceId_) + ".wav";
    return Run(r, async);
}

// ---- loads and settings ----------------------------------------------------------------

int CRenderJob::LoadTjm(const char* path) {
    CancelJob();
    framesRendered_ = false;  // the cap of GetVisualCount belongs to the frames of the old source
    if (!context_) return 0;
    return LoadModel(path, sceneData_);
}

void CRenderJob::ForgetSource() {
    framesRendered_ = false;  // the cap of GetVisualCount belongs to the frames of the old source
    textScript_ = spokenReady_ = false;
    voice_.Free();
    voice_.text.clear();
    keys_.Clear();
}

// Each load replaces the source; a load that fails leaves none, so that no later output
// speaks or shows what was loaded before (a text script above all).
int CRenderJob::LoadTps(const char* path) {
    CancelJob();
    ForgetSource();
    sourceError_.clear();
    if (!path) return 0;
    const int type = script_.ProbeType(path);
    if (type == scriptfile::kScriptPs2) {
        // The text's voice and keys come from speech.
        if (std::string why; !ScriptTimeline().Read(path, &why))
            return sourceError_ = std::string(path) + ": not a readable text script" + (why.empty() ? "" : ": " + why), 0;
        textScript_ = true;
        return 1;
    }
    if (type == scriptfile::kScriptCannotOpen)
        return sourceError_ = std::string(path) + ": cannot be opened: " + script_.Why(), 0;
    if (std::string why; !LoadScriptVoice(script_, path, voice_, keys_, &why)) {
        if (why.empty()) why = script_.Why();
        return sourceError_ = std::string(path) + ": not a readable voice script" + (why.empty() ? "" : ": " + why), 0;
    }
    return 1;
}

int CRenderJob::LoadWav(const char* path) {
    CancelJob();
    ForgetSource();
    sourceError_.clear();
    if (!path) return 0;
    std::string error;
    // A sound longer than the analysis takes is refused from its header, before its samples
    // are read; a header that cannot be read is LoadWaveVoice's to report.
    WAVEFORMATEX format;
    uint64_t dataBytes = 0;
    if (platform::wave::ReadWavFileHeader(path, format, dataBytes) && format.nBlockAlign > 0 &&
        format.nSamplesPerSec > 0) {
        const uint64_t samples = dataBytes / format.nBlockAlign;
        const bool tooLong = samples / format.nSamplesPerSec >= uint64_t(lipsync::kLongestSoundMs / 1000);
        const std::string refusal =
            tooLong ? lipsync::SoundFormatRefusal(format.wBitsPerSample, samples, format.nSamplesPerSec) : "";
        if (!refusal.empty()) {
            sourceError_ = std::string(path) + ": the sound " + refusal;
            platform::diag::Print("WAV: " + sourceError_ + "\n");
            return 0;
        }
    }
    if (!LoadWaveVoice(path, voice_, keys_, &error)) {
        platform::diag::Print("WAV: " + error + "\n");
        sourceError_ = error;
        return 0;
    }
    if (!lipSync_->Analyze(path, voice_, keys_)) {
        keys_.Clear();  // the voice stays loaded
        sourceError_ = lipSync_->LastError().empty() ? std::string(path) + ": the lip-sync analysis failed"
                                                     : lipSync_->LastError();
        return 0;
    }
    return 1;
}

int CRenderJob::LoadVox(const char* path) {
    CancelJob();
    framesRendered_ = false;  // the cap of GetVisualCount belongs to the frames of the old source
    // A .vox that cannot be converted loads nothing: a voice loaded before stays, but a
    // text script (and the wave spoken from it) does not outlive the failed load.
    if (textScript_) ForgetSource();
    if (!path || !HasTempFolder()) return 0;
    const std::string wave = TempFolder() + "$w" + std::to_string(instanceId_) + ".wav";
    struct Remove {
        const std::string& path;
        ~Remove() { std::remove(path.c_str()); }
    } removeAfterwards{wave};
    std::string error;
    if (!platform::vox::ConvertVoxToWave(path, wave, &error)) {
        platform::diag::Print("VOX: " + error + "\n");
        sourceError_ = error;
        return 0;
    }
    return LoadWav(wave.c_str());
}

int CRenderJob::SetAnimation(int fps, int width, int height, int colours, int force) {
    CancelJob();
    // Frame timing divides by the rate; a frame larger than this is a caller's mistake.
    constexpr int kMaxSide = 8192;
    if (fps < 1 || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return 0;
    if (fps != fps_) framesRendered_ = false;
    fps_ = fps;
    if (width == width_ && height == height_ && !force) return 1;
    colours_ = colours, width_ = width, height_ = height;
    if (!ResizeRenderer(width, height)) return 0;
    try {
        frameBuffer_.assign(size_t(width) * size_t(height) * 3, 0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

int CRenderJob::GetVisualCount() {
    CancelJob();
    if (textScript_) PrepareSpokenWave();
    // The animation ends with its last key; keys far past the voice are no part of it.
    const size_t count = AnimatedKeyCount(keys_.Keys(), voice_.durationMs);
    if (count == 0) return 0;
    const int64_t n = int64_t(keys_[count - 1].time) * fps_ / 1000;
    if (framesRendered_ && n >= framesWritten_) return framesWritten_ > 1 ? framesWritten_ - 1 : framesWritten_;
    return n < 0 ? 0 : n > INT32_MAX ? INT32_MAX : static_cast<int>(n);
}

int CRenderJob::OptimizeGif(const char* path) { return path ? work_->OptimizeGif(*this, path) : 0; }

int CRenderJob::SaveTps(const char* path) {
    if (!path) return 0;
    return SaveScriptVoice(script_, path, 3, voice_, keys_) ? 1 : 0;
}

}  // namespace kernel
