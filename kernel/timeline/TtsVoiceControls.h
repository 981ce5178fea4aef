#pragma once
#include <cstdint>

namespace kernel {

// What the script timeline needs of a speech engine: its pitch and speed ranges and the
// three voice settings. The speech adapter implements it.
class TtsVoiceControls {
public:
    virtual ~TtsVoiceControls() = default;
    virtual void PitchRange(int32_t& min, int32_t& max) const = 0;
    virtual void SpeedRange(int32_t& min, int32_t& max) const = 0;
    virtual void SetPitch(int32_t pitch) = 0;
    virtual void SetSpeed(int32_t speed) = 0;
    virtual void SetVolume(uint32_t volume) = 0;  // left and right as two 16-bit halves
};

}  // namespace kernel
