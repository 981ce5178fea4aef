#pragma once
#include <cstdint>
#include <vector>

#include "lipsync/segments/PhonemeSegment.h"

namespace lipsync {

// The shortest segment a list accepts: one analysis frame.
inline constexpr int32_t kMinSegmentMs = 16;

// Phoneme segments in time order, each starting where the one before ends.
class PhonemeSegmentList {
public:
    // 0, or eetArgumentFailure for a segment shorter than kMinSegmentMs or one that does
    // not start at the end of the last segment.
    int32_t Append(const PhonemeSegment& segment);
    int32_t GetCount() const { return static_cast<int32_t>(segments_.size()); }
    // Throws std::out_of_range ("invalid vector<T> subscript") outside 0..count-1.
    const PhonemeSegment& GetSegment(int32_t index) const;
    int32_t GetLastEnd() const { return segments_.empty() ? 0 : segments_.back().GetEnd(); }
    void Clear() { segments_.clear(); }
    void SetUnaligned(bool flag) { unaligned_ = flag ? 1 : 0; }
    bool IsUnaligned() const { return unaligned_ != 0; }

private:
    std::vector<PhonemeSegment> segments_;
    uint8_t unaligned_ = 1;
};

}  // namespace lipsync
