/*
 * Gathers sentences to speak from three kinds of installed text files. Load reads fortune files,
 * WordNet data files and a CMU dictionary under a root directory and fills three lists. Fortunes
 * and glosses go through Sentences, which splits running text and filters it. Sentence then picks
 * from those lists with a caller's Random, or builds a list of rare-phone words. Load must succeed
 * before Sentence is called, because Sentence indexes the lists without checking that they are
 * empty.
 */
#include "tools/lipsync-corpus/TextSource.h"

#include <cctype>
#include <sstream>

#include "tools/lipsync-corpus/CorpusFormat.h"

namespace corpus {
namespace {

// Counts whitespace-separated tokens. Punctuation attached to a word does not count as a word of
// its own.
size_t WordCount(const std::string& s) {
    std::istringstream in(s);
    std::string w;
    size_t n = 0;
    while (in >> w) ++n;
    return n;
}

// Phones that ordinary text gives rarely enough that word lists help.
const char* const kRarePhones[] = {"zh", "oy", "uh", "th", "dh", "ch", "jh", "aw", "ng", "y", "sh", "g", nullptr};

}  // namespace

// Whitespace runs become single spaces, and leading whitespace is never added. A sentence ends at
// '.', '!' or '?' followed by whitespace or the end of the text. So "3.5" and "e.g.x" do not
// split.
std::vector<std::string> TextSource::Sentences(const std::string& text) {
    std::vector<std::string> out;
    std::string current;
    bool plain = true;
    // Keeps the trimmed sentence only if every byte in it was plain ASCII, it has 3 to 30 words
    // and it contains a letter. It always resets the state for the next sentence.
    auto finish = [&] {
        size_t a = current.find_first_not_of(' '), b = current.find_last_not_of(' ');
        if (a != std::string::npos && plain) {
            std::string s = current.substr(a, b - a + 1);
            const size_t n = WordCount(s);
            bool letters = false;
            for (char c : s) letters = letters || std::isalpha(static_cast<unsigned char>(c));
            if (n >= 3 && n <= 30 && letters) out.push_back(s);
        }
        current.clear();
        plain = true;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // One byte of 0x80 or above, or a control byte other than whitespace, drops the whole
        // sentence it falls in.
        if (c >= 0x80 || (c < 0x20 && !std::isspace(c))) plain = false;
        if (std::isspace(c)) {
            if (!current.empty() && current.back() != ' ') current += ' ';
            continue;
        }
        current += static_cast<char>(c);
        const bool end = c == '.' || c == '!' || c == '?';
        if (end && (i + 1 == text.size() || std::isspace(static_cast<unsigned char>(text[i + 1])))) finish();
    }
    // Flushes the text after the last sentence end. It is kept only if it passes the same filters.
    finish();
    return out;
}

// An empty root gives absolute paths such as "/usr/share/wordnet/data.noun". Sources that ReadText
// returns as empty just add nothing. Only the check at the end turns that into a failure.
bool TextSource::Load(const std::string& root, std::string* error) {
    fortunes_.clear();
    glosses_.clear();
    rareWords_.clear();
    for (const char* name : {"fortunes", "literature", "riddles"}) {
        const std::string text = ReadText(root + "/usr/share/games/fortunes/" + name);
        std::istringstream in(text);
        std::string line, entry;
        auto flush = [&] {
            // Attributions ("-- Author") are not spoken text.
            const size_t dash = entry.find("-- ");
            // Cuts at the first "-- " anywhere in the entry, and keeps only the text before it.
            for (std::string& s : Sentences(dash == std::string::npos ? entry : entry.substr(0, dash)))
                fortunes_.push_back(std::move(s));
            entry.clear();
        };
        while (std::getline(in, line)) {
            // In fortune files a line holding only "%" ends one entry.
            if (line == "%") flush();
            else entry += line + "\n";
        }
        flush();
    }
    for (const char* name : {"data.noun", "data.verb", "data.adj", "data.adv"}) {
        const std::string text = ReadText(root + "/usr/share/wordnet/" + name);
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            // Lines of the WordNet licence header start with a space. Other lines without " | "
            // carry no gloss.
            if (line.empty() || line[0] == ' ') continue;  // licence header
            const size_t bar = line.find(" | ");
            if (bar == std::string::npos) continue;
            std::string gloss = line.substr(bar + 3);
            // "definition; "example"; "example"": each part a sentence of its own.
            std::istringstream parts(gloss);
            std::string part;
            // A ';' inside a quoted example also splits it, so each piece is filtered on its own.
            while (std::getline(parts, part, ';')) {
                std::string clean;
                for (char c : part)
                    if (c != '"') clean += c;
                size_t a = clean.find_first_not_of(' ');
                if (a == std::string::npos) continue;
                clean = clean.substr(a);
                while (!clean.empty() && clean.back() == ' ') clean.pop_back();
                if (clean.empty()) continue;
                // Adds a full stop so that Sentences sees the part as a finished sentence.
                if (clean.back() != '.' && clean.back() != '!' && clean.back() != '?') clean += '.';
                for (std::string& s : Sentences(clean)) glosses_.push_back(std::move(s));
            }
        }
    }
    {
        const std::string text = ReadText(root + "/usr/share/festival/dicts/cmu/cmudict-0.4.out");
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            // ("word" pos (((ph ph) 1) ((ph) 0)))
            if (line.size() < 4 || line[0] != '(' || line[1] != '"') continue;
            const size_t q = line.find('"', 2);
            if (q == std::string::npos) continue;
            const std::string word = line.substr(2, q - 2);
            bool alpha = word.size() >= 3;
            // Keeps words of at least 3 lowercase ASCII letters only. This drops names,
            // abbreviations, apostrophes and digits.
            for (char c : word) alpha = alpha && std::islower(static_cast<unsigned char>(c));
            if (!alpha) continue;
            std::istringstream phones(line.substr(q + 1));
            std::string token;
            bool rare = false;
            // Every token after the word is reduced to its letters, for example "((zh" becomes
            // "zh" and "ah1" becomes "ah". It is then compared with kRarePhones. The loop stops at
            // the first match.
            while (phones >> token && !rare) {
                std::string p;
                for (char c : token)
                    if (std::isalpha(static_cast<unsigned char>(c))) p += c;
                for (const char* const* r = kRarePhones; *r && !rare; ++r) rare = p == *r;
            }
            // Drops a word only when it repeats the word just before it. Repeated entries next to
            // each other in the dictionary are stored once.
            if (rare && (rareWords_.empty() || rareWords_.back() != word)) rareWords_.push_back(word);
        }
    }
    // All three lists must be non-empty. Sentence relies on this because it indexes them without
    // checking.
    if (fortunes_.empty() || glosses_.empty() || rareWords_.empty()) {
        if (error)
            *error = "text sources missing (fortunes-min, wordnet-base, festlex-cmu): " +
                     std::to_string(fortunes_.size()) + " fortunes, " + std::to_string(glosses_.size()) +
                     " glosses, " + std::to_string(rareWords_.size()) + " words";
        return false;
    }
    return true;
}

std::string TextSource::Sentence(Random& random) const {
    // Weights 0.40/0.45/0.15 give source 0 (fortunes), 1 (glosses) or 2 (a word list).
    const size_t source = random.Weighted({0.40, 0.45, 0.15});
    if (source == 0) return fortunes_[random.Index(fortunes_.size())];
    if (source == 1) return glosses_[random.Index(glosses_.size())];
    // From 3 to 8 words. Each word after the first is preceded by ", " with probability 0.2, or by
    // a space otherwise.
    const size_t n = 3 + random.Index(6);
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        if (i) s += random.Chance(0.2) ? ", " : " ";
        s += rareWords_[random.Index(rareWords_.size())];
    }
    // s is not empty here because it holds at least three words. So capitalising s[0] is in range.
    s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return s + ".";
}

}  // namespace corpus
