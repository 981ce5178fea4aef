#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace lipsync {

// Letter-to-phone prediction from a letter/phone dictionary, read once and indexed (per
// letter string, when a word first needs it) so that one word takes microseconds. It answers exactly as the letter-context tree of every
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
    // A run of a letter string's occurrences that share their second context element, with
    // its answer.
    struct Run {
        int32_t k1;
        uint32_t begin, end;
        int32_t answer;
    };
    // One letter string's occurrences, by their second and third context elements, with the
    // answers of the first two levels; made when a word first needs it.
    struct Bucket {
        std::vector<Occurrence> occurrences;
        int32_t answer = 0;
        std::vector<Run> level1;
    };

    // Element `index` of the position's context sequence, as BuildLetterContext makes it.
    int32_t contextElement(const Occurrence& o, int32_t index) const;
    const Bucket* bucket(int32_t letter) const;
    int32_t answerAt(const std::vector<int32_t>& sequence) const;

    std::vector<std::string> letterNames_, phoneNames_;  // byte order
    std::vector<int32_t> letters_;                       // every word's letter strings, one after another
    std::vector<int32_t> phones_;                        // the phone string of each of them
    std::vector<uint32_t> wordStart_;                    // words + 1 offsets into letters_
    mutable std::mutex lock_;
    mutable std::vector<std::unique_ptr<Bucket>> buckets_;  // by letter string
};

}  // namespace lipsync
