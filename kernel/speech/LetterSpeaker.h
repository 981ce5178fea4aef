#pragma once
// The letter-driven substitute speaker of the on-screen player: every character of the
// text becomes a mouth shape, one each 80 ms, on a thread of its own. The kernel never
// uses it.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "kernel/player/PlayerBase.h"

namespace kernel {

class CLetterSpeaker {
public:
    using Sleep = std::function<void(int ms)>;
    using Random = std::function<int()>;  // 0..5

    // Sleeps with the system clock and draws from a clock-seeded generator unless given.
    explicit CLetterSpeaker(CPlayerBase& player, Sleep sleep = {}, Random random = {});
    ~CLetterSpeaker();
    CLetterSpeaker(const CLetterSpeaker&) = delete;
    CLetterSpeaker& operator=(const CLetterSpeaker&) = delete;

    void Speak(const char* text, size_t length);
    void Stop();
    void Pause();
    void Resume();
    int State() const;  // 0 idle, 1 speaking, 2 paused
    // Waits until the speaking thread has ended (tests).
    void Join();

    // Attributes are accepted and ignored.
    void SetPitch(int32_t) {}
    void SetSpeed(int32_t) {}
    void SetVolume(uint32_t) {}

    // Mouth rows (height, width, tension) of the digits and letters.
    struct Row {
        uint8_t height, width, tension;
    };
    static const Row kDigits[10];
    static const Row kLetters[26];
    static constexpr int kCharacterMs = 80;
    static constexpr size_t kLongestTag = 64;

private:
    void Run();
    void StartThread();
    void EndThread(int newState);

    CPlayerBase& player_;
    Sleep sleep_;
    Random random_;
    std::string text_;
    size_t position_ = 0;
    bool passedSeparator_ = false;
    uint8_t mouth_[8] = {};  // height, width, ..., tension
    mutable std::recursive_mutex event_;  // held around every notice and state change (a notice may stop)
    int state_ = 0;
    bool halt_ = false;
    std::thread thread_;
};

}  // namespace kernel
