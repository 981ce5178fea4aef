/*
 * Stores a key's time, snapped value and two handles, and normalises each handle value against the
 * key's value as it is set.
 */
#include "lipsync/keys/SpeechTargetKey.h"

#include <cmath>

#include "lipsync/ErrorType.h"
#include "lipsync/util/Scores.h"

namespace lipsync {

SpeechTargetKey::SpeechTargetKey(int32_t time, double value, const KeyHandle& in, const KeyHandle& out) {
    // The value is set before the handles so that their snapping compares against the new value.
    SetTime(time);
    SetValue(value);
    SetInHandle(in);
    SetOutHandle(out);
}

int32_t SpeechTargetKey::SetValue(double x) {
    value_ = std::fabs(x) < kSnapEpsilon ? 0.0 : x;
    return eetSuccess;
}

int32_t SpeechTargetKey::setHandle(KeyHandle& target, const KeyHandle& handle) {
    if (handle.mode != 0 && handle.mode != 1) return eetRangeFailure;
    if (handle.mode == 0) {
        target = KeyHandle{0, 0.0, 0.0};
        return eetSuccess;
    }
    target.mode = 1;
    target.time = handle.time;
    target.value = std::fabs(handle.value - value_) < kSnapEpsilon ? value_ : handle.value;
    return eetSuccess;
}

// Handle values are scaled but not snapped again, and handle times are left unchanged.
int32_t SpeechTargetKey::Scale(double x) {
    value_ *= x;
    in_.value *= x;
    out_.value *= x;
    return eetSuccess;
}

}  // namespace lipsync
