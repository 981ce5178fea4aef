/*
 * Assembles the services a new job is built with, from a factory installed through
 * SetJobServicesFactory or else the built-in set. Any of the four service objects the factory
 * leaves empty is then replaced by one that fails every call. The factory pointer is shared by the
 * whole process and swapped atomically, so a test can install its own and later restore the old
 * one.
 */
#include "kernel/job/JobServices.h"

#include <atomic>

#include "kernel/speech/SpeechJobRoad.h"
#include "render/scn/DefaultSceneBytes.h"

namespace kernel {

namespace {

class UnavailableJobWork final : public JobWork {
public:
    // Every output step answers failure (false, null or 0); CheckFrames is not overridden, so it
    // keeps the base answer of true.
    bool RenderFrames(CRenderJob&, const std::string&) override { return false; }
    std::unique_ptr<FrameList> RenderFrameList(CRenderJob&) override { return nullptr; }
    bool WriteGif(CRenderJob&, const std::string&, FrameList&) override { return false; }
    bool WriteWave(CRenderJob&, const std::string&, bool) override { return false; }
    bool RunAmrConverter(CRenderJob&, const std::string&, int, const std::string&) override { return false; }
    int OptimizeGif(CRenderJob&, const std::string&) override { return 0; }
};

class UnavailableSpeechRoad final : public SpeechRoad {
public:
    bool PrepareSync(CRenderJob&) override { return false; }
    bool StartAsync(CRenderJob&) override { return false; }
    void Stop() override {}
};

class UnavailableLipSyncKeys final : public LipSyncKeys {
public:
    // Records the reason before failing, so the loader has a message to report.
    bool Analyze(const std::string&, JobVoice&, KeyTable&) override {
        lastError_ = "this kernel has no lip-sync engine";
        return false;
    }
};

JobServices BuiltinServices() {
    JobServices s;
    s.face = MakeShowFaceScene();
    s.work = MakeFrameJobWork();
    s.speech = MakeSpeechRoad(EspeakEngineFactory());
    s.lipSync = MakeLibraryLipSyncKeys();
    s.sceneData = render::DefaultSceneBytes();
    return s;
}

// Null selects BuiltinServices.
std::atomic<JobServicesFactory> g_factory{nullptr};

}  // namespace

std::unique_ptr<JobWork> MakeUnavailableJobWork() { return std::make_unique<UnavailableJobWork>(); }
std::unique_ptr<SpeechRoad> MakeUnavailableSpeechRoad() { return std::make_unique<UnavailableSpeechRoad>(); }
std::unique_ptr<LipSyncKeys> MakeUnavailableLipSyncKeys() { return std::make_unique<UnavailableLipSyncKeys>(); }

JobServices MakeJobServices() {
    // Read once, so a single call uses one factory even if another thread swaps it meanwhile.
    const JobServicesFactory f = g_factory.load();
    JobServices s = f ? f() : BuiltinServices();
    // The scene data gets no replacement here; only the four objects do.
    if (!s.face) s.face = MakeUnavailableFaceScene();
    if (!s.work) s.work = MakeUnavailableJobWork();
    if (!s.speech) s.speech = MakeUnavailableSpeechRoad();
    if (!s.lipSync) s.lipSync = MakeUnavailableLipSyncKeys();
    return s;
}

// The previous factory is handed back so that the caller can restore it.
JobServicesFactory SetJobServicesFactory(JobServicesFactory factory) { return g_factory.exchange(factory); }

}  // namespace kernel
