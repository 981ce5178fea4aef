/*
 * Reads the mnemonic-to-phones table into a sorted map and looks mnemonics up with fallbacks.
 * Parse rejects the whole text at the first malformed row. BuiltinPhoneTable parses the embedded
 * text once, on first use.
 */
#include "platform/speech/espeak/PhoneTable.h"

#include <sstream>

#include "platform/speech/espeak/EspeakData.h"

namespace platform::speech {

bool PhoneTable::Parse(std::string_view text, std::string* error) {
    // Cleared first, so a new parse never merges with old rows and a failed one leaves the table
    // empty.
    rows_.clear();
    std::istringstream in{std::string(text)};
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const size_t tab = line.find('\t');
        std::vector<std::string> phones;
        if (tab != std::string::npos) {
            std::istringstream names(line.substr(tab + 1));
            for (std::string p; names >> p;) phones.push_back(p);
        }
        // A tab at 0 means an empty mnemonic.
        if (tab == std::string::npos || tab == 0 || phones.empty()) {
            if (error) *error = "phone table line " + std::to_string(number) + ": expected a mnemonic, a tab and phones";
            rows_.clear();
            return false;
        }
        // emplace leaves an existing key untouched.
        rows_.emplace(line.substr(0, tab), std::move(phones));  // the first row of a mnemonic wins
    }
    return true;
}

const std::vector<std::string>& PhoneTable::Lookup(std::string_view mnemonic) const {
    if (auto it = rows_.find(mnemonic); it != rows_.end()) return it->second;
    std::string bare;
    for (char c : mnemonic)
        if (c != '\'' && c != ',' && c != '%' && c != ':') bare += c;
    if (auto it = rows_.find(bare); it != rows_.end()) return it->second;
    // Then the first character alone, for example "aI" to "a".
    if (!mnemonic.empty())
        if (auto it = rows_.find(mnemonic.substr(0, 1)); it != rows_.end()) return it->second;
    // Returned by reference to the member, valid as long as the table lives.
    return silence_;
}

const PhoneTable& BuiltinPhoneTable() {
    static const PhoneTable table = [] {
        PhoneTable t;
        // A malformed row would leave the table empty, and then every Lookup gives silence.
        t.Parse(kEspeakPhoneTableText);
        return t;
    }();
    return table;
}

}  // namespace platform::speech
