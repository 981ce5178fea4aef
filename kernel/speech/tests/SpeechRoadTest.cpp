// The speech road of a job over espeak-ng, with short texts.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "kernel/job/tests/JobFakes.h"
#include "kernel/speech/PhoneMouths.h"
#include "kernel/speech/SpeechJobRoad.h"
#include "kernel/timeline/ScriptTimeline.h"
#include "platform/diag/Diagnostics.h"
#include "platform/io/ByteWriter.h"
#include "platform/io/FileIO.h"
#include "platform/wave/WavFile.h"
#include "scriptfile/ScriptRecordIO.h"

using namespace kernel;
using namespace kernel::testing;

namespace {

// A "ps2" script: its text and nodes.
std::string WriteTextScript(const std::string& name, const std::string& text, const std::vector<TimelineNode>& nodes) {
    // Lays out the header, one record per node, then the text with a trailing zero byte that
    // textLength leaves out, and writes the result atomically into the test's temporary folder.
    platform::io::ByteWriter w;
    TPSHEADER h;
    // Four bytes copy "ps2" together with its terminating zero.
    std::memcpy(h.tag, "ps2", 4);
    h.nodeCount = int32_t(nodes.size());
    h.textLength = int32_t(text.size());
    scriptfile::WriteRecord(w, h);
    for (const auto& n : nodes) scriptfile::WriteRecord(w, NodeToRecord(n));
    w.bytes(text.data(), text.size());
    w.u8(0);
    const std::string path = ::testing::TempDir() + "/" + name;
    EXPECT_TRUE(platform::io::WriteFileAtomically(path, w.buffer()));
    return path;
}

// Both 16-bit halves of the volume at their maximum.
constexpr uint32_t kFullVolume = 0xFFFFFFFFu;

// Runs a render job with fake work and face services and the real speech road. enginesMade counts
// how many adapters the factory builds, so a test can prove that a second output reuses the first
// synthesis.
struct SpeechFixture : ::testing::Test {
    std::shared_ptr<FakeWork::Shared> work;
    Recorder progress;
    std::unique_ptr<CRenderJob> job;
    std::atomic<int> enginesMade{0};

    void Make(SpeechEngineFactory factory) {
        JobServices s;
        auto w = std::make_unique<FakeWork>();
        work = w->s;
        s.work = std::move(w);
        s.face = std::make_unique<FakeFace>();
        s.sceneData = kFakeScene;
        s.speech = MakeSpeechRoad(std::move(factory));
        job = std::make_unique<CRenderJob>(11, std::move(s));
        job->SetProgressInterface(&progress);
        ASSERT_EQ(1, job->InitPlayer());
    }
    void SetUp() override {
        // The counter is atomic because the factory may run on the job's worker thread.
        Make([this](std::string* error) {
            ++enginesMade;
            return EspeakEngineFactory()(error);
        });
    }
    void TearDown() override { job.reset(); }

    // "Hello big world." with "big" (characters 7..9) in expression 2 at 60 %, spoken at
    // 40 % of the speed range.
    std::string Script() {
        const std::string text = "Hello big world.";
        return WriteTextScript("hello.tps", text,
                               {{1, 6, 0, kFullVolume, 50, 40, 100}, {7, 9, 2, kFullVolume, 50, 40, 60},
                                {10, 16, 0, kFullVolume, 50, 40, 100}});
    }
};

}  // namespace

