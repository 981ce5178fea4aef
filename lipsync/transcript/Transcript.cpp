/*
 * Builds the transcript from raw text and keeps its lexicon as a std::list sorted by word and then
 * pronunciation, with a cursor that the walking methods move and the setters act on. List
 * insertion leaves iterators valid, so adding entries while the cursor sits on one does not move
 * it. words_ and pronounced_ count distinct words and entries with a pronunciation as entries are
 * added.
 */
#include "lipsync/transcript/Transcript.h"

#include <cctype>
#include <cstring>

#include "lipsync/transcript/TextModel.h"

namespace lipsync {
namespace {
// Byte order of optional pronunciations: none before any text.
int comparePronunciation(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    // A missing pronunciation sorts before every text, even an empty one.
    if (!a) return b ? -1 : 0;
    if (!b) return 1;
    return a->compare(*b);
}
}  // namespace

Transcript::Transcript(const char* text) {
    cursor_ = entries_.end();
    if (!text) return;
    input_ = text;
    std::string cleaned;
    for (const char* p = text; *p; ++p) {
        // Taken as unsigned, so bytes above 127 are tested by value and std::isprint never sees a
        // negative argument.
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\t' || c == '\n') {
            cleaned += ' ';
        } else if (c >= 128 || !std::isprint(c)) {
            continue;
        } else if (c >= 'a' && c <= 'z') {
            cleaned += static_cast<char>(c - 'a' + 'A');
        } else if ((c >= 'A' && c <= 'Z') || c == '\'' || c == ' ') {
            cleaned += static_cast<char>(c);
        } else if (std::strchr("-.,;?!\":()", c)) {
            cleaned += ' ';
        }
        // other punctuation and digits are dropped
    }
    // Tokens without a letter are blanked out; the others become words.
    size_t i = 0;
    // Example: "don't 42 go!" cleans to "DON'T  GO ": digits are dropped and '!' becomes a blank.
    // DON'T and GO become entries, while a token of only apostrophes would be blanked.
    while (i < cleaned.size()) {
        if (cleaned[i] == ' ') {
            ++i;
            continue;
        }
        size_t e = cleaned.find(' ', i);
        if (e == std::string::npos) e = cleaned.size();
        bool letter = false;
        for (size_t k = i; k < e; ++k) letter = letter || (cleaned[k] >= 'A' && cleaned[k] <= 'Z');
        // AddEntry sorts and merges repeats, so a word said twice is one entry; WordText keeps the
        // spoken order.
        if (letter)
            AddEntry(cleaned.substr(i, e - i), 0, std::nullopt);
        else
            for (size_t k = i; k < e; ++k) cleaned[k] = ' ';
        i = e;
    }
    // Blanking letterless tokens in place keeps wordText_ as long as the cleaned text.
    wordText_ = cleaned;
}

void Transcript::AddEntry(const std::string& word, int32_t settled, const std::optional<std::string>& pronunciation) {
    auto it = entries_.begin();
    bool newWord = true;
    // Linear scan: entries of smaller words are passed, and within the same word the new entry
    // goes before the first larger pronunciation, so a word's entry without a pronunciation stays
    // first.
    for (; it != entries_.end(); ++it) {
        int c = it->word.compare(word);
        if (c < 0) continue;
        if (c > 0) break;
        newWord = false;
        int p = comparePronunciation(it->pronunciation, pronunciation);
        if (p == 0) return;  // exact duplicate
        if (p > 0) break;
    }
    entries_.insert(it, LexiconEntry{word, settled, pronunciation});
    // Only a new word or a present pronunciation changes the counts; an exact duplicate returned
    // earlier leaves them alone.
    if (newWord) ++words_;
    if (pronunciation) ++pronounced_;
}

void Transcript::AppendEntry(const std::string& word, int32_t settled, const std::string& pronunciation) {
    bool newWord = true;
    // A word counts as new only if no entry anywhere has it, since appended entries need not be
    // sorted; the pronunciation always counts.
    for (const LexiconEntry& e : entries_) newWord = newWord && e.word != word;
    entries_.push_back(LexiconEntry{word, settled, pronunciation});
    if (newWord) ++words_;
    ++pronounced_;
}

LexiconEntry* Transcript::First() {
    cursor_ = entries_.begin();
    return Current();
}

LexiconEntry* Transcript::Next() {
    // At the end, Next stays there and keeps returning null.
    if (cursor_ != entries_.end()) ++cursor_;
    return Current();
}

LexiconEntry* Transcript::FirstUnsettled() {
    cursor_ = entries_.begin();
    while (cursor_ != entries_.end() && !needsPronunciation(*cursor_)) ++cursor_;
    return Current();
}

LexiconEntry* Transcript::NextUnsettled() {
    if (cursor_ != entries_.end()) ++cursor_;
    while (cursor_ != entries_.end() && !needsPronunciation(*cursor_)) ++cursor_;
    return Current();
}

LexiconEntry* Transcript::Current() { return cursor_ == entries_.end() ? nullptr : &*cursor_; }

void Transcript::SetPronunciation(const std::string& pronunciation) {
    if (cursor_ == entries_.end()) return;
    if (!cursor_->pronunciation) {
        cursor_->pronunciation = pronunciation;
        cursor_->settled = 1;
        ++pronounced_;
        return;
    }
    // The same pronunciation again changes nothing, not even settled.
    if (*cursor_->pronunciation == pronunciation) return;
    // A different pronunciation is inserted as a further settled entry of the word, and the cursor
    // stays on the old entry.
    AddEntry(cursor_->word, 1, pronunciation);
}

void Transcript::SetSettled(int32_t settled) {
    if (cursor_ != entries_.end()) cursor_->settled = settled;
}

bool Transcript::SomeLackPronunciation() const {
    for (const LexiconEntry& e : entries_)
        if (!e.pronunciation) return true;
    return false;
}

std::vector<std::vector<PronunciationRecord>> Transcript::Lookup(const std::vector<std::string>& labels,
                                                                 const std::vector<PhoneRecord>& phones) const {
    return SreadDct(*this, labels, phones);
}

}  // namespace lipsync
