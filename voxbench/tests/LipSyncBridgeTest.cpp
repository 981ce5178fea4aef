// The lip-sync bridge with a scripted engine: the merge, silences, the wave fitted to the
// keys, failures with their messages and log lines, and the speed file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "EditorTestUtil.h"
#include "voxbench/UserFiles.h"

namespace {
using namespace voxtest;

// Mouth holds a key's mouth fields alone, with equality and printing, so whole tables compare in
// one EXPECT with readable failures.
struct Mouth {
    int32_t time;
    int width, height, tension;
    bool operator==(const Mouth&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Mouth& m) {
    return o << "{" << m.time << ": " << m.width << ", " << m.height << ", " << m.tension << "}";
}
std::vector<Mouth> Mouths(const TestEditor& e) {
    std::vector<Mouth> out;
    for (const VisualKey& k : e.Keys()) out.push_back({k.time, k.mouthWidth, k.mouthHeight, k.mouthTension});
    return out;
}

// Analyses a wave of `samples` 16-bit samples at 8000 Hz with the engine.
struct Outcome {
    int result = 0;
    std::vector<std::string> messages;
    std::vector<std::string> calls;
};
// FakeEngine and MessageBoxes are created before AnalysisWave so they capture its engine calls and
// message boxes. The WAV file gets the same sample count as the in-memory wave, and its bytes are
// all 9.
Outcome Analyse(TestEditor& editor, const DataRoot& root, TableEngine engine, size_t samples = 8000) {
    FakeEngine fake(std::move(engine));
    MessageBoxes boxes;
    editor.ApplyWindow(nullptr);
    editor.SetWave(std::vector<int16_t>(samples, 9), 8000);
    const std::string path = WriteWav(root.file("v.wav"), platform::wave::MakePcmFormat(8000, 16, 1),
                                      std::vector<uint8_t>(samples * 2, 9));
    Outcome r;
    r.result = editor.AnalysisWave(path.c_str());
    r.messages = boxes.texts;
    r.calls = fake.calls();
    return r;
}

// Target times are seconds on three tracks. The keys land on the union of their times, 0 to 500
// ms, and each track holds its last value until its next target. A track reads 0 before its first
// target, as height does at 0 ms. Values scale by 255 and are cut down: 0.2 gives 51, 0.5 gives
// 127 from 127.5, and 0.1 gives 25.
TEST(VoxBenchLipSync, StaggeredTargetsLoseNoKey) {
    DataRoot root;
    TableEngine engine;
    engine.targets = {{{0.0, 0.2}, {0.3, 0.4}}, {{0.1, 0.5}, {0.2, 0.6}, {0.5, 1.0}}, {{0.4, 0.1}}};
    TestEditor editor;
    const Outcome r = Analyse(editor, root, engine);
    ASSERT_EQ(0, r.result);
    EXPECT_EQ((std::vector<Mouth>{{0, 51, 0, 0}, {100, 51, 127, 0}, {200, 51, 153, 0}, {300, 102, 153, 0},
                                  {400, 102, 153, 25}, {500, 102, 255, 25}}),
              Mouths(editor));
    for (const VisualKey& k : editor.Keys()) {
        EXPECT_EQ(1, k.mouthPresent);
        EXPECT_EQ(128, k.expressionLevel);
    }
    EXPECT_EQ(1, editor.IsChanged());
    EXPECT_EQ("shutdown", r.calls.back()) << "the engine is shut down after the analysis";
}

// Phoneme 40 spans 1.2 to 1.5 s. Keys from 1200 ms up to 1499 ms take width 128 and the rest keep
// 127. The extra target at 1.499 s shows that the end at 1500 is excluded.
TEST(VoxBenchLipSync, SilenceClosesTheMouthFromStartToBeforeTheEnd) {
    DataRoot root;
    TableEngine engine;
    std::vector<std::pair<double, double>> width;
    for (int ms = 1100; ms <= 1600; ms += 100) width.push_back({ms / 1000.0, 0.5});
    width.push_back({1.499, 0.5});
    std::sort(width.begin(), width.end());
    engine.targets = {width, {}, {}};
    engine.phonemes = {{3, 1.0, 1.2}, {40, 1.2, 1.5}, {7, 1.5, 1.7}};
    TestEditor editor;
    ASSERT_EQ(0, Analyse(editor, root, engine, 16000).result);
    for (const VisualKey& k : editor.Keys())
        EXPECT_EQ(k.time >= 1200 && k.time < 1500 ? 128 : 127, k.mouthWidth) << k.time;
}

// The expected sizes are all multiples of 25 samples. 8000 samples plus a 40 ms lead-in of 320
// samples is 8320, which becomes 8325; 22060 becomes 22075; 22050 stays. The lead-in shifts every
// key by 40 ms, so the target at 0.5 s lands at 540 ms. TotalTime is samples / 8 ms, for example
// 8325 / 8 = 1040.625.
TEST(VoxBenchLipSync, FittingTheWaveToTheKeys) {
    DataRoot root;
    struct Case {
        const char* what;
        double first;
        size_t samples, expectedSamples;
        int leadIn;
    } cases[] = {
        {"a key at -40 ms", -0.04, 8000, 8325, 40},
        {"22,060 samples", 0.0, 22060, 22075, 0},
        {"22,050 samples", 0.0, 22050, 22050, 0},
    };
    for (const Case& c : cases) {
        TableEngine engine;
        engine.targets = {{{c.first, 0.5}, {0.5, 0.5}}, {}, {}};
        TestEditor editor;
        ASSERT_EQ(0, Analyse(editor, root, engine, c.samples).result) << c.what;
        EXPECT_EQ(c.expectedSamples * 2, editor.GetSampleBytes()) << c.what;
        EXPECT_EQ(c.leadIn, editor.GetLeadIn()) << c.what;
        EXPECT_EQ(0, editor.Keys()[0].time) << c.what;
        if (c.leadIn) {
            EXPECT_EQ(540, editor.Keys()[1].time);
            for (size_t i = 0; i < 640; ++i) ASSERT_EQ(0, editor.Samples()[i]) << i;
            EXPECT_EQ(9, editor.Samples()[640]);
        }
        EXPECT_DOUBLE_EQ(double(c.expectedSamples) / 8.0, editor.TotalTime()) << c.what;
    }
}

// Each step fails with 0x2001. The analyze step is keyed with its WAV path as the fake records it.
// Every failure returns 10, shows one message (the phonemes and start steps share theirs), and
// writes one log line with the code in hex in brackets and in decimal after (0x2001 is 8193),
// ending in a carriage return.
TEST(VoxBenchLipSync, EngineFailuresGiveTheirMessagesAndALogLine) {
    struct Case {
        std::string step;
        const char* message;
    } cases[] = {
        {"analyze", "Lipsync data generation failure !"}, {"targets", "Accessing Lipsync track failure !"},
        {"keys", "Accessing Lipsync key failure !"},      {"key", "Accessing Lipsync data failure !"},
        {"phonemes", "Accessing Lipsync phoneme failure !"}, {"start", "Accessing Lipsync phoneme failure !"},
    };
    for (const Case& c : cases) {
        DataRoot root;
        TableEngine engine;
        engine.targets = {{{0.0, 0.5}}};
        engine.phonemes = {{40, 0.0, 0.1}};
        TestEditor editor;
        editor.ApplyWindow(nullptr);
        const std::string wav = root.file("v.wav");
        engine.failAt[c.step == "analyze" ? "analyze " + wav : c.step] = 0x2001;
        const Outcome r = Analyse(editor, root, engine);
        EXPECT_EQ(10, r.result) << c.step;
        EXPECT_EQ(std::vector<std::string>{c.message}, r.messages) << c.step;
        std::ifstream log(voxbench::ErrorLogPath());
        std::string line;
        std::getline(log, line);
        EXPECT_EQ("[2001] engine error 8193\r", line) << c.step;
        EXPECT_FALSE(std::getline(log, line)) << "one line";
    }
}

// A library folder that does not exist makes the engine start fail with result 10 and one message.
// The log line is only checked for its bracketed prefix.
TEST(VoxBenchLipSync, AMissingDataFolderFailsTheStartWithOneLogLine) {
    DataRoot root;
    MessageBoxes boxes;
    TestEditor editor;
    editor.ApplyWindow(nullptr);
    editor.SetLibraryFolder(root.path() + "/nowhere/");
    editor.SetWave(Ramp(8000), 8000);
    const std::string wav = WriteWav(root.file("v.wav"), platform::wave::MakePcmFormat(8000, 16, 1), Bytes(Ramp(8000)));
    EXPECT_EQ(10, editor.AnalysisWave(wav.c_str()));
    EXPECT_EQ(std::vector<std::string>{"Unable to initialize Murmex library !"}, boxes.texts);
    std::ifstream log(voxbench::ErrorLogPath());
    std::string line;
    ASSERT_TRUE(std::getline(log, line));
    EXPECT_EQ('[', line[0]);
    EXPECT_NE(std::string::npos, line.find("] "));
    EXPECT_FALSE(std::getline(log, line)) << "one line";
}

// The stored 3000 and the measured 1000 average to 2000, which is written to the user's copy. From
// then on SpeedFileToRead returns that copy. An editor without samples writes nothing, so the file
// still holds 2000.
TEST(VoxBenchLipSync, TheSpeedFileIsAveraged) {
    DataRoot root;
    TestEditor editor;
    editor.ApplyWindow(nullptr);
    editor.SetLibraryFolder(root.path() + "/lib/");
    editor.GetAnalysisPerformance();
    // Without any speed file: 2000.
    editor.SetWave(Ramp(8000), 8000);
    std::filesystem::create_directories(root.path() + "/lib/OsculaData");
    const uint8_t stored[4] = {0xB8, 0x0B, 0, 0};  // 3000
    ASSERT_TRUE(platform::io::WriteFileAtomically(root.path() + "/lib/OsculaData/ParlamoPer.bin", stored));
    editor.PutAnalysisPerformance(1000);
    std::vector<uint8_t> written;
    ASSERT_TRUE(platform::io::ReadFileBytes(voxbench::SpeedFileToWrite(), written));
    EXPECT_EQ((std::vector<uint8_t>{0xD0, 0x07, 0, 0}), written) << "2000 in the user's copy";
    EXPECT_EQ(voxbench::SpeedFileToWrite(), voxbench::SpeedFileToRead(root.path() + "/lib/")) << "read first from now on";
    // No samples: nothing written.
    TestEditor empty;
    empty.PutAnalysisPerformance(9000);
    ASSERT_TRUE(platform::io::ReadFileBytes(voxbench::SpeedFileToWrite(), written));
    EXPECT_EQ((std::vector<uint8_t>{0xD0, 0x07, 0, 0}), written);
}

}  // namespace
