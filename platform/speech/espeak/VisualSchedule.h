#pragma once
// The mouth notices of one synthesis: espeak-ng's phoneme events (mnemonic and audio
// time) become phones of the lip-sync phone set, and a mouth notice is made about every
// 30 ms of audio from the phone sounding then.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/speech/SpeechEngine.h"
#include "platform/speech/espeak/PhoneTable.h"

namespace platform::speech {

inline constexpr uint32_t kVisualStepMs = 30;

struct PhonemeEvent {
    uint32_t timeMs = 0;
    std::string mnemonic;
};

struct PhoneSpan {
    uint32_t startMs = 0, endMs = 0;
    std::string phone;
};

struct VisualNotice {
    uint32_t timeMs = 0;
    int32_t phone = -1;
    bool hasMouth = false;
    uint8_t mouth[8] = {};  // height at 0, width at 1, tension at 7
};

// Phone spans from the events (each event lasts until the next one, the last until
// `endMs`; a mnemonic of several phones shares its time evenly among them).
std::vector<PhoneSpan> PhoneSpans(const std::vector<PhonemeEvent>& events, uint32_t endMs, const PhoneTable& table);

// A notice at 0, 30, 60, ... ms while before `endMs`, and one at `endMs` (the silence after
// the last phone); each with the phone sounding at its time (silence outside every span).
std::vector<VisualNotice> VisualNotices(const std::vector<PhoneSpan>& spans, uint32_t endMs, const PhoneShapes& shapes);

}  // namespace platform::speech
