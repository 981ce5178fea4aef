#pragma once
// espeak-ng phoneme mnemonics -> phones of the lip-sync phone set, read from the table
// data/phones/espeak-to-phone.tsv (mnemonic, tab, phone names separated by blanks).
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform::speech {

class PhoneTable {
public:
    // Rows of the table text; '#' lines and blank lines are skipped. False with the line
    // number for a row without a tab or without phones.
    bool Parse(std::string_view text, std::string* error = nullptr);
    // The phones of a mnemonic: as given, then without stress marks (' , %) and the length
    // mark (:), then its first character; otherwise {"sil"}.
    const std::vector<std::string>& Lookup(std::string_view mnemonic) const;
    size_t Size() const { return rows_.size(); }

private:
    std::map<std::string, std::vector<std::string>, std::less<>> rows_;
    std::vector<std::string> silence_{"sil"};
};

// The table built into the adapter.
const PhoneTable& BuiltinPhoneTable();

}  // namespace platform::speech
