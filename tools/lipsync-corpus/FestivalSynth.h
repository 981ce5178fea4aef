#pragma once
#include <string>

#include "tools/lipsync-corpus/PhoneMap.h"
#include "tools/lipsync-corpus/Utterance.h"

namespace corpus {

// festival's diphone voices, run as the `festival` program (--batch) on a small script in
// a private temporary folder. The script writes the wave, each segment's end and name, and
// each word's start and end, which are read back here. Segment names go through the phone
// table: "LANG:name" first, then the name, each also without stress digits and the length
// mark (":"), so one table serves the English, Italian and Finnish voices. A segment
// name outside the table is an error, never silence.
class FestivalSynth {
public:
    struct Voice {
        const char* name;      // festival's voice name, without the "voice_" of its function
        const char* language;  // prefix of language-specific rows of the phone table
    };
    static const Voice kVoices[];  // ked_diphone, lp_diphone, pc_diphone, suo_fi_lj_diphone, hy_fi_mv_diphone

    explicit FestivalSynth(const PhoneTable& table, std::string program = "festival");

    // Speaks `text`; durationStretch > 1 speaks slower. False with a reason for an unknown
    // voice, a festival failure, unreadable output or a segment outside the phone table.
    bool Speak(const std::string& voice, const std::string& text, double durationStretch, Utterance& out,
               std::string* error);

    // The engine phones of one segment name of a voice of `language`; empty when the table
    // has no row for it.
    std::vector<std::string> PhonesOf(const std::string& language, const std::string& segment) const;

private:
    const PhoneTable& table_;
    std::string program_;
};

// `text` as the inside of a Scheme string: backslash and double quote escaped, control
// characters as spaces.
std::string SchemeString(const std::string& text);

}  // namespace corpus
