#pragma once
// Fakes for the job's seams and a progress interface that records what it is told.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/ProgressInterface.h"
#include "kernel/job/JobServices.h"
#include "kernel/job/RenderJob.h"

namespace kernel::testing {

// Output work that reports `steps` progress steps per call and can hold a step until
// released (or until the job is cancelled).
struct FakeWork : JobWork {
    struct Shared {
        std::mutex m;
        std::condition_variable cv;
        std::vector<std::string> calls;
        bool hold = false;      // the next step waits for Release() or a cancel
        bool holding = false;   // a step is waiting now
        bool released = false;
        bool result = true;
        int steps = 4;
        bool sawCancel = false;

        void Release() {
            std::lock_guard l(m);
            released = true;
            cv.notify_all();
        }
        bool WaitHolding() {
            std::unique_lock l(m);
            return cv.wait_for(l, std::chrono::seconds(10), [&] { return holding; });
        }
    };
    std::shared_ptr<Shared> s = std::make_shared<Shared>();

    bool Steps(CRenderJob& job, const std::string& call) {
        {
            std::unique_lock l(s->m);
            s->calls.push_back(call);
            if (s->hold) {
                s->hold = false;
                s->holding = true;
                s->cv.notify_all();
                while (!s->released && !job.Cancelled()) s->cv.wait_for(l, std::chrono::milliseconds(2));
                s->holding = false;
                s->released = false;
            }
        }
        for (int i = 1; i <= s->steps; ++i) {
            if (!job.ReportStep(i, s->steps)) {
                std::lock_guard l(s->m);
                s->sawCancel = true;
                return false;
            }
        }
        return s->result;
    }
    bool RenderFrames(CRenderJob& job, const std::string& path) override { return Steps(job, "frames " + path); }
    std::unique_ptr<FrameList> RenderFrameList(CRenderJob& job) override {
        return Steps(job, "framelist") ? std::make_unique<FrameList>() : nullptr;
    }
    bool WriteGif(CRenderJob& job, const std::string& path, FrameList&) override { return Steps(job, "gif " + path); }
    bool WriteWave(CRenderJob& job, const std::string& path, bool forAmr) override {
        return Steps(job, std::string(forAmr ? "wave8k " : "wave ") + path);
    }
    bool RunAmrConverter(CRenderJob& job, const std::string& amr, int mode, const std::string&) override {
        return Steps(job, "amr " + amr + " " + std::to_string(mode));
    }
    int OptimizeGif(CRenderJob&, const std::string&) override { return 1; }
};

// A face scene that accepts every model.
struct FakeFace : FaceScene {
    std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();
    int status = 0;
    void SetWorkingFolder(const std::string& f) override { log->push_back("folder " + f); }
    void AttachContext(RKContext* c) override { log->push_back(c ? "attach" : "detach"); }
    int LoadModel(const tjm::TjmModel&, std::span<const uint8_t> scene) override {
        log->push_back("load " + std::to_string(scene.size()));
        return status;
    }
    void UnloadModel() override {}
};

// Lip-sync keys: one key a second over the voice.
struct FakeLipSync : LipSyncKeys {
    bool Analyze(const std::string&, JobVoice& voice, KeyTable& keys) override {
        for (int t = 0; t <= int(voice.durationMs); t += 1000) {
            VisualKey k;
            k.time = t;
            k.mouthPresent = 1;
            keys.Append(k);
        }
        return true;
    }
};

inline const uint8_t kFakeScene[] = {'s', 'c', 'n'};

// Records everything in order; OnFinish can run a hook (on the worker thread).
struct Recorder : CProgressInterface {
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::string> events;
    std::vector<int> percents, statuses, errors, finishes;
    int cancelAtReport = 0;  // answer 0 to that report (1-based)
    int reports = 0;
    std::function<void(int)> onFinish;

    int OnProgress(int percent) override {
        std::lock_guard l(m);
        percents.push_back(percent);
        events.push_back("progress " + std::to_string(percent));
        return ++reports == cancelAtReport ? 0 : 1;
    }
    int OnStatus(int code) override {
        std::lock_guard l(m);
        statuses.push_back(code);
        events.push_back("status " + std::to_string(code));
        return 1;
    }
    void OnError(int code) override {
        std::lock_guard l(m);
        errors.push_back(code);
        events.push_back("error " + std::to_string(code));
    }
    void OnFinish(int result) override {
        {
            std::lock_guard l(m);
            finishes.push_back(result);
            events.push_back("finish " + std::to_string(result));
        }
        cv.notify_all();
        // Last: the hook may end the test's use of this recorder.
        if (onFinish) onFinish(result);
    }
    bool WaitFinishes(size_t n) {
        std::unique_lock l(m);
        return cv.wait_for(l, std::chrono::seconds(10), [&] { return finishes.size() >= n; });
    }
    std::vector<int> Finishes() {
        std::lock_guard l(m);
        return finishes;
    }
};

}  // namespace kernel::testing