TEST_F(SpeechFixture, OneSynthesisGivesKeysAndTheVoice) {
    // ExportWave's last argument 1 runs the job on the worker, so the checks wait for its finish
    // report.
    ASSERT_EQ(1, job->LoadTps(Script().c_str()));
    ASSERT_EQ(1, job->ExportWave((::testing::TempDir() + "/spoken.wav").c_str(), 0, 1));
    ASSERT_TRUE(progress.WaitFinishes(1));
    EXPECT_EQ(0, progress.Finishes()[0]);
    job->CancelJob();
    EXPECT_EQ((std::vector<int>{2, 1, 4}), progress.statuses);
    // Progress never goes back and each speech stage stays within its 30 %.
    for (size_t i = 1; i < progress.percents.size(); ++i) EXPECT_LE(progress.percents[i - 1], progress.percents[i]);
    int stage = 0, words = 0;
    for (const std::string& e : progress.events) {
        // rfind with position 0 tests for a prefix; substr(7) and substr(9) skip "status " and
        // "progress ".
        if (e.rfind("status ", 0) == 0) stage = std::stoi(e.substr(7));
        if (e.rfind("progress ", 0) != 0) continue;
        const int percent = std::stoi(e.substr(9));
        // Every progress report under status 2 is taken as a word report and must stay at or below
        // 30. Under status 1 the limit is 60, and some report must reach exactly 60.
        if (stage == 2) {
            EXPECT_LE(percent, 30);
            ++words;
        }
        if (stage == 1) {
            EXPECT_LE(percent, 60);
        }
    }
    EXPECT_GE(words, 2) << "word positions report progress";
    EXPECT_NE(progress.percents.end(), std::find(progress.percents.begin(), progress.percents.end(), 60));

    const KeyTable& keys = job->Keys();
    ASSERT_GT(keys.Count(), 20u);
    // Key times must strictly increase.
    for (size_t i = 1; i < keys.Count(); ++i) EXPECT_LT(keys[i - 1].time, keys[i].time) << i;
    // The keys end with the audio: the voice is the spoken wave.
    const JobVoice& voice = job->Voice();
    EXPECT_EQ(22050u, voice.format.nSamplesPerSec);
    // The last key must fall within 1 ms of the spoken wave's length.
    EXPECT_NEAR(voice.durationMs, keys[keys.Count() - 1].time, 1.0);
    EXPECT_EQ("Hello big world.", voice.text);
    EXPECT_EQ(3u, voice.nodes.size());

    // The keys while "big" is spoken carry the node's expression; before and after, none.
    size_t first = keys.Count(), last = 0;
    for (size_t i = 0; i < keys.Count(); ++i)
        if (keys[i].expressionIndex == 2) {
            // A 60 % level on a 0..255 scale gives 60 × 255 / 100 = 153.
            EXPECT_EQ(60 * 255 / 100, keys[i].expressionLevel);
            first = std::min(first, i), last = i;
        }
    // first starts at Count(), so finding no key, or only one, fails here.
    ASSERT_LT(first, last);
    EXPECT_EQ(0, keys[0].expressionIndex);
    EXPECT_EQ(0, keys[keys.Count() - 1].expressionIndex);
    // Every key between the first and the last marked key carries expression 2, so the marked keys
    // form one unbroken run.
    for (size_t i = first; i <= last; ++i) EXPECT_EQ(2, keys[i].expressionIndex) << "one run";
    int open = 0;
    for (size_t i = 0; i < keys.Count(); ++i) open = std::max<int>(open, keys[i].mouthHeight);
    EXPECT_GT(open, 60) << "the mouth opens";

    // A second output uses the same wave and keys; no second engine is made.
    const size_t count = keys.Count();
    ASSERT_EQ(1, job->RenderBmp("/out/f", 0));
    // The count stays at 1 because RenderBmp reuses the wave and keys made by ExportWave.
    EXPECT_EQ(1, enginesMade.load());
    EXPECT_EQ(count, job->Keys().Count());
    // The spoken voice is written back with its keys.
    const std::string saved = ::testing::TempDir() + "/spoken.tps";
    // Writing the job back and reading the file again must give the same key count and text.
    ASSERT_EQ(1, job->SaveTps(saved.c_str()));
    CScriptTimeline back;
    ASSERT_TRUE(back.Read(saved));
    EXPECT_TRUE(back.IsPx0());
    EXPECT_EQ(count, back.Keys().size());
    EXPECT_EQ("Hello big world.", back.Text());
}

TEST_F(SpeechFixture, SynchronousFormAndCancel) {
    ASSERT_EQ(1, job->LoadTps(Script().c_str()));
    progress.cancelAtReport = 1;  // the first word's progress answers 0
    // With 0 as the last argument the call runs synchronously and returns 0 because the first
    // report cancels. No work is done and only status 2 is seen.
    EXPECT_EQ(0, job->RenderBmp("/out/f", 0));
    EXPECT_TRUE(work->calls.empty());
    EXPECT_EQ((std::vector<int>{2}), progress.statuses);

    // The asynchronous form ends failed on the worker, with nothing written.
    progress.reports = 0;
    ASSERT_EQ(1, job->RenderBmp("/out/f", 1));
    ASSERT_TRUE(progress.WaitFinishes(1));
    EXPECT_EQ(1, progress.Finishes()[0]);
    job->CancelJob();
    EXPECT_TRUE(work->calls.empty());
    EXPECT_EQ(0u, job->Keys().Count());

    progress.cancelAtReport = 0;
    // The count itself is ignored; the call is made so that the speech is made again.
    job->GetVisualCount();
    EXPECT_GT(job->Keys().Count(), 0u) << "the speech is made again after the cancel";
    EXPECT_EQ((std::vector<int>{2, 2, 2}), progress.statuses) << "the synchronous form has no file stage";
}

