/*
 * Builds the grammars the decoder follows and compiles them for search. A grammar is a list of
 * nodes with labelled arcs. Compiling looks up each distinct label once in a dictionary source and
 * expands every arc into one compiled arc per pronunciation, with state arrays sized by the
 * phones' minimum frames. It also orders the nodes whose arcs carry no phones, so word ends can
 * cross them within one frame. The decoder compiles the next grammar of its list for each
 * utterance.
 */
#include "lipsync/decoder/Grammar.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "lipsync/util/Fatal.h"
#include "lipsync/util/Scores.h"
#include "lipsync/util/Strings.h"

namespace lipsync {
namespace {
// One loop weight per standard phone, in the order of the phone set's records.
constexpr float kPhoneLoopWeights[kStandardPhoneCount] = {
    0.07991333f, 0.01777428f, 0.01805791f, 0.01785306f, 0.01469372f, 0.005735671f, 0.09053378f,
    0.01523734f, 0.01913729f, 0.006460508f, 0.04963561f, 0.01871972f, 0.0258184f,  0.03260193f,
    0.01789246f, 0.01745125f, 0.01131377f, 0.01307859f, 0.03346859f, 0.03644672f, 0.007981091f,
    0.03536734f, 0.04235572f, 0.02809533f, 0.05929486f, 0.009611975f, 0.01302344f, 0.002395115f,
    0.02307662f, 0.03688005f, 0.04865866f, 0.01037621f, 0.04467993f, 0.005869608f, 0.003939334f,
    0.01537916f, 0.01571007f, 0.01745913f, 0.007839276f, 0.02900926f, 0.001173922f,
};
}  // namespace

void BuildPhoneLoopGrammar(GrammarList& list) {
    TPhoneSet set;
    set.LoadStandard();
    std::vector<PhoneRecord> records = set.Records();
    GrammarNode node;
    // Every arc leads back to node 0, so the one node is both start and end and any phone may
    // follow any other.
    for (int32_t k = 0; k < kStandardPhoneCount; ++k) node.push_back({0, kPhoneLoopWeights[k], records[k].name});
    list.assign(1, UtteranceGrammar(1, node));
}

void BuildWordGrammars(float pauseProbability, const std::vector<std::string>& texts, GrammarList& list) {
    const float p = pauseProbability;
    list.assign(texts.size(), UtteranceGrammar());
    for (size_t u = 0; u < texts.size(); ++u) {
        std::vector<std::string> words = Ssplit(texts[u]);
        const int32_t n = static_cast<int32_t>(words.size());
        UtteranceGrammar& g = list[u];
        // n words give n + 1 nodes, with word i leading from node i to node i + 1. For "a b" with
        // p = 0.01, node 0 has a "<SIL>" loop at 0.01 and "a" to node 1 at 0.99. Node 1 has the
        // same with "b", and node 2 has only the pause loop.
        g.resize(static_cast<size_t>(n) + 1);
        for (int32_t i = 0; i < n; ++i) {
            if (p != 0.0f) {
                g[static_cast<size_t>(i)].push_back({i, p, kPauseLabel});
                g[static_cast<size_t>(i)].push_back({i + 1, 1.0f - p, words[static_cast<size_t>(i)]});
            } else {
                g[static_cast<size_t>(i)].push_back({i + 1, 1.0f, words[static_cast<size_t>(i)]});
            }
        }
        // p / p is 1 for any nonzero p, so the closing pause loop has probability 1.
        if (p != 0.0f) g[static_cast<size_t>(n)].push_back({n, p / p, kPauseLabel});
    }
}

int32_t BuildPhoneDictionary(TPhoneSet& phones, PhoneDictionary& dictionary) {
    dictionary.words_.clear();
    for (const PhoneRecord& r : phones.Records()) dictionary.words_.emplace_back(r.name);
    // The byte-order sort is what lets Lookup use binary_search.
    std::sort(dictionary.words_.begin(), dictionary.words_.end());
    return 0;
}

std::vector<std::vector<PronunciationRecord>> PhoneDictionary::Lookup(const std::vector<std::string>& labels,
                                                                      const std::vector<PhoneRecord>& phones) const {
    std::vector<std::vector<PronunciationRecord>> out;
    for (const std::string& label : labels) {
        if (!std::binary_search(words_.begin(), words_.end(), label))
            Sfatal("SreadDct: word not in dictionary: %s\n", label.c_str());
        PronunciationRecord record;
        // A phone label has exactly one pronunciation: itself, given as its index among the phone
        // records.
        record.phones.push_back(static_cast<uint16_t>(SphiIndex(label, std::span<const PhoneRecord>(phones))));
        out.push_back({record});
    }
    return out;
}

CompiledArc CompilePronunciation(int32_t target, std::shared_ptr<const std::string> label, int32_t arcScore,
                                 const PronunciationRecord& pronunciation, const std::vector<PhoneRecord>& phones) {
    CompiledArc arc;
    arc.target = target;
    arc.label = std::move(label);
    arc.score = arcScore + Sprob2score(pronunciation.probability);
    arc.phones = pronunciation.phones;
    // Each phone adds one state per minimum frame. Phones with 3 and 2 minimum frames give 5
    // states, and the score and entry arrays get 6 slots, slot 0 being the arc's entry.
    for (uint16_t p : arc.phones) arc.states += phones.at(p).minFrames;
    arc.scores.assign(static_cast<size_t>(arc.states) + 1, 0);
    arc.entry.assign(static_cast<size_t>(arc.states) + 1, -1);
    return arc;
}

std::vector<int32_t> EmptyArcOrder(const std::vector<CompiledNode>& nodes) {
    const int32_t count = static_cast<int32_t>(nodes.size());
    // into[j]: the nodes with an empty arc into j.
    std::vector<std::vector<int32_t>> into(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        for (const CompiledArc& a : nodes[i].arcs)
            if (a.phones.empty() && a.target >= 0 && a.target < count) into[a.target].push_back(i);
    std::vector<int32_t> level(static_cast<size_t>(count), 0);
    // level[i] ends up as the length of the longest chain of empty arcs leaving i. Without a loop
    // no chain is longer than count, so a level past count is fatal.
    for (int32_t t = 0;; ++t) {
        if (t > count) Sfatal("Loop detected in grammar\n");
        bool any = false;
        for (int32_t j = 0; j < count; ++j) {
            if (level[j] != t) continue;
            any = true;
            for (int32_t from : into[j]) level[from] = t + 1;
        }
        if (!any) break;
    }
    std::vector<int32_t> order;
    int32_t top = *std::max_element(level.begin(), level.end());
    // Highest level first, so each node comes before every node its empty arcs reach. Level-0
    // nodes have no empty arcs out and are left out. For 0 → 1 → 2 by empty arcs, the order is 0,
    // 1.
    for (int32_t l = top; l >= 1; --l)
        for (int32_t j = count - 1; j >= 0; --j)
            if (level[j] == l) order.push_back(j);
    return order;
}

bool CompileGrammar(int32_t& utteranceCounter, const GrammarList& list, const DictionarySource& dictionary,
                    const std::vector<PhoneRecord>& phones, float scoreOffset, float scoreWeight,
                    CompiledGrammar& out) {
    ++utteranceCounter;
    // The counter moves on even when the list is exhausted. Starting at -1, the first call
    // compiles grammar 0.
    if (utteranceCounter < 0 || utteranceCounter >= static_cast<int32_t>(list.size())) return false;
    const UtteranceGrammar& grammar = list[static_cast<size_t>(utteranceCounter)];
    std::set<std::string> distinct;
    for (const GrammarNode& node : grammar)
        for (const GrammarArc& arc : node) distinct.insert(arc.label);
    std::vector<std::string> labels(distinct.begin(), distinct.end());  // byte order
    std::vector<std::vector<PronunciationRecord>> found = dictionary.Lookup(labels, phones);
    std::map<std::string, size_t> index;
    for (size_t i = 0; i < labels.size(); ++i) index[labels[i]] = i;
    CompiledGrammar compiled;
    compiled.nodes.resize(grammar.size());
    for (size_t n = 0; n < grammar.size(); ++n) {
        CompiledNode& node = compiled.nodes[n];
        for (const GrammarArc& arc : grammar[n]) {
            // The arc's probability, turned into a score, is weighted, offset and truncated toward
            // zero.
            int32_t arcScore =
                static_cast<int32_t>(std::trunc(scoreWeight * static_cast<float>(Sprob2score(arc.probability)) + scoreOffset));
            auto label = std::make_shared<const std::string>(arc.label);
            for (const PronunciationRecord& p : found[index[arc.label]]) {
                node.arcs.push_back(CompilePronunciation(arc.target, label, arcScore, p, phones));
                if (node.arcs.back().phones.empty()) ++node.emptyArcs;
            }
        }
    }
    compiled.emptyOrder = EmptyArcOrder(compiled.nodes);
    out = std::move(compiled);
    return true;
}

}  // namespace lipsync
