#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

namespace corpus {

// The engine's 41 phone names ("sil" and the 40 ARPAbet phones).
const std::set<std::string>& EnginePhones();

// A flite segment name as an engine phone: "pau" is silence, every other name must already
// be one of the engine's phones. Empty for a name outside the set.
std::string FlitePhone(const std::string& segmentName);

// Synthesiser phone names -> engine phones: espeak-ng's mnemonics
// (data/phones/espeak-to-phone.tsv) and festival's segment names
// (data/phones/festival-to-phone.tsv).
class PhoneTable {
public:
    // Reads "mnemonic<TAB>phone [phone...]" rows; '#' lines are comments. False with a
    // reason on a malformed row or a phone outside the engine's set.
    bool Load(const std::string& text, std::string* error);
    bool LoadFile(const std::string& path, std::string* error);

    // The mnemonic as given; then without stress marks (' , %) and the length mark (:);
    // then its first character; anything still unknown is "sil".
    std::vector<std::string> Lookup(const std::string& mnemonic) const;
    // A mnemonic of another language's espeak-ng voice: the row "LANGUAGE:mnemonic", then
    // "*:mnemonic" (rows for every language but English), each as given and without stress
    // and length marks; then as Lookup. A '?' before the sound (a glottal onset or the
    // glottalisation of the vowel it stands before, after any stress mark) is left off first.
    std::vector<std::string> Lookup(const std::string& mnemonic, const std::string& language) const;
    // The row of exactly this name; null when there is none.
    const std::vector<std::string>* Find(const std::string& name) const;

    size_t size() const { return table_.size(); }

private:
    std::map<std::string, std::vector<std::string>> table_;
};

}  // namespace corpus
