#pragma once
// The seam between a job and speech synthesis for text scripts: the spoken wave and its
// keys (kernel/speech implements it; UnavailableSpeechRoad never speaks).
#include <memory>

namespace kernel {

class CRenderJob;

class SpeechRoad {
public:
    virtual ~SpeechRoad() = default;
    // Makes the spoken wave and its keys on the caller's thread; true when they are ready.
    virtual bool PrepareSync(CRenderJob& job) = 0;
    // Makes them on the job's worker thread, with the stage reports of the asynchronous
    // form, and calls CRenderJob::SetVoiceReady when the wave is there. False when speech
    // failed or was cancelled.
    virtual bool StartAsync(CRenderJob& job) = 0;
    // Stops speech that runs (a job is being cancelled or destroyed).
    virtual void Stop() = 0;
};

std::unique_ptr<SpeechRoad> MakeUnavailableSpeechRoad();

}  // namespace kernel
