#pragma once
#include <cstdint>

namespace kernel {

// What the script timeline needs of a speech engine: its pitch and speed ranges, its own
// speed and the three voice settings. The speech adapter implements it.
class TtsVoiceControls {
public:
    virtual ~TtsVoiceControls() = default;
    virtual void PitchRange(int32_t& min, int32_t& max) const = 0;
    virtual void SpeedRange(int32_t& min, int32_t& max) const = 0;
    // The speed the engine speaks at when nothing sets one.
    virtual int32_t DefaultSpeed() const = 0;
    virtual void SetPitch(int32_t pitch) = 0;
    virtual void SetSpeed(int32_t speed) = 0;
    virtual void SetVolume(uint32_t volume) = 0;  // left and right as two 16-bit halves
};

// The speed a model's header asks for as the engine takes it: a value outside the engine's
// range (0 above all, which many models hold) is no setting and reads as the engine's own.
int32_t ModelSpeed(const TtsVoiceControls& engine, int32_t headerSpeed);

}  // namespace kernel
