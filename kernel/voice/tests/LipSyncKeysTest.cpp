// Mouth keys from the lip-sync engine: the merge, the closed mouth over silences and the
// voice fitted to the keys with a table-driven engine, and the engine steps and their
// failures as the keys see them.
#include <gtest/gtest.h>

#include <map>

#include "kernel/voice/KeyMerge.h"
#include "kernel/voice/LipSyncKeys.h"
#include "lipsync/bridge/tests/TableEngine.h"
#include "platform/diag/Diagnostics.h"

using namespace kernel;

namespace {

using lipsynctest::TableEngine;

// Width, height, tension and time of each key.
struct Mouth {
    // The fields run time, width, height, tension, the order the expected tables below are written
    // in; the defaulted == lets EXPECT_EQ compare whole vectors of them.
    int32_t time;
    int width, height, tension;
    bool operator==(const Mouth&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Mouth& m) {
    return o << "{" << m.time << ": " << m.width << ", " << m.height << ", " << m.tension << "}";
}
// Reduces each key to its time and three mouth values; the other VisualKey fields are checked
// separately where a test needs them.
std::vector<Mouth> Mouths(const KeyTable& keys) {
    std::vector<Mouth> out;
    for (const VisualKey& k : keys.Keys()) out.push_back({k.time, k.mouthWidth, k.mouthHeight, k.mouthTension});
    return out;
}

// A second of 16-bit silence-free voice at 8000 Hz.
JobVoice Voice(size_t samples = 8000) {
    // Every byte is 0x11, so the zero bytes of the fit's silence can be told from the original
    // samples; 8000 samples at 8000 Hz give a durationMs of 1000.
    JobVoice v;
    v.format = platform::wave::MakePcmFormat(8000, 16, 1);
    v.pcm.assign(samples * 2, 0x11);
    v.RecomputeDuration();
    return v;
}

struct Outcome {
    bool ok = false;
    KeyTable keys;
    JobVoice voice = Voice();
    std::string diagnostics;
};

// The capture is live for the whole call, and the key added beforehand checks that Analyze empties
// the table before it fills it.
Outcome Analyse(std::unique_ptr<TableEngine> engine, JobVoice voice = Voice()) {
    platform::diag::Capture capture;
    Outcome r;
    r.voice = std::move(voice);
    r.keys.Append(VisualKey{});  // an old key: replaced
    auto keys = MakeEngineLipSyncKeys(std::move(engine), "/data/OsculaData");
    r.ok = keys->Analyze("/voice.wav", r.voice, r.keys);
    r.diagnostics = capture.joined();
    return r;
}

// Takes one list of (seconds, value) keys per target, and the phonemes that the silence reader
// sees (none by default).
std::unique_ptr<TableEngine> Engine(std::vector<std::vector<std::pair<double, double>>> targets,
                                    std::vector<TableEngine::Phoneme> phonemes = {}) {
    auto e = std::make_unique<TableEngine>();
    e->targets = std::move(targets);
    e->phonemes = std::move(phonemes);
    return e;
}

}  // namespace

// Values scale as value times 255, truncated, so 0.5 gives 127 and 0.9 gives 229; target 0 is the
// width, 1 the height and 2 the tension, and a target with no key at a time carries its last
// value, or width 128 and tension 0 before its first.
TEST(LipSyncMerge, GoldenKeysFromTargetTables) {
    struct Case {
        const char* what;
        std::vector<std::vector<std::pair<double, double>>> targets;
        std::vector<Mouth> expected;
    };
    const std::vector<Case> cases = {
        {"all three targets at the same times give one key per time",
         {{{0.0, 0.5}, {0.1, 0.2}}, {{0.0, 0.1}, {0.1, 1.0}}, {{0.0, 0.0}, {0.1, 0.4}}},
         {{0, 127, 25, 0}, {100, 51, 255, 102}}},
        {"a time at which only target 1 has a key carries width and tension",
         {{{0.0, 0.5}}, {{0.0, 0.2}, {0.05, 0.8}}, {{0.0, 0.3}}},
         {{0, 127, 51, 76}, {50, 127, 204, 76}}},
        {"before any key of a target its carried value is the neutral one",
         {{}, {{0.2, 0.6}}, {}},
         {{200, 128, 153, 0}}},
        {"targets whose times differ are merged until every key is used (more times than any target has keys)",
         {{{0.0, 0.1}, {0.3, 0.2}}, {{0.1, 0.5}, {0.4, 0.6}}, {{0.2, 0.9}, {0.5, 1.0}}},
         {{0, 25, 0, 0}, {100, 25, 127, 0}, {200, 25, 127, 229}, {300, 51, 127, 229}, {400, 51, 153, 229},
          {500, 51, 153, 255}}},
        {"values are clamped to 0..255, never wrapped",
         {{{0.0, 1.01}}, {{0.0, -0.2}}, {{0.0, 7.0}}},
         {{0, 255, 0, 255}}},
        {"keys of the other targets make no key of their own but are used up",
         {{{0.0, 0.4}}, {{0.0, 0.4}}, {{0.0, 0.4}}, {{0.05, 1.0}, {0.1, 1.0}}},
         {{0, 102, 102, 102}}},
        {"times are whole ms, truncated toward zero; keys before the voice keep their time until the fit",
         {{{0.0019, 0.5}, {0.0421, 0.5}}, {}, {}},
         {{1, 127, 0, 0}, {42, 127, 0, 0}}},
        {"no targets at all", {}, {}},
    };
    for (const Case& c : cases) {
        // Two seconds lies past every key here and is a multiple of 25 samples, so the fit neither
        // lengthens nor rounds the voice and the times stay as merged.
        Outcome r = Analyse(Engine(c.targets), Voice(16000));  // two seconds: no padding at the end
        EXPECT_TRUE(r.ok) << c.what;
        EXPECT_EQ(c.expected, Mouths(r.keys)) << c.what;
        for (const VisualKey& k : r.keys.Keys()) {
            EXPECT_EQ(0, k.expressionIndex);
            EXPECT_EQ(128, k.expressionLevel);
            EXPECT_EQ(1, k.mouthPresent);
            EXPECT_EQ(0, k.tensionFlag);
            EXPECT_EQ(0, k.closeMouth);
        }
    }
}

// Phoneme id 40 marks silence, as in the engine keys; the last phoneme (id 3) is speech, so no
// span takes the extra end key.
TEST(LipSyncMerge, SilencesCloseTheMouthFromStartToBeforeTheEnd) {
    // Silence 0..100 ms and 300..400 ms; keys at 0, 50, 100, 299, 300 and 400 ms.
    auto e = Engine({{{0.0, 0.2}, {0.05, 0.2}, {0.1, 0.2}, {0.299, 0.2}, {0.3, 0.2}, {0.4, 0.2}},
                     {{0.0, 0.9}, {0.05, 0.9}, {0.1, 0.9}, {0.299, 0.9}, {0.3, 0.9}, {0.4, 0.9}},
                     {{0.0, 0.5}, {0.05, 0.5}, {0.1, 0.5}, {0.299, 0.5}, {0.3, 0.5}, {0.4, 0.5}}},
                    {{40, 0.0, 0.1}, {5, 0.1, 0.3}, {40, 0.3, 0.4}, {3, 0.4, 1.0}});
    Outcome r = Analyse(std::move(e));
    ASSERT_TRUE(r.ok);
    // Spans are half-open: 0 and 50 ms lie in the first silence, its end at 100 ms keeps the
    // speech values (51, 229, 127), 300 ms opens the second, and 400 ms, its end but not the
    // recording's, stays open.
    EXPECT_EQ((std::vector<Mouth>{{0, 128, 0, 0},
                                  {50, 128, 0, 0},
                                  {100, 51, 229, 127},
                                  {299, 51, 229, 127},
                                  {300, 128, 0, 0},
                                  {400, 51, 229, 127}}),
              Mouths(r.keys));
}

TEST(LipSyncMerge, TheMouthRestsBeforeTheFirstSoundAndFromTheEndOfTheLast) {
    // The engine's keys as it gives them: each track starts at the onset lead before the
    // first phoneme and ends at the last phoneme's end, with 0 there (a narrow, shut mouth).
    const std::vector<std::vector<std::pair<double, double>>> targets = {
        {{-0.3, 0.0}, {0.0, 0.5}, {0.2, 0.4}, {0.5, 0.5}, {1.0, 0.0}},
        {{-0.3, 0.0}, {0.0, 0.4}, {0.2, 0.8}, {0.5, 0.1}, {1.0, 0.0}},
        {{-0.3, 0.0}, {0.0, 0.1}, {0.2, 0.3}, {0.5, 0.0}, {1.0, 0.0}}};
    struct Case {
        const char* what;
        std::vector<TableEngine::Phoneme> phonemes;
        std::vector<Mouth> expected;  // times after the fit: 300 ms later
    };
    // Times follow the fit's 300 ms shift, so 0 is the engine's -0.3 s key. With phonemes, keys
    // before the first sound and from the end of the last rest at {128, 0, 0}, and keys in
    // silences close; with none there is neither a silence nor a sound span, and the engine's zero
    // keys at both ends stay.
    const std::vector<Case> cases = {
        {"speech from the start, silence after it",
         {{31, 0.0, 0.2}, {11, 0.2, 0.5}, {40, 0.5, 1.0}},
         {{0, 128, 0, 0}, {300, 127, 102, 25}, {500, 102, 204, 76}, {800, 128, 0, 0}, {1300, 128, 0, 0}}},
        {"speech to the end",
         {{40, 0.0, 0.2}, {11, 0.2, 1.0}},
         {{0, 128, 0, 0}, {300, 128, 0, 0}, {500, 102, 204, 76}, {800, 127, 25, 0}, {1300, 128, 0, 0}}},
        {"nothing but silence",
         {{40, 0.0, 1.0}},
         {{0, 128, 0, 0}, {300, 128, 0, 0}, {500, 128, 0, 0}, {800, 128, 0, 0}, {1300, 128, 0, 0}}},
        {"no phonemes: the keys stay as the engine gave them",
         {},
         {{0, 0, 0, 0}, {300, 127, 102, 25}, {500, 102, 204, 76}, {800, 127, 25, 0}, {1300, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        Outcome r = Analyse(Engine(targets, c.phonemes), Voice(16000));
        ASSERT_TRUE(r.ok) << c.what;
        EXPECT_EQ(c.expected, Mouths(r.keys)) << c.what;
    }
}

// The engine ends every target with a key of value 0 at the end of the analysis; for the
// width that is a pursed mouth. After a last silence nothing follows: the mouth ends at rest.
TEST(LipSyncMerge, TheSilenceThatEndsTheRecordingEndsAtRest) {
    // The last phoneme is the silence from 0.3 to 0.5 s, so its span runs to 501 ms and the
    // engine's closing keys at 500 ms become the rest mouth instead of width 0.
    auto e = Engine({{{0.1, 0.2}, {0.3, 0.5}, {0.5, 0.0}}, {{0.1, 0.9}, {0.3, 0.0}, {0.5, 0.0}}, {{0.1, 0.5}, {0.3, 0.0}, {0.5, 0.0}}},
                    {{5, 0.1, 0.3}, {40, 0.3, 0.5}});
    Outcome r = Analyse(std::move(e));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ((std::vector<Mouth>{{100, 51, 229, 127}, {300, 128, 0, 0}, {500, 128, 0, 0}}), Mouths(r.keys));
}

// The same voice whether its buffer has room for the silence (it grows in place, no second
// copy of the voice) or not (a new one).
TEST(LipSyncFit, AFirstKeyBeforeTheVoicePutsSilenceInFront) {
    // Room 0 reserves nothing beyond the samples; 1000 bytes exceed the 650 the fit adds (320
    // samples in front, 5 at the end), so the test expects the growth in place.
    for (const size_t room : {size_t(0), size_t(1000)}) {
        SCOPED_TRACE(room);
        auto e = Engine({{{-0.04, 0.5}, {0.5, 0.5}}, {}, {}});
        JobVoice voice = Voice(8000);  // 1000 ms
        voice.pcm.reserve(voice.pcm.size() + room);
        // The address is taken before the move into Analyse; a moved vector keeps its buffer, so
        // an equal address afterwards means no reallocation.
        const uint8_t* const buffer = voice.pcm.data();
        Outcome r = Analyse(std::move(e), std::move(voice));
        ASSERT_TRUE(r.ok);
        ASSERT_EQ(2u, r.keys.Count());
        // The -40 ms key moves to 0, and every other key moves by the same 40 ms, so 500 becomes
        // 540.
        EXPECT_EQ(0, r.keys[0].time);
        EXPECT_EQ(540, r.keys[1].time);
        // 40 ms at 8000 Hz is 320 samples of silence in front; 8320 samples are rounded up
        // to 8325, a multiple of 25.
        ASSERT_EQ(8325u * 2, r.voice.pcm.size());
        // Bytes 0 to 639 are the 320 silent samples in front, 640 to 16639 the original 0x11
        // samples, and the last 10 bytes the 5 samples of rounding.
        for (size_t i = 0; i < 640; ++i) ASSERT_EQ(0, r.voice.pcm[i]) << i;
        EXPECT_EQ(0x11, r.voice.pcm[640]);
        EXPECT_EQ(0x11, r.voice.pcm[640 + 16000 - 1]);
        for (size_t i = 640 + 16000; i < r.voice.pcm.size(); ++i) ASSERT_EQ(0, r.voice.pcm[i]) << i;
        EXPECT_DOUBLE_EQ(1040.625, r.voice.durationMs);
        if (room > 0) {
            EXPECT_EQ(buffer, r.voice.pcm.data()) << "the voice was copied though its buffer had room";
        }
    }
}

TEST(LipSyncFit, ALastKeyAfterTheVoiceLengthensItAndSamplesComeInTwentyFives) {
    struct Case {
        size_t samples;
        double lastKey;
        size_t expectedSamples;
    };
    for (const Case& c : std::vector<Case>{
             {8000, 1.1, 8800},    // 100 ms more
             {8010, 0.5, 8025},    // no key past the end: only rounded up to 25 samples
             {8000, 0.5, 8000},    // nothing to do
             {8000, 1.0004, 8000}, // 1000 ms: not after the end
         }) {
        // A first key at 0 ms puts no silence in front, so only the end of the voice may change.
        Outcome r = Analyse(Engine({{{0.0, 0.1}, {c.lastKey, 0.1}}, {}, {}}), Voice(c.samples));
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(c.expectedSamples * 2, r.voice.pcm.size()) << c.samples << " " << c.lastKey;
        EXPECT_EQ(0x11, r.voice.pcm[0]) << "nothing in front";
        EXPECT_EQ(0, r.keys[0].time);
    }
}

TEST(LipSyncEngineSteps, CallsInOrderWithTheDataFolderAndTheMappingFile) {
    auto e = Engine({{{0.0, 0.5}}, {{0.0, 0.5}}}, {{40, 0.0, 0.01}, {1, 0.01, 0.2}});
    TableEngine* engine = e.get();
    // The call log is shared with the engine, so this copy can still be read after the engine
    // moves into the keys object.
    auto calls = e->calls;
    auto keys = MakeEngineLipSyncKeys(std::move(e), "/data/OsculaData");
    JobVoice voice = Voice();
    KeyTable table;
    ASSERT_TRUE(keys->Analyze("/voice.wav", voice, table));
    // The first shutdown is Analyze stopping any earlier start-up; then come one keys/key pair per
    // target, id/start/end for each of the two phonemes, one free and the closing shutdown.
    EXPECT_EQ((std::vector<std::string>{"shutdown", "startup /data/OsculaData", "analyze /voice.wav", "targets", "keys",
                                        "key", "keys", "key", "phonemes", "id", "start", "end", "id", "start",
                                        "end", "free", "shutdown"}),
              *calls);
    EXPECT_EQ("/data/OsculaData/WimboMapping.ini", engine->mapping);
    EXPECT_EQ(30, engine->seen.frameRate);
    EXPECT_EQ(0, engine->seen.onsetFlag);
    EXPECT_EQ(-1, engine->seen.randomSeed);
}

// A failing startup makes neither a free nor a closing shutdown, and a failing analyze leaves
// nothing to free; any failure while reading, or in free itself, still gives exactly one free.
TEST(LipSyncEngineSteps, EveryEngineFailureFailsClearlyAndFreesTheAnalysisOnce) {
    struct Case {
        std::string step;
        int frees;
    };
    for (const Case& c : std::vector<Case>{{"startup /data/OsculaData", 0},
                                           {"analyze /voice.wav", 0},
                                           {"targets", 1},
                                           {"keys", 1},
                                           {"key", 1},
                                           {"phonemes", 1},
                                           {"id", 1},
                                           {"start", 1},
                                           {"end", 1},
                                           {"free", 1}}) {
        auto e = Engine({{{0.0, 0.5}}}, {{40, 0.0, 0.01}});
        e->failAt[c.step] = 0x20001071;
        auto calls = e->calls;
        Outcome r = Analyse(std::move(e));
        EXPECT_FALSE(r.ok) << c.step;
        EXPECT_EQ(0u, r.keys.Count()) << c.step;
        EXPECT_EQ(8000u * 2, r.voice.pcm.size()) << "the voice is left as it was";
        EXPECT_EQ(c.frees, std::count(calls->begin(), calls->end(), "free")) << c.step;
        // After a failed startup, RunAnalysis returns before its shutdown, so the last call is the
        // startup itself.
        if (c.step.rfind("startup", 0) != 0) {
            EXPECT_EQ("shutdown", calls->back()) << c.step << ": the engine is shut down again";
        }
        EXPECT_NE(std::string::npos, r.diagnostics.find("engine error " + std::to_string(0x20001071))) << c.step;
    }
    // A shut-down that fails after a good analysis fails too.
    auto e = Engine({{{0.0, 0.5}}});
    int shutdowns = 0;
    struct CountingEngine : TableEngine {
        int* count;
        // The first shutdown is the one Analyze makes before start-up; the second, after a good
        // analysis and free, returns an error, so Analyze fails and the keys stay empty.
        int32_t Shutdown() override { return ++*count == 2 ? 0x2000106B : 0; }
    };
    auto counting = std::make_unique<CountingEngine>();
    counting->targets = e->targets;
    counting->count = &shutdowns;
    Outcome r = Analyse(std::move(counting));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(0u, r.keys.Count());
}
