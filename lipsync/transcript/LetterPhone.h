#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace lipsync {

class Transcript;

// A word split into letter strings: maximal runs of one repeated character (BOOK: B, OO, K).
std::vector<std::string> SplitLetterStrings(const std::string& word);

// Writes a sorted, normalised copy of a scrambled text model: "#" lines, lines without
// fields and repeated lines dropped; the word padded to 23 characters and the phones
// separated by single spaces. 0; -1 when a file cannot be opened.
int32_t SortTextModel(const std::string& input, const std::string& output);
// Aligns the letter strings of every word of a sorted text model to its phones by
// repeated Viterbi re-alignment (at most 16 passes) and writes the letter/phone dictionary.
int32_t pronAlign_simple(const std::string& input, const std::string& output);
// Rebuilds the letter/phone dictionary from the text model: 0, or 1 when sorting failed.
int32_t BuildLetterPhoneDictionary(const std::string& textModel, const std::string& dictionary);
// Gives every lexicon entry without a pronunciation one predicted from the letter/phone
// dictionary. 0; failures are fatal.
int32_t PredictPronunciations(const std::string& dictionary, Transcript& transcript);

// The letter-context tree: the root level holds letter strings, each deeper level the next
// element of the context sequence (left and right neighbours alternately, -1 at an edge).
struct LetterContextNode {
    int32_t key = 0;
    int32_t next = -1;   // next sibling (index into the tree's node pool)
    int32_t child = -1;  // first child
    int32_t total = 0;
    int32_t first = 0;   // phone string of the first observation
    std::vector<std::pair<int32_t, int32_t>> counts;  // (phone string, count), by index; empty while total is 1
    // While total is 1 the node is a leaf that keeps the rest of its one sequence instead of
    // a chain of single-observation children; the chain is grown one level when a second
    // sequence passes. Every lookup gives what the full chain would give: its nodes all
    // answer the same first observation.
    std::vector<int32_t> tail;
    int32_t lastChild = -1;
};
struct LetterContextTree {
    std::vector<LetterContextNode> nodes;
    int32_t root = -1;
    int32_t rootLast = -1;
    // (parent, key) -> node, to find a sibling without walking its list.
    std::unordered_map<uint64_t, int32_t> index;
    static uint64_t Slot(int32_t parent, int32_t key) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(parent + 1)) << 32) | static_cast<uint32_t>(key + 1);
    }
};

// The context sequence of position i of a word of letter-string indices (n + 2 elements).
std::vector<int32_t> BuildLetterContext(const std::vector<int32_t>& letters, int32_t position);
void AddLetterContext(const std::vector<int32_t>& sequence, int32_t phoneString, LetterContextTree& tree);
// The deepest level whose most frequent phone string is unique decides; a tie at every
// level gives minus the last of the tied phone strings at the letter string's own level.
int32_t LookupLetterContext(const LetterContextTree& tree, int32_t level, const int32_t* sequence, int32_t length,
                            int32_t phoneStrings, int32_t minimumTotal);

}  // namespace lipsync
