/*
 * Merges a sorted text model into the transcript's sorted lexicon, advancing whichever side is
 * behind. It also builds the grammar's pronunciation table by scanning the lexicon forward, once,
 * alongside a sorted word list.
 */
#include "lipsync/transcript/TextModel.h"

#include <span>

#include "lipsync/transcript/ScrambledFile.h"
#include "lipsync/transcript/Transcript.h"
#include "lipsync/util/Fatal.h"

namespace lipsync {

int32_t ReadTextModel(const std::string& path, Transcript& transcript) {
    std::unique_ptr<SFile> file = Sfopen(path, "rb");
    int32_t result = 0;
    LexiconEntry* entry = transcript.First();
    std::optional<std::string> line = ReadScrambledLine(*file);
    if (!line) Sfatal("file empty: %s\n", path.c_str());
    if (SisComment(line->c_str())) {
        line = ReadScrambledEntryLine(*file);
        if (!line) Sfatal("EOF while reading comments in: %s\n", path.c_str());
    }
    // Moves past every entry of the current word (set-pronunciation may have added some).
    auto nextWord = [&transcript](const std::string& word) {
        LexiconEntry* e = transcript.Next();
        while (e && e->word == word) e = transcript.Next();
        return e;
    };
    // Example: for lexicon BOOK and lines "ABC x", "BOOK b uh k" and "BOOK b uw k", the ABC line
    // is skipped. BOOK then gets b uh k plus a second entry b uw k, and the result stays 0.
    while (entry && line) {
        const std::string word = entry->word;
        // c < 0: the line's word comes first, so the line is skipped. c > 0: the model lacks this
        // word, so the result becomes 5 and the next word is taken.
        int32_t c = SdctCompare(line->c_str(), word);
        if (c < 0) {
            line = ReadScrambledLine(*file);
        } else if (c > 0) {
            result = 5;
            entry = nextWord(word);
        } else {
            // Every model line of this word adds a pronunciation. The first fills an entry that
            // has none; later, different ones become further entries of the word. Lines without a
            // phone field add nothing.
            while (line && SdctCompare(line->c_str(), word) == 0) {
                std::string_view text(*line);
                std::string_view wordField = FirstField(text);
                size_t after = static_cast<size_t>(wordField.data() - text.data()) + wordField.size();
                std::string_view phone = FirstField(text.substr(after));
                if (!phone.empty()) {
                    // The pronunciation runs from the first phone to the end of the line.
                    transcript.SetSettled(1);
                    transcript.SetPronunciation(std::string(text.substr(static_cast<size_t>(phone.data() - text.data()))));
                }
                line = ReadScrambledLine(*file);
            }
            // nextWord skips the entries just added, so they are not matched again.
            entry = nextWord(word);
        }
    }
    // Lexicon words left when the model ran out were not found either.
    if (entry) result = 5;
    Sfclose(std::move(file));
    return result;
}

std::vector<std::vector<PronunciationRecord>> SreadDct(const Transcript& transcript, const std::vector<std::string>& words,
                                                       const std::vector<PhoneRecord>& phones) {
    if (transcript.IsEmpty()) Sfatal("SreadDct: no entries!\n");
    const std::list<LexiconEntry>& entries = transcript.Entries();
    auto it = entries.begin();
    std::vector<std::vector<PronunciationRecord>> table;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // The messages give 1-based line numbers: words i-1 and i are lines i and i+1.
        if (i > 0) {
            int c = words[i - 1].compare(word);
            if (c == 0)
                Sfatal("Duplicated entry in word list at lines %d/%d: %s\n", static_cast<int>(i), static_cast<int>(i + 1),
                       word.c_str());
            if (c > 0)
                Sfatal("Word list is not sorted at lines %d/%d:  \"%s\" > \"%s\"\n", static_cast<int>(i),
                       static_cast<int>(i + 1), words[i - 1].c_str(), word.c_str());
        }
        while (it != entries.end() && SdctWord(it->word).word != word) ++it;
        if (it == entries.end()) Sfatal("word not found in dictionary: %s\n", word.c_str());
        std::vector<PronunciationRecord> records;
        for (; it != entries.end() && SdctWord(it->word).word == word; ++it) {
            // An entry without a pronunciation is parsed as its word followed by a blank.
            std::string text = it->word + " " + it->pronunciation.value_or("");
            records.push_back(SdctParse(text, std::span<const PhoneRecord>(phones)));
        }
        table.push_back(std::move(records));
    }
    return table;
}

}  // namespace lipsync
