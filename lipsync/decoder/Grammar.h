#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lipsync/frontend/PhoneSet.h"
#include "lipsync/util/Dictionary.h"

namespace lipsync {

// One arc of an utterance grammar.
struct GrammarArc {
    int32_t target = 0;
    float probability = 1.0f;
    std::string label;
};
// Node 0 is the start, the last node the end.
using GrammarNode = std::vector<GrammarArc>;
using UtteranceGrammar = std::vector<GrammarNode>;
// The u-th grammar serves the u-th utterance the decoder meets.
using GrammarList = std::vector<UtteranceGrammar>;

inline constexpr const char* kPauseLabel = "<SIL>";

// Where compiled grammars find the pronunciations of their labels: for every label, in the
// order given, its pronunciations (probability and phone indices into the phone records).
// An unknown label is fatal.
class DictionarySource {
public:
    virtual ~DictionarySource() = default;
    virtual std::vector<std::vector<PronunciationRecord>> Lookup(const std::vector<std::string>& labels,
                                                                 const std::vector<PhoneRecord>& phones) const = 0;
};

// The phone dictionary: every phone is a settled word pronounced as itself.
class PhoneDictionary : public DictionarySource {
public:
    std::vector<std::vector<PronunciationRecord>> Lookup(const std::vector<std::string>& labels,
                                                         const std::vector<PhoneRecord>& phones) const override;
    const std::vector<std::string>& Words() const { return words_; }

private:
    friend int32_t BuildPhoneDictionary(TPhoneSet& phones, PhoneDictionary& dictionary);
    std::vector<std::string> words_;  // sorted in byte order
};

// The free loop over the 41 phones: one grammar, one node, one arc per phone back to node 0.
void BuildPhoneLoopGrammar(GrammarList& list);
// One utterance grammar per text: a chain of its words (split at blanks) with, when the
// pause probability p is not 0, an optional "<SIL>" loop before every word and after the last.
void BuildWordGrammars(float pauseProbability, const std::vector<std::string>& texts, GrammarList& list);
// Fills the dictionary with the phone set's names (sorted). Returns 0.
int32_t BuildPhoneDictionary(TPhoneSet& phones, PhoneDictionary& dictionary);

// A grammar arc expanded for one pronunciation, with the decoder's search state.
struct CompiledArc {
    int32_t target = 0;
    std::shared_ptr<const std::string> label;
    int32_t score = 0;
    std::vector<uint16_t> phones;
    int32_t states = 0;           // T: the sum of the phones' minimum frames
    std::vector<int32_t> scores;  // T + 1
    std::vector<int32_t> entry;   // T + 1
};
struct CompiledNode {
    std::vector<CompiledArc> arcs;
    int32_t emptyArcs = 0;
};
struct CompiledGrammar {
    std::vector<CompiledNode> nodes;
    std::vector<int32_t> emptyOrder;  // nodes whose word ends go along empty arcs, in order
};

// Compiles the next grammar of the list (the counter grows by one); false, with the
// compiled grammar untouched, when the list has none at that index.
bool CompileGrammar(int32_t& utteranceCounter, const GrammarList& list, const DictionarySource& dictionary,
                    const std::vector<PhoneRecord>& phones, float scoreOffset, float scoreWeight,
                    CompiledGrammar& out);
CompiledArc CompilePronunciation(int32_t target, std::shared_ptr<const std::string> label, int32_t arcScore,
                                 const PronunciationRecord& pronunciation, const std::vector<PhoneRecord>& phones);
// The order in which word ends travel along empty arcs; fatal on a loop of empty arcs.
std::vector<int32_t> EmptyArcOrder(const std::vector<CompiledNode>& nodes);

}  // namespace lipsync
