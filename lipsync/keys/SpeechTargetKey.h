#pragma once
#include <cstdint>

namespace lipsync {

// A handle beside a key: mode 0 (none: time and value 0) or 1 (set).
struct KeyHandle {
    int32_t mode = 0;
    double time = 0.0;   // ms
    double value = 0.0;
};

// A timed key of a speech-target curve. The value snaps to 0 below 2^-51 in magnitude, and
// a handle value within 2^-51 of the key's value equals it.
class SpeechTargetKey {
public:
    SpeechTargetKey() = default;
    SpeechTargetKey(int32_t time, double value, const KeyHandle& in, const KeyHandle& out);

    int32_t SetTime(int32_t ms) {
        time_ = ms;
        return 0;
    }
    int32_t SetValue(double x);
    // eetRangeFailure for a mode other than 0 or 1 (nothing changes).
    int32_t SetInHandle(const KeyHandle& handle) { return setHandle(in_, handle); }
    int32_t SetOutHandle(const KeyHandle& handle) { return setHandle(out_, handle); }
    // Multiplies the value and both handle values.
    int32_t Scale(double x);

    int32_t GetTime() const { return time_; }
    double GetValue() const { return value_; }
    const KeyHandle& GetInHandle() const { return in_; }
    const KeyHandle& GetOutHandle() const { return out_; }

private:
    int32_t setHandle(KeyHandle& target, const KeyHandle& handle);

    int32_t time_ = 0;
    double value_ = 0.0;
    KeyHandle in_{1, 0.0, 0.0};
    KeyHandle out_{1, 0.0, 0.0};
};

}  // namespace lipsync
