#include "kernel/speech/SpeechJobRoad.h"

#include <algorithm>
#include <mutex>

#include "kernel/job/RenderJob.h"
#include "kernel/voice/VoiceSources.h"
#include "lipsync/api/SoundFormat.h"
#include "platform/diag/Diagnostics.h"
#include "render/face/Show.h"

namespace kernel {

namespace {

constexpr int kSpeechBudget = 30;
// The lips take the shape of a sound before it is heard: the key made from a notice (the
// phone sounding at its time) shows the mouth this much earlier, in step with the voice as
// the lip-sync's keys of a recording are.
constexpr uint32_t kMouthLeadMs = 40;

// A mouth value eased toward its target notice by notice.
struct Eased {
    int value = 0, step = 64, direction = 0;
    void Toward(int target) { value = CShow::EaseLevel(target, value, &step, &direction, 64, 0.5f); }
};

// Receives the engine's notices for a job: keys from the mouth notices, progress and the
// expression from the word positions.
class KeyRecorder final : public CPlayerBase {
public:
    explicit KeyRecorder(CRenderJob& job) : job_(job) {}
    void SetTextLength(size_t length) { length_ = int64_t(length); }

    int Visual(uint32_t time, int, int, uint32_t, const uint8_t* mouth) override {
        if (mouth) targetHeight_ = mouth[0], targetWidth_ = mouth[1], targetTension_ = mouth[7];
        height_.Toward(targetHeight_);
        width_.Toward(targetWidth_);
        tension_.Toward(targetTension_);
        VisualKey k;
        k.time = int32_t(std::min<uint32_t>(time > kMouthLeadMs ? time - kMouthLeadMs : 0, INT32_MAX));
        lastNotice_ = int32_t(std::min<uint32_t>(time, INT32_MAX));
        k.mouthWidth = uint8_t(std::clamp(width_.value, 0, 255));
        k.mouthHeight = uint8_t(std::clamp(height_.value, 0, 255));
        k.mouthTension = uint8_t(std::clamp(tension_.value, 0, 255));
        k.expressionIndex = expression_;
        k.expressionLevel = level_;
        k.mouthPresent = 1;
        // (the first notices all lead to 0: the latest of them is the mouth there)
        KeyTable& keys = job_.Keys();
        if (keys.Count() > 0 && keys[keys.Count() - 1].time >= k.time) keys[keys.Count() - 1] = k;
        else if (!keys.Append(k)) outOfMemory_ = true;
        return 0;
    }
    // The mouth as the speech ends stays to the end of the voice: the last key again at the
    // time of the last notice.
    void EndAtLastNotice() {
        KeyTable& keys = job_.Keys();
        if (keys.Count() == 0 || keys[keys.Count() - 1].time >= lastNotice_) return;
        VisualKey k = keys[keys.Count() - 1];
        k.time = lastNotice_;
        if (!keys.Append(k)) outOfMemory_ = true;
    }
    int WordPosition(uint32_t, uint32_t position) override {
        // Progress through the tagged text: never past its end, never backwards.
        reached_ = std::max<int64_t>(reached_, std::min<int64_t>(position, length_));
        job_.ReportStep(reached_, length_);
        job_.ScriptTimeline().ExpressionAt(int32_t(std::min<uint32_t>(position, INT32_MAX - 1)) + 1, expression_, level_);
        return 0;
    }
    bool OutOfMemory() const { return outOfMemory_; }

private:
    CRenderJob& job_;
    int64_t length_ = 0;
    int64_t reached_ = 0;
    bool outOfMemory_ = false;
    int32_t lastNotice_ = 0;
    int targetHeight_ = 0, targetWidth_ = 128, targetTension_ = 0;
    Eased height_, width_, tension_;
    int32_t expression_ = 0, level_ = 0;
};

class EngineSpeechRoad final : public SpeechRoad {
public:
    explicit EngineSpeechRoad(SpeechEngineFactory factory) : factory_(std::move(factory)) {}

    bool PrepareSync(CRenderJob& job) override { return Prepare(job, false); }
    bool StartAsync(CRenderJob& job) override {
        if (!Prepare(job, true)) return false;
        job.SetVoiceReady();
        return true;
    }
    void Stop() override {
        std::lock_guard lock(m_);
        if (current_) current_->Stop();
    }

private:
    static bool Fail(const std::string& why) {
        platform::diag::Print("TTS: " + why + "\n");
        return false;
    }
    // A failure the caller is told of: why the text script gives no voice.
    static bool Fail(CRenderJob& job, const std::string& why) {
        job.SetSourceError(why);
        return Fail(why);
    }

    // A failed or cancelled preparation leaves no keys behind.
    bool Prepare(CRenderJob& job, bool async) {
        const bool ok = Speak(job, async);
        if (!ok) job.Keys().Clear();
        return ok;
    }

    bool Speak(CRenderJob& job, bool async) {
        job.BeginStage(kStageSpeakAloud, kSpeechBudget);
        if (!job.HasTempFolder()) return Fail("no private folder for the spoken wave");
        CScriptTimeline& timeline = job.ScriptTimeline();
        const tjm::TjmHeader& model = job.ModelHeader();
        KeyRecorder recorder(job);
        CTtsEngine tts(recorder, factory_);
        {
            std::lock_guard lock(m_);
            const bool ready = tts.SetupForJob(model);
            if (!ready) {
                if (tts.State() == kTtsNotSelectable) job.NoteSpeechModeFailed();
                return Fail(job, "no speech: " + tts.Error());
            }
            current_ = &tts;
        }
        struct Release {
            EngineSpeechRoad& road;
            ~Release() {
                std::lock_guard lock(road.m_);
                road.current_ = nullptr;
            }
        } release{*this};

        if (!timeline.BuildTtsText(tts, model, int32_t(timeline.Text().size()), 0, job.ApplyFlags()))
            return Fail("the tagged text is too long");
        const std::string& tagged = timeline.TaggedText();
        recorder.SetTextLength(tagged.size());
        const std::string wave = job.TempFolder() + "parlamo.wav";
        tts.SpeakToFile(wave);
        // Speech past the longest voice stops there: its audio is never made whole.
        tts.SetLongestSpeech(uint32_t(lipsync::kLongestSoundMs));
        job.Keys().Clear();
        const int spoken = tts.Speak(tagged, &job.CancelFlag());
        tts.RestoreAudioDest();
        if (job.Cancelled()) return false;
        if (!spoken) return Fail(job, "speaking failed: " + tts.Error());
        recorder.EndAtLastNotice();
        if (recorder.OutOfMemory()) return Fail("out of memory for the keys");

        if (async) job.BeginStage(kStageSpeakToFile, kSpeechBudget);
        // The spoken wave is the job's voice from now on; the text and nodes go with it.
        KeyTable none;
        std::string why;
        if (!LoadWaveVoice(wave, job.Voice(), none, &why)) return Fail(why);
        job.Voice().text = timeline.Text();
        job.Voice().nodes.clear();
        for (const auto& cell : timeline.Nodes()) job.Voice().nodes.push_back(NodeToRecord(cell.node));
        if (async) job.ReportStep(1, 1);
        return !job.Cancelled();
    }

    SpeechEngineFactory factory_;
    std::mutex m_;
    CTtsEngine* current_ = nullptr;
};

}  // namespace

std::unique_ptr<SpeechRoad> MakeSpeechRoad(SpeechEngineFactory factory) {
    return std::make_unique<EngineSpeechRoad>(std::move(factory));
}

}  // namespace kernel
