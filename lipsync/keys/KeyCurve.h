#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "lipsync/keys/SpeechTargetKey.h"

namespace lipsync {

// A speech-target track: keys in non-decreasing time order; between two keys a cubic
// Bezier in the value (the keys' values and the handle values between them), laid linearly
// over the time between the keys.
class KeyCurve {
public:
    struct Point {
        double value = 0.0;
        double slope = 0.0;  // value per ms
    };

    // Keeps the time order; a key goes after existing keys of the same time.
    int32_t Insert(const SpeechTargetKey& key);
    void Clear() { keys_.clear(); }
    int32_t GetCount() const { return static_cast<int32_t>(keys_.size()); }
    const SpeechTargetKey& Key(int32_t index) const { return keys_[static_cast<size_t>(index)]; }
    SpeechTargetKey& Key(int32_t index) { return keys_[static_cast<size_t>(index)]; }
    const std::vector<SpeechTargetKey>& Keys() const { return keys_; }
    // Appends at the end without ordering (the caller keeps the order).
    void Append(const SpeechTargetKey& key) { keys_.push_back(key); }
    void RemoveAt(int32_t index) { keys_.erase(keys_.begin() + index); }

    int32_t FirstTime() const;  // INT32_MAX when empty
    int32_t LastTime() const;   // INT32_MIN when empty

    // Value and slope at time x; 0 and 0 outside the keys' span.
    Point Evaluate(double x) const;
    // Slopes at a key as reported to callers; throw eetRangeFailure outside 0..count-1.
    double InSlope(int32_t index) const;
    double OutSlope(int32_t index) const;
    // Handles a third of the way to each neighbour at the key's own value.
    int32_t SetFlatHandles();

    // The sum of several curves: one key per distinct input time with the summed value
    // and slopes; flat runs thinned. 0, or eetCatastrophicFailure for a flat run whose
    // summed slope is not 0.
    static int32_t Sum(std::span<const KeyCurve> inputs, KeyCurve& output);

private:
    std::vector<SpeechTargetKey> keys_;
};

}  // namespace lipsync
