#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lipsync {

// Letter-to-phone prediction from a letter/phone dictionary, read once and indexed so that
// one word takes microseconds. It answers exactly as the letter-context tree of every
// dictionary position would (BuildLetterContext, AddLetterContext, LookupLetterContext):
// for each position of the word the context sequences of the dictionary that share a
// prefix with the word's are counted level by level, the deepest level with a unique most
// frequent phone string decides, and a tie at every level gives the last of the tied ones
// at the letter string's own level.
class LetterPhonePredictor {
public:
    // Reads the dictionary; its faults are fatal with the texts PredictPronunciations gives.
    explicit LetterPhonePredictor(const std::string& dictionary);

    // The predicted pronunciation of one word (upper case, as the lexicon holds it): the
    // phone strings of its letter strings, each but the last followed by a space, silent
    // letter strings left out.
    std::string Predict(const std::string& word) const;

    // The predictor of this file, shared for the life of the process while the file stays
    // the same (device, inode, size, modification and change times).
    static std::shared_ptr<const LetterPhonePredictor> ForFile(const std::string& dictionary);

private:
    // One letter-string position of a dictionary word and the phone string aligned to it.
    struct Occurrence {
        uint32_t word;
        uint32_t position;
        uint32_t phone;
    };
    // A run of the sorted occurrences that share their first one or two context elements,
    // with its answer.
    struct Run {
        int32_t k0, k1;
        uint32_t begin, end;
        int32_t answer;
    };

    // Element `index` of the position's context sequence, as BuildLetterContext makes it.
    int32_t contextElement(const Occurrence& o, int32_t index) const;
    int32_t answerAt(const std::vector<int32_t>& sequence) const;

    std::vector<std::string> letterNames_, phoneNames_;  // byte order
    std::vector<int32_t> letters_;                       // every word's letter strings, one after another
    std::vector<uint32_t> wordStart_;                    // words + 1 offsets into letters_
    std::vector<Occurrence> occurrences_;                // by their first three context elements
    std::vector<Run> level0_, level1_;
};

}  // namespace lipsync
