/*
 * Tests the letter-driven substitute speaker against a player that logs every notice as text. Each
 * case speaks a short text, waits with Join and compares the log. The sleeps are only recorded and
 * the random draws are fixed, so the mouth values repeat exactly.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "kernel/speech/LetterSpeaker.h"

using namespace kernel;

namespace {

// The log takes a lock because the speaker, which is later joined, may call the player from its
// own thread. Visual logs mouth bytes 0, 1 and 7 and then runs an optional hook.
struct Notes : CPlayerBase {
    std::mutex m;
    std::vector<std::string> log;
    std::function<void()> onVisual;
    void Add(std::string s) {
        std::lock_guard l(m);
        log.push_back(std::move(s));
    }
    int AudioStart() override { return Add("start"), 0; }
    int AudioStop() override { return Add("stop"), 0; }
    int Visual(uint32_t, int, int, uint32_t, const uint8_t* mouth) override {
        Add("mouth " + std::to_string(mouth[0]) + " " + std::to_string(mouth[1]) + " " + std::to_string(mouth[7]));
        if (onVisual) onVisual();
        return 0;
    }
    int EngineNotice4(const void*, const void*, int n) override { return Add("text " + std::to_string(n)), 0; }
    int EngineNotice5() override { return Add("notice5"), 0; }
    int WordPosition(uint32_t, uint32_t p) override { return Add("word " + std::to_string(p)), 0; }
    int TextDataDone() override { return Add("done"), 0; }
};

std::vector<std::string> SpeakAll(const std::string& text, Notes& notes, std::vector<int>* sleeps = nullptr) {
    int draw = 0;
    CLetterSpeaker speaker(
        notes, [sleeps](int ms) { if (sleeps) sleeps->push_back(ms); }, [&draw] { return draw++ % 6; });
    speaker.Speak(text.data(), text.size());
    speaker.Join();
    EXPECT_EQ(0, speaker.State());
    return notes.log;
}

}  // namespace

TEST(LetterSpeaker, HiAndAFullStop) {
    Notes notes;
    // The random draws are 0, 1, 2, ...: "i" gets (0 + 240) / 2 + 0.
    EXPECT_EQ((std::vector<std::string>{"text 3", "start", "mouth 140 0 128", "mouth 15 120 0", "mouth 0 128 0",
                                        "notice5", "done", "stop"}),
              SpeakAll("Hi.", notes));
}

TEST(LetterSpeakerGolden, DigitsLettersTagsAndWords) {
    Notes notes;
    std::vector<int> sleeps;
    // A: (0 + 64) / 2 + 0; b: (32 + 150) / 2 + 1; the blank keeps the mouth and starts the
    // word notices; 1: (92 + 64) / 2 + 2; the tag is skipped as one character; z: (80 + 220) / 2 + 3;
    // the full stop closes the mouth and keeps the tension.
    EXPECT_EQ((std::vector<std::string>{"text 11", "start", "mouth 128 32 0", "mouth 5 92 0", "mouth 5 92 0", "word 4",
                                        "mouth 80 80 128", "word 10", "mouth 10 153 80", "mouth 0 128 80", "notice5",
                                        "done", "stop"}),
              SpeakAll("Ab 1\\tag\\z.", notes, &sleeps));
    // There are seven sleeps, one for each of A, b, the blank, 1, the tag, z and the full stop,
    // with the tag counting as one.
    EXPECT_EQ(std::vector<int>(7, CLetterSpeaker::kCharacterMs), sleeps);

    // A tag without its closing backslash ends the speech there.
    Notes cut;
    // "text 7" is the full length of the text. Only b gets a mouth before the unclosed tag ends
    // the speech, and the closing notices still follow.
    EXPECT_EQ((std::vector<std::string>{"text 7", "start", "mouth 5 75 0", "notice5", "done", "stop"}),
              SpeakAll("b\\never", cut));
}

TEST(LetterSpeaker, StopFromInsideANoticeEndsAfterThatCharacter) {
    Notes notes;
    CLetterSpeaker speaker(notes, [](int) {}, [] { return 0; });
    // Stopping from the first Visual notice leaves one mouth. The closing notices other than
    // "stop" are skipped, yet State still returns 0 after Join.
    notes.onVisual = [&] { speaker.Stop(); };
    speaker.Speak("abc", 3);
    speaker.Join();
    EXPECT_EQ((std::vector<std::string>{"text 3", "start", "mouth 128 32 0", "stop"}), notes.log);
    EXPECT_EQ(0, speaker.State());
}
