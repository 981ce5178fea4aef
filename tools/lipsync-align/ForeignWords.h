#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace align {

// The words of a text as they are spoken: runs between blanks and the ten characters the
// engine's transcript cleaning turns into blanks ( - . , ; ? ! " : ( ) ), kept when they hold a
// letter (A-Z, a-z or any byte of a multi-byte UTF-8 character). Other punctuation and digits
// inside a word stay with it.
std::vector<std::string> SplitWords(const std::string& text);

// The engine's lexicon only knows upper-case A-Z words, so a word of another language reaches
// the transcript road as a stand-in word whose pronunciation the lexicon is given: "QZ" and
// then the index in letters (QZA, QZB, ..., QZZ, QZBA, ...). No English word starts so.
std::string StandInWord(size_t index);

// Pronunciations of the words of other languages under their stand-in words.
class ForeignLexicon {
public:
    // The stand-in word of `word` spoken in `language` with `phones` (engine phones), made
    // when the pair is new; the phones of the first call for a pair stay.
    std::string Add(const std::string& language, const std::string& word, const std::vector<std::string>& phones);
    size_t size() const { return entries_.size(); }

    // A plain (unscrambled) text model with the stand-in words added in byte order among its
    // entries; the comment lines at its head stay first, the rest keeps its relative order.
    std::string MergeInto(const std::string& plainTextModel) const;

private:
    std::map<std::pair<std::string, std::string>, std::string> standIns_;  // (language, word) -> stand-in
    std::vector<std::pair<std::string, std::string>> entries_;             // stand-in, phones
};

}  // namespace align
