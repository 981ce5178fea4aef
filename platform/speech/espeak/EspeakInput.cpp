/*
 * Turns tagged text into the byte string espeak-ng reads, along with a map from each byte to an
 * offset in the tagged text, and converts the adapter's pitch, speed and volume units to
 * espeak-ng's. BuildEspeakInput updates the caller's Attributes at each tag and writes the new
 * value as an embedded command. Text bytes are copied, with control bytes turned into spaces.
 * Command bytes, and blanks right after them, take the offset of the next spoken character.
 */
#include "platform/speech/espeak/EspeakInput.h"

#include <algorithm>

#include "platform/speech/TaggedText.h"

namespace platform::speech {

int EspeakPitch(uint32_t hz) {
    const uint32_t p = std::clamp(hz, kPitchMin, kPitchMax);
    // Linear over 50..250 Hz, rounded to nearest by the added half range: 150 Hz gives
    // (10000+100)/200 = 50, 50 Hz gives 0, 250 Hz gives 100.
    return int((p - kPitchMin) * 100 + (kPitchMax - kPitchMin) / 2) / int(kPitchMax - kPitchMin);
}

int EspeakRate(uint32_t wpm) { return int(std::clamp(wpm, kSpeedMin, kSpeedMax)); }

int EspeakVolume(uint32_t volume) {
    // The louder 16-bit half is scaled to 0..100 with rounding: 0xFFFFFFFF gives 100, a half of
    // 0x8000 gives 50.
    const uint32_t loud = std::max(volume & 0xFFFFu, volume >> 16);
    return int((loud * 100 + 32767) / 65535);
}

namespace {

// Pitch and speed are clamped as they are stored; volume is kept raw and only scaled when written
// as a command.
void Apply(const TextPiece& tag, Attributes& a) {
    switch (tag.tag) {
    case TagKind::kPitch: a.pitch = std::clamp(tag.value, kPitchMin, kPitchMax); break;
    case TagKind::kSpeed: a.speed = std::clamp(tag.value, kSpeedMin, kSpeedMax); break;
    case TagKind::kVolume: a.volume = tag.value; break;
    case TagKind::kReset: a = Attributes{}; break;
    case TagKind::kOther: break;
    }
}

// Ctrl-A, the decimal value, then the letter: pitch 150 Hz gives "\x01" "50P".
void Command(std::string& out, int value, char letter) {
    out += '\x01';
    out += std::to_string(value);
    out += letter;
}

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

EspeakInput BuildEspeakInput(std::string_view tagged, Attributes& attributes) {
    EspeakInput in;
    const std::vector<TextPiece> pieces = SplitTaggedText(tagged);
    in.text.reserve(tagged.size() + 16);
    // Bytes of commands (and blanks after them) wait for the next spoken character: espeak
    // reports a word that follows a command at the command.
    size_t pending = 0;
    // Rewrites the offsets of the last `pending` bytes, which are the commands and blanks waiting
    // since the last spoken character.
    auto settle = [&](uint32_t offset) {
        for (size_t i = in.offsets.size() - pending; i < in.offsets.size(); ++i) in.offsets[i] = offset;
        pending = 0;
    };
    for (const TextPiece& p : pieces) {
        if (p.isTag) {
            Apply(p, attributes);
            const size_t before = in.text.size();
            switch (p.tag) {
            case TagKind::kPitch: Command(in.text, EspeakPitch(attributes.pitch), 'P'); break;
            case TagKind::kSpeed: Command(in.text, EspeakRate(attributes.speed), 'S'); break;
            case TagKind::kVolume: Command(in.text, EspeakVolume(attributes.volume), 'A'); break;
            case TagKind::kReset:
                Command(in.text, EspeakPitch(attributes.pitch), 'P');
                Command(in.text, EspeakRate(attributes.speed), 'S');
                Command(in.text, EspeakVolume(attributes.volume), 'A');
                break;
            case TagKind::kOther: break;
            }
            // New command bytes take the tag's own offset until settled; kOther adds no bytes, so
            // it adds nothing to pending.
            in.offsets.resize(in.text.size(), p.offset);
            pending += in.text.size() - before;
            continue;
        }
        const unsigned char u = static_cast<unsigned char>(p.c);
        // Control bytes other than blanks, and DEL, become spaces, so a Ctrl-A in the text cannot
        // start a command.
        const char c = (u < 0x20 && !Blank(p.c)) || u == 0x7F ? ' ' : p.c;
        // Settle before appending, so that in "Hello \spd=300\\pit=90\there" both commands take
        // the offset of "there".
        if (!Blank(c) && pending) settle(p.offset);
        in.text += c;
        in.offsets.push_back(p.offset);
        if (Blank(c) && pending) ++pending;
    }
    // Commands with no text after them point at the end of the tagged text.
    if (pending) settle(uint32_t(tagged.size()));
    return in;
}

void ApplyTags(std::string_view tags, Attributes& attributes) {
    for (const TextPiece& p : SplitTaggedText(tags))
        if (p.isTag) Apply(p, attributes);
}

}  // namespace platform::speech
