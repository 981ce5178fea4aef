/*
 * Appending keeps the list contiguous and every segment at least kMinSegmentMs long, and indexed
 * reads are bounds-checked.
 */
#include "lipsync/segments/PhonemeSegmentList.h"

#include <stdexcept>

#include "lipsync/ErrorType.h"

namespace lipsync {

int32_t PhonemeSegmentList::Append(const PhonemeSegment& segment) {
    // Subtracting in 64 bits keeps an end near INT32_MAX minus a negative start from overflowing
    // into a small value.
    if (int64_t(segment.GetEnd()) - segment.GetStart() < kMinSegmentMs) return eetArgumentFailure;
    // Only the first segment may start anywhere.
    if (!segments_.empty() && segment.GetStart() != GetLastEnd()) return eetArgumentFailure;
    segments_.push_back(segment);
    return eetSuccess;
}

const PhonemeSegment& PhonemeSegmentList::GetSegment(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= segments_.size()) throw std::out_of_range("invalid vector<T> subscript");
    return segments_[static_cast<size_t>(index)];
}

}  // namespace lipsync
