#pragma once
// The speech engine as the player sees it: speech modes named by 16-byte identifiers,
// pitch, speed and volume attributes with bounds, tagged text, a wave file as the audio
// destination, and the notices of one synthesis. Backends live in sub-folders (espeak/).
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::speech {

using ModeId = std::array<uint8_t, 16>;  // stored byte order of a GUID

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" <-> the stored bytes (first three groups
// little-endian). ParseModeId answers false for anything else.
bool ParseModeId(std::string_view text, ModeId& id);
std::string ModeIdText(const ModeId& id);

// Feature bits of a mode.
enum : uint32_t { kFeatureVisual = 64 };

struct SpeechMode {
    ModeId id{};
    std::string voice;     // the backend's voice name
    std::string language;  // e.g. "en-US"
    std::string gender;    // "male", "female"
    std::string name;
    uint32_t features = 0;
};

// A mouth shape: 0..255 each.
struct Mouth {
    uint8_t height = 0, width = 128, tension = 0;
};

// What the caller knows of a phone of the lip-sync phone set: its number and mouth.
struct PhoneShape {
    int32_t phone = -1;
    Mouth mouth;
};
using PhoneShapes = std::map<std::string, PhoneShape, std::less<>>;  // by phone name ("aa", "sil")

// The notices of one synthesis, delivered on the thread that called Speak after the
// audio exists, in time order (audio milliseconds from the start of the text).
class SpeechNotices {
public:
    virtual ~SpeechNotices() = default;
    virtual void AudioStart() {}
    // mouth: 8 bytes, height at 0, width at 1, tension at 7; null when the phone has no
    // shape. phone: the caller's phone number (-1 unknown).
    virtual void Visual(uint32_t /*timeMs*/, int32_t /*phone*/, const uint8_t* /*mouth*/) {}
    // position: 0-based byte offset in the tagged text of the word that begins.
    virtual void WordPosition(uint32_t /*timeMs*/, uint32_t /*position*/) {}
    virtual void AudioStop() {}
    virtual void TextDataDone() {}
};

enum class SpeakResult { kSpoken, kStopped, kFailed };

class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;

    virtual const std::vector<SpeechMode>& Modes() const = 0;
    // The mode with this identifier and every wanted feature; otherwise the default mode
    // (all-zero and unknown identifiers included). Null when the engine has no mode.
    virtual const SpeechMode* FindMode(const ModeId& id, uint32_t features) const = 0;
    // Selects a mode; false with a reason when its voice cannot be loaded.
    virtual bool Select(const SpeechMode& mode, std::string* error) = 0;
    virtual const SpeechMode* Selected() const = 0;

    // Attributes in the engine's units, clamped to its bounds on setting: pitch (Hz),
    // speed (words per minute), volume (left and right as two 16-bit halves).
    virtual void SetPitch(uint32_t pitch) = 0;
    virtual void SetSpeed(uint32_t speed) = 0;
    virtual void SetVolume(uint32_t volume) = 0;
    virtual uint32_t Pitch() const = 0;
    virtual uint32_t Speed() const = 0;
    virtual uint32_t Volume() const = 0;
    // Applies tags ("\pit=N\", "\spd=N\", "\vol=N\", "\rst\") to the attributes.
    virtual void Inject(std::string_view tags) = 0;

    // The audio destination: a wave file written when a synthesis ends (atomically).
    // An empty path means the wave-out device, which this engine does not drive.
    virtual void SetDestinationFile(const std::string& path) = 0;

    // Speaks tagged text (8-bit characters with "\...\" tags) to the destination, then
    // sends the notices. Stops early when `stop` becomes true or Stop is called.
    virtual SpeakResult Speak(std::string_view tagged, SpeechNotices& notices, std::string* error,
                              const std::atomic<bool>* stop = nullptr) = 0;
    // Ends a running Speak (any thread).
    virtual void Stop() = 0;
    // The longest speech a Speak makes, in ms (0: no limit): a text that speaks longer stops
    // there and fails with the reason, before the rest of its audio is made and held.
    virtual void SetLongestSpeech(uint32_t ms) { (void)ms; }
};

// The espeak-ng engine with its modes (data/speech/espeak-voices.tsv) and the
// espeak-to-phone table, giving mouths from `shapes`. espeak-ng starts when the engine first
// speaks (or selects a voice the modes do not list): a library that does not load, or
// espeak-ng that cannot start (no data), fails that call with the reason.
std::unique_ptr<SpeechEngine> MakeEspeakEngine(PhoneShapes shapes, std::string* error);

}  // namespace platform::speech
