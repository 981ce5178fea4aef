#pragma once
#include <climits>
#include <cstdint>
#include <vector>

namespace lipsync {

// The frame-indexed array of the aligner: item i exists for First() <= i <= Last();
// writing outside that range grows it to cover the new index (new items value-initialised).
template <class T>
class FrameArray {
public:
    bool IsEmpty() const { return items_.empty(); }
    int32_t First() const { return items_.empty() ? INT_MAX : first_; }
    int32_t Last() const { return items_.empty() ? INT_MIN : first_ + static_cast<int32_t>(items_.size()) - 1; }
    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    bool Has(int32_t i) const { return !items_.empty() && i >= first_ && i <= Last(); }

    // The item at i, growing the array first when i lies outside it.
    T& At(int32_t i) {
        if (items_.empty()) {
            first_ = i;
            items_.resize(1);
        } else if (i < first_) {
            items_.insert(items_.begin(), static_cast<size_t>(first_ - i), T{});
            first_ = i;
        } else if (i > Last()) {
            items_.resize(static_cast<size_t>(i - first_) + 1);
        }
        return items_[static_cast<size_t>(i - first_)];
    }
    const T& operator[](int32_t i) const { return items_[static_cast<size_t>(i - first_)]; }
    T& operator[](int32_t i) { return items_[static_cast<size_t>(i - first_)]; }
    void Clear() {
        items_.clear();
        first_ = 0;
    }

private:
    std::vector<T> items_;
    int32_t first_ = 0;
};

// One frame's features: log energy and cepstra c1..c12. Flag 0: ordinary frame; 128: the
// last frame; 255: no frame.
inline constexpr int32_t kFeatureCount = 13;
inline constexpr uint32_t kFlagLast = 128;
inline constexpr uint32_t kFlagNoFrame = 255;
struct FeatureRecord {
    uint32_t flag = 0;
    float value[kFeatureCount] = {};
};
using FeatureArray = FrameArray<FeatureRecord>;

}  // namespace lipsync
