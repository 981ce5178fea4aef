// The espeak-ng engine itself, with short sentences.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/io/FileIO.h"
#include "platform/speech/SpeechEngine.h"
#include "platform/wave/WavFile.h"

using namespace platform::speech;

namespace {

struct Recorder : SpeechNotices {
    std::vector<std::string> order;
    std::vector<uint32_t> visualTimes, wordTimes, positions;
    std::vector<int32_t> phones;
    std::function<void()> onWord;
    void AudioStart() override { order.push_back("start"); }
    void Visual(uint32_t t, int32_t phone, const uint8_t* mouth) override {
        if (order.empty() || order.back() != "visual") order.push_back("visual");
        visualTimes.push_back(t);
        phones.push_back(mouth ? phone : -2);
    }
    void WordPosition(uint32_t t, uint32_t position) override {
        wordTimes.push_back(t);
        positions.push_back(position);
        if (onWord) onWord();
    }
    void AudioStop() override { order.push_back("stop"); }
    void TextDataDone() override { order.push_back("done"); }
};

PhoneShapes Shapes() {
    PhoneShapes s;
    const char* names[] = {"sil", "hh", "eh", "l", "ow", "dh", "er", "w", "ax", "r", "d", "ih", "z", "k", "ay", "m", "ae"};
    for (int i = 0; i < int(std::size(names)); ++i) s[names[i]] = {i, {uint8_t(10 * i), 128, 0}};
    return s;
}

std::unique_ptr<SpeechEngine> Engine() {
    std::string error;
    auto e = MakeEspeakEngine(Shapes(), &error);
    EXPECT_TRUE(e) << error;
    return e;
}

}  // namespace

TEST(EspeakEngine, SpeaksTaggedTextToAWaveWithOrderedNotices) {
    auto engine = Engine();
    ASSERT_TRUE(engine);
    const SpeechMode* mode = engine->FindMode(ModeId{}, kFeatureVisual);
    ASSERT_TRUE(mode);
    std::string error;
    ASSERT_TRUE(engine->Select(*mode, &error)) << error;
    const std::string path = ::testing::TempDir() + "/espeak-hello.wav";
    engine->SetDestinationFile(path);
    const std::string tagged = "Hello \\spd=300\\\\pit=90\\there, big world.";
    Recorder r;
    ASSERT_EQ(SpeakResult::kSpoken, engine->Speak(tagged, r, &error)) << error;
    EXPECT_EQ((std::vector<std::string>{"start", "visual", "stop", "done"}), r.order);

    platform::wave::WavData wav;
    ASSERT_TRUE(platform::wave::ReadWavFile(path, wav, &error)) << error;
    EXPECT_EQ(22050u, wav.format.nSamplesPerSec);
    EXPECT_EQ(16, wav.format.wBitsPerSample);
    const uint32_t lengthMs = uint32_t(wav.data.size() / 2 * 1000 / 22050);
    ASSERT_GT(r.visualTimes.size(), 10u);
    EXPECT_EQ(lengthMs, r.visualTimes.back());
    for (size_t i = 1; i < r.visualTimes.size(); ++i) {
        EXPECT_LT(r.visualTimes[i - 1], r.visualTimes[i]);
        EXPECT_LE(r.visualTimes[i] - r.visualTimes[i - 1], 30u);
    }
    EXPECT_GT(std::count_if(r.phones.begin(), r.phones.end(), [](int32_t p) { return p > 0; }), 5)
        << "phones of the words have shapes";
    // Each word is reported at its offset in the tagged text, in order.
    const std::vector<uint32_t> words = {0, uint32_t(tagged.find("there")), uint32_t(tagged.find("big")),
                                         uint32_t(tagged.find("world"))};
    EXPECT_EQ(words, r.positions);
    for (size_t i = 1; i < r.wordTimes.size(); ++i) EXPECT_LE(r.wordTimes[i - 1], r.wordTimes[i]);

    // The stored settings stay what they were; the tags changed only that speech.
    EXPECT_EQ(175u, engine->Speed());
    engine->SetPitch(5);
    EXPECT_EQ(50u, engine->Pitch()) << "clamped to the bounds";
    engine->SetSpeed(0xFFFFFFFFu);
    EXPECT_EQ(450u, engine->Speed());
}

TEST(EspeakEngine, EveryModeOfTheTableHasItsVoice) {
    // A voice of the table is taken without starting espeak-ng; espeak-ng, once started (the
    // first Speak does that, here failing for want of a file), must know every one.
    auto engine = Engine();
    ASSERT_TRUE(engine);
    std::string error;
    Recorder r;
    EXPECT_EQ(SpeakResult::kFailed, engine->Speak("Hi.", r, &error));
    EXPECT_EQ("no speech mode is selected", error);
    for (const SpeechMode& mode : engine->Modes()) {
        error.clear();
        EXPECT_TRUE(engine->Select(mode, &error)) << mode.voice << ": " << error;
    }
}