// Even an empty text yields at least one key, and the wave's length matches the last key.
TEST_F(SpeechFixture, AnEmptyTextSpeaksOnlyItsPause) {
    ASSERT_EQ(1, job->LoadTps(WriteTextScript("empty.tps", "", {}).c_str()));
    ASSERT_EQ(1, job->ExportWave((::testing::TempDir() + "/empty.wav").c_str(), 0, 1));
    ASSERT_TRUE(progress.WaitFinishes(1));
    EXPECT_EQ(0, progress.Finishes()[0]);
    job->CancelJob();
    EXPECT_EQ((std::vector<int>{2, 1, 4}), progress.statuses);
    ASSERT_GE(job->Keys().Count(), 1u);
    EXPECT_NEAR(job->Voice().durationMs, job->Keys()[job->Keys().Count() - 1].time, 1.0);
}

// Each case rebuilds the job over a failing factory. Diagnostics are captured around the
// asynchronous run, and the job must finish with 1, print the expected reason and do no work.
TEST_F(SpeechFixture, AMissingEngineOrVoiceFailsClearly) {
    const std::string script = Script();
    struct Case {
        const char* name;
        SpeechEngineFactory factory;
        const char* message;
    } cases[] = {
        {"no engine",
         [](std::string* error) {
             *error = "espeak-ng cannot start (is espeak-ng-data installed?)";
             // A null adapter with a reason, as the espeak-ng factory gives when it cannot start.
             return std::unique_ptr<platform::speech::SpeechEngine>();
         },
         "TTS: no speech: espeak-ng cannot start (is espeak-ng-data installed?)\n"},
        {"no voice",
         [](std::string* error) {
             // An engine whose only mode names a voice espeak-ng does not have.
             struct NoVoice : platform::speech::SpeechEngine {
                 std::unique_ptr<platform::speech::SpeechEngine> real;
                 platform::speech::SpeechMode mode;
                 const std::vector<platform::speech::SpeechMode>& Modes() const override { return real->Modes(); }
                 const platform::speech::SpeechMode* FindMode(const platform::speech::ModeId&, uint32_t) const override {
                     return &mode;
                 }
                 bool Select(const platform::speech::SpeechMode& m, std::string* e) override { return real->Select(m, e); }
                 const platform::speech::SpeechMode* Selected() const override { return real->Selected(); }
                 void SetPitch(uint32_t v) override { real->SetPitch(v); }
                 void SetSpeed(uint32_t v) override { real->SetSpeed(v); }
                 void SetVolume(uint32_t v) override { real->SetVolume(v); }
                 uint32_t Pitch() const override { return real->Pitch(); }
                 uint32_t Speed() const override { return real->Speed(); }
                 uint32_t Volume() const override { return real->Volume(); }
                 void Inject(std::string_view t) override { real->Inject(t); }
                 void SetDestinationFile(const std::string& p) override { real->SetDestinationFile(p); }
                 platform::speech::SpeakResult Speak(std::string_view t, platform::speech::SpeechNotices& n,
                                                     std::string* e, const std::atomic<bool>* s) override {
                     return real->Speak(t, n, e, s);
                 }
                 void Stop() override { real->Stop(); }
             };
             auto e = std::make_unique<NoVoice>();
             e->real = EspeakEngineFactory()(error);
             e->mode.voice = "zz-nowhere";
             return std::unique_ptr<platform::speech::SpeechEngine>(std::move(e));
         },
         "TTS: no speech: espeak-ng has no voice 'zz-nowhere'\n"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Make(c.factory);
        ASSERT_EQ(1, job->LoadTps(script.c_str()));
        platform::diag::Capture capture;
        ASSERT_EQ(1, job->RenderBmp("/out/f", 1));
        ASSERT_TRUE(progress.WaitFinishes(1));
        EXPECT_EQ(1, progress.Finishes()[0]) << "the job ends at once";
        job->CancelJob();
        std::string said;
        for (const std::string& t : capture.texts()) said += t;
        EXPECT_NE(std::string::npos, said.find(c.message)) << said;
        EXPECT_TRUE(work->calls.empty());
        if (std::string(c.name) == "no voice") {
            // Only the voice failure is checked for kPlayerNoVoiceMode.
            EXPECT_EQ(kPlayerNoVoiceMode, job->Status());
        }
        // Cleared so that the next case's WaitFinishes(1) waits for that case's own finish.
        progress.finishes.clear();
        job.reset();
    }
}

TEST(PhoneMouths, FromTheMappingIni) {
    platform::speech::PhoneShapes shapes;
    std::string error;
    // Only IY and AA rows are given, so parsing stops at the first missing row, IH, and names it.
    ASSERT_TRUE(PhoneMouthsFromMapping(
        "[PhonemeToSpeechTargetMapping]\nNumSpeechTargets=3\nIY=0.85, 0.25, 0.6\nAA=0.5,0.9,0.2\n", shapes, &error) ==
                false);
    EXPECT_EQ("the mapping row IH lacks three weights", error);
    shapes = KernelPhoneMouths();
    ASSERT_EQ(41u, shapes.size());
    // Weights scale by 255 and truncate: 0.85 × 255 = 216.75 gives 216, 0.25 × 255 = 63.75 gives
    // 63, and 0.6 × 255 = 153.
    EXPECT_EQ(216, shapes["iy"].mouth.width);  // 0.85 x 255
    EXPECT_EQ(63, shapes["iy"].mouth.height);
    EXPECT_EQ(153, shapes["iy"].mouth.tension);
    EXPECT_EQ(0, shapes["m"].mouth.height);
    EXPECT_EQ(40, shapes["sil"].phone);
}

// SetupForJob can run again on one engine, rebuilding the adapter each time. The volume of 50
// gives 32767 in each half, and a speed of 999 lies outside 80..450, so the engine's own speed is
// used.
TEST(TtsEngine, RangeProbeAndVoiceModes) {
    CPlayerBase player;
    CTtsEngine tts(player, EspeakEngineFactory());
    tjm::TjmHeader model;
    model.volume = 50, model.pitch = 120, model.speed = 999;
    ASSERT_TRUE(tts.SetupForJob(model)) << tts.Error();
    int32_t lo = 0, hi = 0;
    tts.PitchRange(lo, hi);
    EXPECT_EQ(50, lo);
    EXPECT_EQ(250, hi);
    tts.SpeedRange(lo, hi);
    EXPECT_EQ(80, lo);
    EXPECT_EQ(450, hi);
    EXPECT_EQ(120, tts.GetPitch());
    EXPECT_EQ(175, tts.GetSpeed()) << "outside the engine's range: its own speed";
    EXPECT_EQ(32767u | 32767u << 16, tts.GetVolume());
    ASSERT_TRUE(tts.SelectedMode());
    EXPECT_EQ("en-us", tts.SelectedMode()->voice) << "all-zero identifier: the default voice";

    // A mode of the table by its identifier; an unknown one gives the default.
    platform::speech::ModeId id;
    // An identifier from the mode table selects that mode's voice.
    ASSERT_TRUE(platform::speech::ParseModeId("{E9C61724-B917-561F-AF27-E54C9A71E66F}", id));
    std::copy(id.begin(), id.end(), model.voiceMode);
    ASSERT_TRUE(tts.SetupForJob(model));
    EXPECT_EQ("en", tts.SelectedMode()->voice);
    // Flipping one bit makes the identifier unknown, so the default voice is chosen again.
    model.voiceMode[0] ^= 1;
    ASSERT_TRUE(tts.SetupForJob(model));
    EXPECT_EQ("en-us", tts.SelectedMode()->voice);
}

// A model's speed within the engine's range is its speed; one outside it (0, as models
// made without a speech setting hold, or a negative one) is no setting: the engine's own.
TEST(TtsEngine, ModelSpeedOutsideTheRangeIsTheEnginesOwn) {
    CPlayerBase player;
    CTtsEngine tts(player, EspeakEngineFactory());
    const struct {
        int32_t header, spoken;
    } cases[] = {{0, 175}, {-1, 175}, {79, 175}, {80, 80}, {175, 175}, {300, 300}, {450, 450}, {451, 175}};
    for (const auto& c : cases) {
        tjm::TjmHeader model;
        model.speed = c.header;
        ASSERT_TRUE(tts.SetupForJob(model)) << tts.Error();
        EXPECT_EQ(c.spoken, tts.GetSpeed()) << c.header;
        // ModelSpeed must agree with the speed that SetupForJob applied.
        EXPECT_EQ(c.spoken, ModelSpeed(tts, c.header)) << c.header;
    }
}
