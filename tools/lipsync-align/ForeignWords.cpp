#include "tools/lipsync-align/ForeignWords.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace align {
namespace {

bool IsLetterByte(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80; }

// The word field of a text-model line, its alternative suffix "(digits and dots)" left off.
std::string Key(const std::string& line) {
    std::string word = line.substr(0, line.find_first_of(" \t"));
    // Only a final "(...)" holding nothing but digits and dots is removed: "READ(2)" keys as
    // "READ", while "(2)" and "A(B)" stay whole.
    const size_t open = word.rfind('(');
    if (open != std::string::npos && open > 0 && word.back() == ')' &&
        word.find_first_not_of("0123456789.", open + 1) == word.size() - 1)
        word.resize(open);
    return word;
}

}  // namespace

std::vector<std::string> SplitWords(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    auto flush = [&] {
        if (std::any_of(word.begin(), word.end(), [](char c) { return IsLetterByte(static_cast<unsigned char>(c)); }))
            words.push_back(word);
        word.clear();
    };
    for (char c : text) {
        // The separators end a word without being kept, so "well-known" gives two words.
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || std::strchr("-.,;?!\":()", c))
            flush();
        else
            word += c;
    }
    flush();
    return words;
}

std::string StandInWord(size_t index) {
    std::string letters;
    do {
        // Base-26 digits with A as zero, most significant first: 0 gives QZA, 26 gives QZBA, 27
        // gives QZBB.
        letters.insert(letters.begin(), static_cast<char>('A' + index % 26));
        index /= 26;
    } while (index > 0);
    return "QZ" + letters;
}

std::string ForeignLexicon::Add(const std::string& language, const std::string& word,
                                const std::vector<std::string>& phones) {
    const auto key = std::make_pair(language, word);
    if (auto it = standIns_.find(key); it != standIns_.end()) return it->second;
    std::string joined;
    for (const std::string& p : phones) joined += (joined.empty() ? "" : " ") + p;
    const std::string standIn = StandInWord(entries_.size());
    entries_.emplace_back(standIn, joined);
    standIns_.emplace(key, standIn);
    return standIn;
}

std::string ForeignLexicon::MergeInto(const std::string& plainTextModel) const {
    std::vector<std::string> head, lines;
    std::istringstream in(plainTextModel);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        // Only comment lines before the first entry stay as the head; later comment lines sort
        // with the entries, and blank lines are dropped.
        if (lines.empty() && line[0] == '#')
            head.push_back(line);
        else
            lines.push_back(line);
    }
    for (const auto& [standIn, phones] : entries_) lines.push_back(standIn + " " + phones);
    // Stable, so lines sharing a key, such as a word and its alternatives, keep their relative
    // order.
    std::stable_sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
        return Key(a) < Key(b);  // std::string compares as unsigned bytes: the engine's order
    });
    std::string out;
    for (const std::string& l : head) out += l + "\n";
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

}  // namespace align
