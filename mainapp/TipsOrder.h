#pragma once
// The Tip of the day's walk through "qvzotips.ini": the tip count, the position in a
// shuffled order kept between runs ("Config": Count, Current, Sequence, StartUp), the
// tips' texts and pictures ("Item": Tips-N, Image-N; a text beginning with "*", or a
// missing one, is skipped; "*" is no picture).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/io/IniFile.h"

namespace mainapp {

class TipsOrder {
public:
    static constexpr int kMaxTips = 999;

    // Count, Current and Sequence from the file's text; false when Count is outside 1 to
    // 999 (the dialog does not open). A Sequence that is empty or holds a number outside
    // 0 to count-1 makes a new order; a short one fills with 0.
    bool Load(const platform::io::IniFile& ini, uint32_t seed);
    // The next tip that is not skipped, in at most two passes over the order (a used-up
    // order is made anew); false when every tip is skipped.
    bool Next(const platform::io::IniFile& ini, std::string* text, std::string* image);
    // Writes StartUp, Current and Sequence (each value capped at 999) into `ini`.
    void Store(platform::io::IniFile* ini, bool startUp) const;

    int count() const { return count_; }
    int current() const { return current_; }
    const std::vector<int>& order() const { return order_; }
    void NewOrder(uint32_t seed);

private:
    int count_ = 0;
    int current_ = 0;
    uint32_t seed_ = 1;
    std::vector<int> order_;
};

}  // namespace mainapp
