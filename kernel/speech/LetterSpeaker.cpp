/*
 * Speaks text with no audio: a thread walks the text one character each kCharacterMs, sending a
 * mouth for every character outside tags and word positions to the player. The recursive event
 * mutex guards position, mouth and state and is held around each notice, so a handler on that
 * thread may call Stop or Pause. Pause keeps position_, so Resume starts a new thread where the
 * old one stopped.
 */
#include "kernel/speech/LetterSpeaker.h"

#include <chrono>
#include <memory>

#include "kernel/player/PlayerRandom.h"

namespace kernel {

const CLetterSpeaker::Row CLetterSpeaker::kDigits[10] = {
    {64, 180, 0}, {80, 64, 128}, {32, 30, 128}, {81, 80, 0}, {32, 128, 60},
    {32, 200, 0}, {81, 160, 60}, {81, 120, 0}, {128, 100, 0}, {81, 90, 0},
};

const CLetterSpeaker::Row CLetterSpeaker::kLetters[26] = {
    {128, 64, 0}, {5, 150, 0},   {40, 100, 0},  {80, 200, 60}, {55, 80, 0},    {90, 128, 128}, {128, 64, 20},
    {140, 0, 128}, {15, 240, 0}, {80, 64, 80},  {100, 5, 0},   {85, 20, 0},    {0, 140, 0},    {32, 128, 0},
    {110, 70, 128}, {5, 120, 0}, {32, 60, 80},  {120, 80, 0},  {40, 120, 0},   {25, 70, 80},   {80, 30, 200},
    {15, 120, 0},  {150, 128, 200}, {80, 100, 0}, {64, 180, 0}, {10, 220, 80},
};

CLetterSpeaker::CLetterSpeaker(CPlayerBase& player, Sleep sleep, Random random)
    : player_(player), sleep_(std::move(sleep)), random_(std::move(random)) {
    if (!sleep_) sleep_ = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    if (!random_) {
        auto rng = std::make_shared<PlayerRandom>();
        // std::function needs a copyable callable, so the generator is shared through a pointer;
        // each draw is the 0..5 jitter added to the mouth width.
        random_ = [rng] { return rng->Random(0, 5, 0); };
    }
}

CLetterSpeaker::~CLetterSpeaker() { Stop(); }

int CLetterSpeaker::State() const {
    std::lock_guard lock(event_);
    return state_;
}

void CLetterSpeaker::Join() {
    // Joining its own thread would throw, so from a notice on the speaking thread this returns at
    // once.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void CLetterSpeaker::StartThread() {
    halt_ = false;
    // thread_ must not be joinable here or the assignment terminates the program; Speak and Resume
    // join first.
    thread_ = std::thread([this] { Run(); });
}

// Ends the thread after its current character; called from a notice it only asks.
void CLetterSpeaker::EndThread(int newState) {
    int was;
    {
        std::lock_guard lock(event_);
        was = state_;
        halt_ = true;
        if (was != 0) state_ = newState;
    }
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
    if (was != 0) player_.AudioStop();
}

void CLetterSpeaker::Speak(const char* text, size_t length) {
    Stop();
    Join();
    text_.assign(text ? text : "", text ? length : 0);
    position_ = 0;
    passedSeparator_ = false;
    {
        std::lock_guard lock(event_);
        player_.EngineNotice4(text_.c_str(), text_.c_str(), int(text_.size()));
        player_.AudioStart();
        state_ = 1;
    }
    StartThread();
}

void CLetterSpeaker::Stop() { EndThread(0); }

void CLetterSpeaker::Pause() {
    if (State() != 1) return;
    EndThread(2);
}

void CLetterSpeaker::Resume() {
    {
        std::lock_guard lock(event_);
        if (state_ != 2) return;
        state_ = 1;
        player_.AudioStart();
    }
    Join();
    StartThread();
}

void CLetterSpeaker::Run() {
    for (;;) {
        {
            std::lock_guard lock(event_);
            if (halt_) return;
            if (position_ >= text_.size()) break;
            const size_t i = position_++;
            const unsigned char c = static_cast<unsigned char>(text_[i]);
            const Row* row = nullptr;
            if (c >= '0' && c <= '9') row = &kDigits[c - '0'];
            else if (c >= 'a' && c <= 'z') row = &kLetters[c - 'a'];
            else if (c >= 'A' && c <= 'Z') row = &kLetters[c - 'A'];
            if (c == '\\') {
                // A tag runs to the next backslash and counts as one character.
                const size_t close = text_.find('\\', i + 1);
                // Example: a backslash, five characters and a backslash move position_ past the
                // tag; an unclosed tag or one over kLongestTag characters drops the rest of the
                // text, which then ends normally.
                if (close == std::string::npos || close - i - 1 > kLongestTag) {
                    position_ = text_.size();
                    break;
                }
                position_ = close + 1;
            } else {
                if (row) {
                    // Once any non-letter, non-digit character has been passed, each later letter
                    // or digit reports its 1-based position.
                    if (passedSeparator_) player_.WordPosition(0, uint32_t(i + 1));
                    mouth_[0] = row->height;
                    mouth_[7] = row->tension;
                    // Width eases halfway from the previous width and adds the jitter; example:
                    // previous 128 and row width 64 give 96 plus 0..5.
                    mouth_[1] = row->width == 0 ? 0 : uint8_t(uint8_t((mouth_[1] + row->width) / 2) + random_());
                } else {
                    passedSeparator_ = true;
                    if (c == '.' || c == ',' || c == ';' || c == ':') mouth_[0] = 0, mouth_[1] = 128;
                }
                player_.Visual(0, 0, 0, 0, mouth_);
            }
        }
        // Sleeping outside the lock lets Stop and Pause take it and set halt_ meanwhile.
        sleep_(kCharacterMs);
    }
    std::lock_guard lock(event_);
    // A stop during the last sleep already ended the speech; the end notices are not sent then.
    if (halt_) return;
    player_.EngineNotice5();
    player_.TextDataDone();
    player_.AudioStop();
    state_ = 0;
}

}  // namespace kernel
