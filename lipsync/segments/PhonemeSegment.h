#pragma once
#include <cstdint>
#include <string>

namespace lipsync {

// One timed phoneme of an alignment: lower-case name and id (empty and -1 until a known
// name is set), start and exclusive end in milliseconds.
class PhonemeSegment {
public:
    PhonemeSegment() = default;
    // An unknown name leaves name and id unset; start > end leaves both times 0.
    PhonemeSegment(const char* name, int32_t start, int32_t end);

    // 0 on success; eetArgumentFailure for a null or unknown name (nothing changes).
    int32_t SetName(const char* name);

    const std::string& GetName() const { return name_; }
    int32_t GetStart() const { return start_; }
    int32_t GetEnd() const { return end_; }
    int32_t GetPhonemeId() const { return id_; }
    int32_t GetDuration() const { return end_ - start_; }
    int32_t IsVowel() const;

private:
    std::string name_;
    int32_t start_ = 0;
    int32_t end_ = 0;
    int32_t id_ = -1;
};

}  // namespace lipsync
