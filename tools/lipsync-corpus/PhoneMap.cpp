/*
 * Turns synthesiser phone names into the engine's phone names. EnginePhones builds the set of
 * allowed names once, from the standard phone set, and keeps it for later calls. FlitePhone checks
 * flite segments against that set. PhoneTable reads tab-separated rows and checks every phone in
 * them against the set. Its two Lookup overloads then fall back step by step until they reach
 * "sil".
 */
#include "tools/lipsync-corpus/PhoneMap.h"

#include <sstream>
#include <vector>

#include "lipsync/frontend/PhoneSet.h"
#include "platform/io/FileIO.h"

namespace corpus {

const std::set<std::string>& EnginePhones() {
    // The lambda runs once, on the first call, and later calls return the same set.
    static const std::set<std::string> phones = [] {
        lipsync::TPhoneSet set;
        set.LoadStandard();
        std::set<std::string> names;
        for (const lipsync::PhoneRecord& r : set.Records()) names.insert(r.name);
        return names;
    }();
    return phones;
}

std::string FlitePhone(const std::string& segmentName) {
    // "h#" and "brth" become silence as well as "pau". A name that is in neither group nor the
    // engine set gives an empty string.
    if (segmentName == "pau" || segmentName == "h#" || segmentName == "brth") return "sil";
    return EnginePhones().count(segmentName) ? segmentName : std::string();
}

// Clears the table before reading, so each Load starts again from nothing. A later row with the
// same mnemonic replaces the earlier one.
bool PhoneTable::Load(const std::string& text, std::string* error) {
    table_.clear();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const size_t tab = line.find('\t');
        std::vector<std::string> phones;
        // A line with no tab, or with the tab first, leaves `phones` empty. The line is then
        // rejected below as malformed.
        if (tab != std::string::npos && tab > 0) {
            std::istringstream words(line.substr(tab + 1));
            std::string p;
            while (words >> p) phones.push_back(p);
        }
        bool known = !phones.empty();
        // One phone outside the engine set is enough to reject the whole row.
        for (const std::string& p : phones) known = known && EnginePhones().count(p) > 0;
        if (!known) {
            if (error) *error = "espeak phone map line " + std::to_string(number) + ": expected mnemonic<TAB>phones";
            return false;
        }
        // The key is the text before the first tab. Everything after that tab is split on
        // whitespace into the phone list.
        table_[line.substr(0, tab)] = std::move(phones);
    }
    return true;
}

bool PhoneTable::LoadFile(const std::string& path, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!platform::io::ReadFileBytes(path, bytes, error)) return false;
    return Load(std::string(bytes.begin(), bytes.end()), error);
}

std::vector<std::string> PhoneTable::Lookup(const std::string& mnemonic) const {
    if (auto it = table_.find(mnemonic); it != table_.end()) return it->second;
    std::string bare;
    // Removes the stress marks and the length mark. For example "a:" becomes "a".
    for (char c : mnemonic)
        if (c != '\'' && c != ',' && c != '%' && c != ':') bare += c;
    if (auto it = table_.find(bare); it != table_.end()) return it->second;
    // This fallback uses the first character of the mnemonic as given, which may be a stress mark.
    // An empty mnemonic skips it and gives "sil" unless "" itself has a row.
    if (!mnemonic.empty())
        if (auto it = table_.find(mnemonic.substr(0, 1)); it != table_.end()) return it->second;
    return {"sil"};
}

std::vector<std::string> PhoneTable::Lookup(const std::string& mnemonic, const std::string& language) const {
    // The glottal mark comes after any stress mark ("'?E").
    std::string name = mnemonic;
    // Finds the first character after any leading stress marks. For "'?E" that is the '?', which
    // is dropped to leave "'E". A lone "?" or "'?" is kept as it is.
    const size_t mark = name.find_first_not_of("',%");
    if (mark != std::string::npos && name[mark] == '?' && mark + 1 < name.size()) name.erase(mark, 1);
    std::string bare;
    for (char c : name)
        if (c != '\'' && c != ',' && c != '%' && c != ':') bare += c;
    // The keys are tried in this order. For language "de" and "'?E" they are "de:'E", "de:E",
    // "*:'E" and "*:E". After those comes the plain Lookup of "'E".
    for (const std::string& prefix : {language + ":", std::string("*:")})
        for (const std::string& key : {name, bare})
            if (auto it = table_.find(prefix + key); it != table_.end()) return it->second;
    return Lookup(name);
}

// Gives a pointer into table_. It stays valid until the next Load clears the table.
const std::vector<std::string>* PhoneTable::Find(const std::string& name) const {
    auto it = table_.find(name);
    return it == table_.end() ? nullptr : &it->second;
}

}  // namespace corpus
