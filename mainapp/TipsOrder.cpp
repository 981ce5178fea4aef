/*
 * Keeps a shuffled walk over the tips named in an IniFile. Load reads the count, the position and
 * the sequence, and builds a new sequence when the stored one is bad. Next advances through the
 * sequence, skipping marked tips and reshuffling when it reaches the end. Store writes this state
 * back for the next run.
 */
#include "mainapp/TipsOrder.h"

#include <charconv>
#include <algorithm>
#include <random>

namespace mainapp {

namespace {
constexpr const char* kConfig = "Config";
constexpr const char* kItem = "Item";
}  // namespace

void TipsOrder::NewOrder(uint32_t seed) {
    std::mt19937 random(seed);
    order_.assign(size_t(count_), -1);
    for (int v = 0; v < count_; ++v) {
        // Each value goes to a random slot, stepping forward with wrap-around to the next free
        // slot, which yields a permutation. With count 3 and draws 2, 2 and 1, value 0 goes to
        // slot 2, value 1 to slot 0 because slot 2 is taken, and value 2 to slot 1, giving {1, 2,
        // 0}.
        int at = int(random() % uint32_t(count_));
        while (order_[size_t(at)] != -1) at = (at + 1) % count_;
        order_[size_t(at)] = v;
    }
    current_ = 0;
}

bool TipsOrder::Load(const platform::io::IniFile& ini, uint32_t seed) {
    seed_ = seed;
    count_ = ini.GetInt(kConfig, "Count", 0);
    if (count_ < 1 || count_ > kMaxTips) {
        count_ = 0;
        order_.clear();
        return false;
    }
    current_ = ini.GetInt(kConfig, "Current", 0);
    if (current_ < 0 || current_ >= count_) current_ = 0;
    const std::string sequence = ini.GetString(kConfig, "Sequence");
    order_.assign(size_t(count_), 0);
    bool valid = !sequence.empty();
    size_t at = 0, filled = 0;
    // at may equal the size after a trailing comma, so an empty last field is parsed and marks the
    // sequence invalid. Fields beyond the count are ignored.
    while (valid && at <= sequence.size() && filled < order_.size()) {
        size_t comma = sequence.find(',', at);
        if (comma == std::string::npos) comma = sequence.size();
        const std::string field = sequence.substr(at, comma - at);
        int v = -1;
        const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), v);
        if (ec != std::errc() || end != field.data() + field.size() || v < 0 || v >= count_) valid = false;
        else order_[filled++] = v;
        at = comma + 1;
    }
    if (!valid) NewOrder(seed);
    return true;
}

bool TipsOrder::Next(const platform::io::IniFile& ini, std::string* text, std::string* image) {
    if (count_ < 1) return false;
    for (int pass = 0; pass < 2; ++pass) {
        bool found = false;
        while (current_ < count_) {
            const int tip = order_[size_t(current_)];
            const std::string t = ini.GetString(kItem, "Tips-" + std::to_string(tip), "*");
            // A missing key reads as "*", so missing and starred tips are both skipped, while an
            // empty text is still shown.
            if (!t.empty() && t[0] == '*') {
                ++current_;
                continue;
            }
            if (text) *text = t;
            if (image) *image = ini.GetString(kItem, "Image-" + std::to_string(tip), "*");
            ++current_;
            found = true;
            break;
        }
        // When the walk reaches the end, even right after the last tip was found, a new order with
        // the next seed starts at 0. The stored Current then points into that new order.
        if (current_ >= count_) NewOrder(++seed_);
        if (found) return true;
    }
    return false;
}

void TipsOrder::Store(platform::io::IniFile* ini, bool startUp) const {
    ini->SetString(kConfig, "StartUp", startUp ? "1" : "0");
    ini->SetString(kConfig, "Current", std::to_string(current_));
    std::string sequence;
    for (size_t i = 0; i < order_.size(); ++i) {
        if (i) sequence += ',';
        sequence += std::to_string(std::min(order_[i], kMaxTips));
    }
    ini->SetString(kConfig, "Sequence", sequence);
}

}  // namespace mainapp