TEST(EspeakEngine, AVoiceOfTheTableIsTakenBeforeEspeakStarts) {
    // Chosen before espeak-ng starts, the voice and the settings reach it when it does: at a
    // fast speed the words take clearly less time than at the default one.
    auto speak = [](uint32_t speed) {
        auto engine = Engine();
        std::string error;
        Recorder r;
        const SpeechMode* other = engine->FindMode(ModeId{}, kFeatureVisual);
        for (const SpeechMode& m : engine->Modes())
            if (m.voice != other->voice) other = &m;  // a voice other than the default
        EXPECT_TRUE(engine->Select(*other, &error)) << error;
        EXPECT_EQ(other->voice, engine->Selected()->voice);
        engine->SetSpeed(speed);
        EXPECT_EQ(speed, engine->Speed());
        const std::string wav = ::testing::TempDir() + "/early-" + std::to_string(speed) + ".wav";
        engine->SetDestinationFile(wav);
        EXPECT_EQ(SpeakResult::kSpoken, engine->Speak("One two three four five six.", r, &error)) << error;
        EXPECT_EQ(other->voice, engine->Selected()->voice);
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(platform::io::ReadFileBytes(wav, bytes));
        return bytes.size();
    };
    const size_t fast = speak(400), normal = speak(175);  // (the default speed)
    EXPECT_GT(fast, 1000u);
    EXPECT_LT(double(fast), 0.7 * double(normal)) << fast << " bytes at 400 words a minute, " << normal << " at the default";
}

TEST(EspeakEngine, StopsAndFailsClearly) {
    auto engine = Engine();
    ASSERT_TRUE(engine);
    std::string error;
    Recorder r;
    EXPECT_EQ(SpeakResult::kFailed, engine->Speak("Hi.", r, &error));
    EXPECT_EQ("no speech mode is selected", error);

    SpeechMode missing;
    missing.voice = "zz-nowhere";
    EXPECT_FALSE(engine->Select(missing, &error));
    EXPECT_EQ("espeak-ng has no voice 'zz-nowhere'", error);

    ASSERT_TRUE(engine->Select(engine->Modes()[0], &error));
    EXPECT_EQ(SpeakResult::kFailed, engine->Speak("Hi.", r, &error));
    EXPECT_EQ("the speech engine writes wave files only; no file is set", error);

    engine->SetDestinationFile(::testing::TempDir() + "/espeak-stop.wav");
    const std::atomic<bool> stopped{true};
    EXPECT_EQ(SpeakResult::kStopped, engine->Speak("Hi there.", r, &error, &stopped));
    EXPECT_TRUE(r.order.empty());
    // A notice may stop the engine: the rest of the notices are dropped, AudioStop comes.
    r.onWord = [&] { engine->Stop(); };
    EXPECT_EQ(SpeakResult::kStopped, engine->Speak("One two three four.", r, &error));
    EXPECT_EQ(1u, r.positions.size());
    EXPECT_EQ("stop", r.order.back());

    // Empty text: a wave with no words and a closing notice.
    Recorder empty;
    EXPECT_EQ(SpeakResult::kSpoken, engine->Speak("", empty, &error)) << error;
    EXPECT_TRUE(empty.positions.empty());
    EXPECT_FALSE(empty.visualTimes.empty());
}

TEST(EspeakEngine, EnginesOnTwoThreadsTakeTurns) {
    std::vector<std::unique_ptr<SpeechEngine>> engines;
    for (int i = 0; i < 2; ++i) {
        engines.push_back(Engine());
        ASSERT_TRUE(engines.back());
        ASSERT_TRUE(engines.back()->Select(engines.back()->Modes()[size_t(i)], nullptr));
        engines.back()->SetDestinationFile(::testing::TempDir() + "/espeak-thread" + std::to_string(i) + ".wav");
    }
    const std::string texts[2] = {"One two three.", "Four five six seven."};
    Recorder r[2];
    SpeakResult results[2];
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i)
        threads.emplace_back([&, i] { results[i] = engines[size_t(i)]->Speak(texts[i], r[i], nullptr); });
    for (auto& t : threads) t.join();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(SpeakResult::kSpoken, results[i]);
        EXPECT_EQ(size_t(3 + i), r[i].positions.size()) << texts[i];
    }
}

// Speaking starts no sound server and leaves nothing in the temporary or home folder, also
// without XDG_RUNTIME_DIR (where the sound server's client would make its folders there): the
// engine never plays. (In a process of its own, where espeak-ng has not started yet.)
TEST(EspeakEngine, StartsNoSoundServerAndLeavesNoFolders) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string place = ::testing::TempDir() + "/espeak-places-" + std::to_string(::getpid());
    std::filesystem::remove_all(place);
    std::filesystem::create_directories(place + "/tmp");
    std::filesystem::create_directories(place + "/home");
    const auto speak = [&] {
        ::unsetenv("XDG_RUNTIME_DIR");
        ::setenv("TMPDIR", (place + "/tmp").c_str(), 1);
        ::setenv("HOME", (place + "/home").c_str(), 1);
        auto engine = Engine();
        const SpeechMode* mode = engine ? engine->FindMode(ModeId{}, kFeatureVisual) : nullptr;
        std::string error;
        if (!mode || !engine->Select(*mode, &error)) std::exit(2);
        engine->SetDestinationFile(place + "/hello.wav");
        Recorder r;
        if (engine->Speak("Hello there.", r, &error) != SpeakResult::kSpoken) std::exit(3);
        const bool clean = std::filesystem::is_empty(place + "/tmp") && std::filesystem::is_empty(place + "/home");
        std::exit(clean ? 0 : 1);
    };
    EXPECT_EXIT(speak(), ::testing::ExitedWithCode(0), "");
    std::filesystem::remove_all(place);
}
