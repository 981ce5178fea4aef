#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace lipsync {

// One word found by an alignment with a transcript: its label and its times in ms.
class WordSegment {
public:
    WordSegment() = default;
    // A null text leaves the text empty; start > end leaves both times 0.
    WordSegment(const char* text, int32_t start, int32_t end) {
        SetText(text);
        if (start <= end) {
            start_ = start;
            end_ = end;
        }
    }
    // 0, or eetArgumentFailure (2) for a null text (nothing changes).
    int32_t SetText(const char* text) {
        if (!text) return 2;
        text_ = text;
        return 0;
    }
    const std::string& GetText() const { return text_; }
    int32_t GetStart() const { return start_; }
    int32_t GetEnd() const { return end_; }

private:
    std::string text_;
    int32_t start_ = 0;
    int32_t end_ = 0;
};

// The word list: appended at the end without checks.
using WordSegmentList = std::vector<WordSegment>;

}  // namespace lipsync
