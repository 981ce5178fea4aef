#pragma once
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "lipsync/decoder/Grammar.h"

namespace lipsync {

// One word of a lexicon with one of its pronunciations (phone names separated by blanks).
struct LexiconEntry {
    std::string word;
    int32_t settled = 0;
    std::optional<std::string> pronunciation;
};

// The speaker's text: the cleaned words in spoken order and a lexicon that holds each word
// with the pronunciations found for it, sorted by word (byte order) and, within a word, by
// pronunciation. It is also the dictionary source of the word pass.
class Transcript : public DictionarySource {
public:
    Transcript() = default;
    // Cleans the text: tab and line feed separate words, letters become upper case,
    // - . , ; ? ! " : ( ) separate words, other punctuation, digits and bytes outside
    // printable ASCII are dropped; tokens without a letter are blanked out.
    explicit Transcript(const char* text);

    bool IsEmpty() const { return entries_.empty(); }
    const std::string& InputText() const { return input_; }
    const std::string& WordText() const { return wordText_; }

    // Inserts in sorted place; an exact duplicate (word and pronunciation) is ignored.
    void AddEntry(const std::string& word, int32_t settled, const std::optional<std::string>& pronunciation);
    // Adds after the last entry, keeping call order and repeated words.
    void AppendEntry(const std::string& word, int32_t settled, const std::string& pronunciation);

    // Walking; each returns the new current entry or null at the end.
    LexiconEntry* First();
    LexiconEntry* Next();
    // Entries that still need a pronunciation (not settled with one).
    LexiconEntry* FirstUnsettled();
    LexiconEntry* NextUnsettled();
    LexiconEntry* Current();
    bool AtEnd() const { return cursor_ == entries_.end(); }
    // Gives the current entry a pronunciation: stored when it has none; a different one
    // becomes a further settled entry of the same word. The cursor stays.
    void SetPronunciation(const std::string& pronunciation);
    void SetSettled(int32_t settled);
    bool SomeLackPronunciation() const;

    int32_t WordCount() const { return words_; }
    int32_t EntryCount() const { return static_cast<int32_t>(entries_.size()); }
    int32_t PronouncedCount() const { return pronounced_; }
    const std::list<LexiconEntry>& Entries() const { return entries_; }

    bool LookedUp() const { return lookedUp_; }
    void SetLookedUp(bool on) { lookedUp_ = on; }
    bool IsPhoneTranscript() const { return phoneTranscript_; }
    void SetPhoneTranscript(bool on) { phoneTranscript_ = on; }

    // The pronunciation table of the grammar compile (SreadDct over this lexicon).
    std::vector<std::vector<PronunciationRecord>> Lookup(const std::vector<std::string>& labels,
                                                         const std::vector<PhoneRecord>& phones) const override;

private:
    static bool needsPronunciation(const LexiconEntry& e) { return !(e.settled == 1 && e.pronunciation); }
    std::string input_;
    std::string wordText_;
    std::list<LexiconEntry> entries_;
    std::list<LexiconEntry>::iterator cursor_ = entries_.end();
    int32_t words_ = 0;
    int32_t pronounced_ = 0;
    bool lookedUp_ = false;
    bool phoneTranscript_ = false;
};

}  // namespace lipsync
