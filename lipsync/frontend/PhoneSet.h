#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace lipsync {

// Flat copy of one phone entry, indexed by phone index.
struct PhoneRecord {
    char name[16] = {};
    float prior = 0.0f;
    int32_t minFrames = 0;
    float selfLoop = 0.0f;
    float exit = 0.0f;
};

// The phones the networks tell apart, in network output order, with the decoder's
// per-phone constants.
class TPhoneSet {
public:
    void Append(const char* name, float prior, int32_t minFrames, float selfLoop, float exit);
    // Copy out the first entry (cursor after it) / the entry at the cursor (advancing);
    // false when there is no entry there.
    bool First(std::string& name, float& prior, int32_t& minFrames, float& selfLoop, float& exit);
    bool Next(std::string& name, float& prior, int32_t& minFrames, float& selfLoop, float& exit);
    bool AtEnd() const { return cursor_ > entries_.size(); }
    bool IsEmpty() const { return entries_.empty(); }
    int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
    // The 41 phones of the networks (sil first, then alphabetical).
    void LoadStandard();
    // The list as phone records, in list order.
    std::vector<PhoneRecord> Records();

private:
    struct Entry {
        std::string name;
        float prior;
        int32_t minFrames;
        float selfLoop;
        float exit;
    };
    bool copyAt(size_t index, std::string& name, float& prior, int32_t& minFrames, float& selfLoop, float& exit);
    std::vector<Entry> entries_;
    size_t cursor_ = 0;  // one past the entry last copied out (entries_.size() + 1 once past the end)
};

inline constexpr int32_t kStandardPhoneCount = 41;

}  // namespace lipsync
