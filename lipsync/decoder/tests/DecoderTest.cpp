/*
 * Tests grammar building and compiling, and checks that the Viterbi decoder recovers planted phone
 * runs from posteriors that favour one phone per frame. plant builds those posteriors, expected
 * turns the same runs into the segments a correct decode must report, and segments reads back what
 * the decoder appended, so most tests compare expected(runs) with segments(list). PhoneLoop holds
 * what a phone pass needs: the standard phone set, a one-word-per-phone dictionary, the phone-loop
 * grammar, a decoder and the output list. Each test builds its own decoder, because rows, offsets
 * and output lists carry over between Decode calls on one decoder. The last test chains a word
 * pass, SplitUtterances and an accumulating phone pass.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "lipsync/decoder/Grammar.h"
#include "lipsync/decoder/ViterbiDecoder.h"
#include "lipsync/frontend/PhoneSet.h"
#include "lipsync/util/TError.h"
#include "lipsync/util/tests/FatalText.h"

using namespace lipsync;

namespace {

using PlantedRun = std::pair<std::string, int32_t>;  // phone, frames

// Position of the phone in the standard set's records, which is also its column in the posterior
// codes that plant writes; -1 when the name is absent.
int32_t phoneIndex(const std::string& name) {
    TPhoneSet set;
    set.LoadStandard();
    std::vector<PhoneRecord> r = set.Records();
    for (size_t i = 0; i < r.size(); ++i)
        if (name == r[i].name) return static_cast<int32_t>(i);
    return -1;
}

// Posteriors that are certain of the planted phone in every frame; utterances end where
// `ends` says (the last frame always ends one).
PosteriorArray plant(const std::vector<PlantedRun>& runs, std::vector<int32_t> ends = {}) {
    PosteriorArray p;
    int32_t t = 0;
    for (const PlantedRun& r : runs) {
        int32_t k = phoneIndex(r.first);
        for (int32_t i = 0; i < r.second; ++i, ++t) {
            PosteriorRecord& rec = p.At(t);
            rec.flag = 0;
            // One code per standard phone (41, the arc count checked for the phone-loop grammar);
            // only the planted phone's column differs from the rest.
            rec.codes.assign(41, 255);
            rec.codes[static_cast<size_t>(k)] = 0;
        }
    }
    // Flag 128 is bit 7, which ends an utterance on that frame, so `ends` holds inclusive last
    // frames: runs sil 3, aa 4, sil 3, eh 5, sil 2, m 3 with ends {6, 14} give utterances of
    // frames 0-6, 7-14 and 15-19.
    for (int32_t e : ends) p[e].flag = 128;
    p[p.Last()].flag = 128;
    return p;
}

// Each frame spans 16 time units, so runs sil 10, aa 5, sil 4 become (sil, 0, 160), (aa, 160,
// 240), (sil, 240, 304).
std::vector<std::tuple<std::string, int32_t, int32_t>> expected(const std::vector<PlantedRun>& runs) {
    std::vector<std::tuple<std::string, int32_t, int32_t>> out;
    int32_t t = 0;
    for (const PlantedRun& r : runs) {
        out.emplace_back(r.first, 16 * t, 16 * (t + r.second));
        t += r.second;
    }
    return out;
}

std::vector<std::tuple<std::string, int32_t, int32_t>> segments(const PhonemeSegmentList& list) {
    std::vector<std::tuple<std::string, int32_t, int32_t>> out;
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        const PhonemeSegment& s = list.GetSegment(i);
        out.emplace_back(s.GetName(), s.GetStart(), s.GetEnd());
    }
    return out;
}

// Kind 0 selects the phone pass, and only the phone list is given as an output; decode also
// expects Decode to return 0.
struct PhoneLoop {
    TPhoneSet phones;
    PhoneDictionary dictionary;
    GrammarList grammars;
    TViterbiDecoder decoder;
    PhonemeSegmentList list;
    PhoneLoop() {
        phones.LoadStandard();
        BuildPhoneDictionary(phones, dictionary);
        BuildPhoneLoopGrammar(grammars);
    }
    void decode(const PosteriorArray& p, bool accumulate = false) {
        DecoderOutputs out;
        out.phones = &list;
        EXPECT_EQ(decoder.Decode(0, accumulate, phones, dictionary, out, p, grammars), 0);
    }
};

// A dictionary of fixed entries for grammar tests.
class TableDictionary : public DictionarySource {
public:
    // Lookup uses map::at, so a label without an entry throws std::out_of_range rather than
    // reaching the decoder.
    std::map<std::string, std::vector<PronunciationRecord>> entries;
    std::vector<std::vector<PronunciationRecord>> Lookup(const std::vector<std::string>& labels,
                                                         const std::vector<PhoneRecord>&) const override {
        std::vector<std::vector<PronunciationRecord>> out;
        for (const std::string& l : labels) out.push_back(entries.at(l));
        return out;
    }
};

}  // namespace

// The phone loop is one grammar with one node whose 41 arcs all return to node 0, with
// probabilities summing to 1; the dictionary has one word per phone, and an unknown word is fatal
// with the text checked below.
TEST(Grammar, PhoneLoopAndDictionary) {
    GrammarList list;
    BuildPhoneLoopGrammar(list);
    ASSERT_EQ(list.size(), 1u);
    ASSERT_EQ(list[0].size(), 1u);
    ASSERT_EQ(list[0][0].size(), 41u);
    EXPECT_EQ(list[0][0][0].label, "sil");
    EXPECT_EQ(list[0][0][0].probability, 0.07991333f);
    EXPECT_EQ(list[0][0][40].label, "zh");
    double sum = 0;
    for (const GrammarArc& a : list[0][0]) {
        EXPECT_EQ(a.target, 0);
        sum += a.probability;
    }
    EXPECT_NEAR(sum, 1.0, 1e-5);
    TPhoneSet set;
    set.LoadStandard();
    PhoneDictionary d;
    EXPECT_EQ(BuildPhoneDictionary(set, d), 0);
    ASSERT_EQ(d.Words().size(), 41u);
    EXPECT_EQ(d.Words().front(), "aa");
    EXPECT_EQ(d.Words().back(), "zh");
    auto found = d.Lookup({"ay", "sil"}, set.Records());
    EXPECT_EQ(found[0][0].phones, std::vector<uint16_t>{7});
    EXPECT_EQ(FatalText([&] { d.Lookup({"xx"}, set.Records()); }), "SreadDct: word not in dictionary: xx\n");
}

TEST(Grammar, CompileScoresAndPronunciations) {
    TPhoneSet set;
    set.LoadStandard();
    std::vector<PhoneRecord> phones = set.Records();
    TableDictionary dict;
    PronunciationRecord one{0.5f, {1, 7}}, two{0.25f, {2}}, pause{1.0f, {0}};
    dict.entries["word"] = {one, two};
    dict.entries["<SIL>"] = {pause};
    // One grammar of two nodes: node 0 loops on the pause with 0.01 and goes to node 1 with "word"
    // at 0.99, and node 1 loops on the pause.
    GrammarList list = {{{{0, 0.01f, "<SIL>"}, {1, 0.99f, "word"}}, {{1, 1.0f, "<SIL>"}}}};
    int32_t counter = -1;
    CompiledGrammar g;
    // The counter moves from -1 to 0, the index of the grammar just compiled, which is what makes
    // the next call find no grammar.
    ASSERT_TRUE(CompileGrammar(counter, list, dict, phones, 0.0f, 1.0f, g));
    EXPECT_EQ(counter, 0);
    ASSERT_EQ(g.nodes.size(), 2u);
    // Node 0 ends up with three arcs because "word" has two pronunciations, and each gets its own
    // arc after the pause arc.
    ASSERT_EQ(g.nodes[0].arcs.size(), 3u);
    // log10(0.01) = -2 decades, and -2 * 8192 = -16384.
    EXPECT_EQ(g.nodes[0].arcs[0].score, -16384);  // the pause arc, 0.01
    EXPECT_EQ(g.nodes[1].arcs[0].score, 0);       // probability 1
    const CompiledArc& a = g.nodes[0].arcs[1];
    const CompiledArc& b = g.nodes[0].arcs[2];
    EXPECT_EQ(a.target, 1);
    EXPECT_EQ(b.target, 1);
    EXPECT_EQ(a.label, b.label);  // one shared label
    // log10(2) = 0.30103, and 0.30103 * 8192 rounds to 2466, so each arc's score holds its
    // pronunciation's probability.
    EXPECT_EQ(a.score - b.score, 2466);  // log10(0.5 / 0.25) in 1/8192 decades
    EXPECT_EQ(a.states, 1 + 3);          // aa (1) + ay (3)
    EXPECT_EQ(a.scores.size(), 5u);
    EXPECT_TRUE(g.emptyOrder.empty());
    // No second grammar: nothing compiled, the old one stays.
    EXPECT_FALSE(CompileGrammar(counter, list, dict, phones, 0.0f, 1.0f, g));
    EXPECT_EQ(g.nodes.size(), 2u);
}

// Default-built arcs have no phones, so each arc here is empty; EmptyArcOrder lists the source
// nodes so that every node comes before the nodes it reaches, and node 3 has no arcs and is left
// out.
TEST(Grammar, EmptyArcOrderAndLoops) {
    auto empty = [](int32_t target) {
        CompiledArc a;
        a.target = target;
        return a;
    };
    // a -> b -> c -> d along empty arcs: a's word ends reach b before b's reach c.
    std::vector<CompiledNode> chain(4);
    chain[0].arcs.push_back(empty(1));
    chain[1].arcs.push_back(empty(2));
    chain[2].arcs.push_back(empty(3));
    EXPECT_EQ(EmptyArcOrder(chain), (std::vector<int32_t>{0, 1, 2}));
    std::vector<CompiledNode> loop(2);
    loop[0].arcs.push_back(empty(1));
    loop[1].arcs.push_back(empty(0));
    EXPECT_EQ(FatalText([&] { EmptyArcOrder(loop); }), "Loop detected in grammar\n");
}

// Each case gets a fresh PhoneLoop, so no rows or segments from an earlier case reach the next
// one.
TEST(Decoder, PlantedPhoneLoopSegmentations) {
    std::vector<std::vector<PlantedRun>> cases = {
        {{"sil", 10}, {"aa", 5}, {"sil", 4}},
        {{"sil", 2}, {"m", 1}, {"aa", 1}, {"ay", 3}, {"sil", 2}},  // shortest runs
        {{"aa", 20}},
        {{"s", 3}, {"iy", 6}, {"sh", 4}, {"uw", 7}, {"zh", 2}, {"sil", 9}},
    };
    for (const auto& runs : cases) {
        PhoneLoop loop;
        loop.decode(plant(runs));
        EXPECT_EQ(segments(loop.list), expected(runs)) << runs.size();
    }
}

// An "ay" segment needs three frames, 3 * 16 = 48 units, and the last segment still ends at frame
// 13, so all 13 frames stay covered.
TEST(Decoder, MinimumDurationsAndSkippedRecords) {
    // One frame of "ay" (three at least) cannot be an "ay" segment.
    PhoneLoop loop;
    loop.decode(plant({{"sil", 6}, {"ay", 1}, {"sil", 6}}));
    for (auto& [name, start, end] : segments(loop.list))
        if (name == "ay") {
            EXPECT_GE(end - start, 48);
        }
    EXPECT_EQ(std::get<2>(segments(loop.list).back()), 13 * 16);
    // A record with flag 255 does not count as a frame.
    std::vector<PlantedRun> runs = {{"sil", 4}, {"aa", 3}, {"sil", 4}};
    PosteriorArray p = plant(runs);
    PosteriorArray gapped;
    // When i is 5, a flag-255 record is written at j and j moves on, so p[5] lands one place
    // later; the 12-record array must decode to the same 11-frame times.
    for (int32_t i = 0, j = 0; i <= p.Last(); ++i, ++j) {
        if (i == 5) gapped.At(j++).flag = 255;
        gapped.At(j) = p[i];
    }
    PhoneLoop second;
    second.decode(gapped);
    EXPECT_EQ(segments(second.list), expected(runs));
}

// With accumulate set, each utterance's length is added to the frame offset, so the second and
// third utterances report times that continue from the first.
TEST(Decoder, UtterancesReuseTheGrammarAndAccumulate) {
    // Three utterances, one grammar: compiled once, reused; times run on.
    std::vector<PlantedRun> runs = {{"sil", 3}, {"aa", 4}, {"sil", 3}, {"eh", 5}, {"sil", 2}, {"m", 3}};
    PhoneLoop loop;
    loop.decode(plant(runs, {6, 14}), true);
    EXPECT_EQ(segments(loop.list), expected(runs));
    // Without accumulating, the second utterance starts at 0 again and the list refuses it.
    PhoneLoop restart;
    DecoderOutputs out;
    out.phones = &restart.list;
    // Here the second utterance restarts at time 0, the phoneme list rejects the append, and
    // Decode throws a TError with code 2.
    try {
        restart.decoder.Decode(0, false, restart.phones, restart.dictionary, out, plant(runs, {6, 14}), restart.grammars);
        ADD_FAILURE();
    } catch (const TError& e) {
        EXPECT_STREQ(e.Message(), "Error #000003: phoneme append error");
        EXPECT_EQ(e.Code(), 2);
    }
}

// A grammar with a single node looping on "ay", whose minimum is three frames, cannot reach a word
// end in two frames, so traceback fails.
TEST(Decoder, NoPathToTraceback) {
    // Only "ay" (three frames at least) in two frames: nothing reaches a word end.
    PhoneLoop loop;
    loop.grammars = {{{{0, 1.0f, "ay"}}}};
    DecoderOutputs out;
    out.phones = &loop.list;
    try {
        loop.decoder.Decode(0, false, loop.phones, loop.dictionary, out, plant({{"ay", 2}}), loop.grammars);
        ADD_FAILURE();
    } catch (const TError& e) {
        EXPECT_STREQ(e.Message(), "Error #000002: Utterance has no path to traceback");
    }
    // Empty posteriors have no utterance, so Decode returns 0 and nothing is appended.
    PosteriorArray empty;
    PhoneLoop idle;
    idle.decode(empty);
    EXPECT_EQ(idle.list.GetCount(), 0);
}

TEST(Decoder, WordEndsTravelAlongEmptyArcs) {
    // aa, then an arc without phones, then a silence loop: the empty arc joins them in the
    // same frame and reports nothing in a phone pass.
    TPhoneSet set;
    set.LoadStandard();
    TableDictionary dict;
    dict.entries["aa"] = {PronunciationRecord{1.0f, {1}}};
    dict.entries["-"] = {PronunciationRecord{1.0f, {}}};
    dict.entries["sil"] = {PronunciationRecord{1.0f, {0}}};
    // Node 0 reaches node 1 on "aa", node 1 reaches node 2 on "-" with no phones, and node 2 loops
    // on "sil"; the empty arc adds no word segment of its own, so only two are reported.
    GrammarList grammars = {{{{1, 1.0f, "aa"}}, {{2, 1.0f, "-"}}, {{2, 1.0f, "sil"}}}};
    PhonemeSegmentList list;
    WordSegmentList words;
    DecoderOutputs out;
    out.phones = &list;
    out.words = &words;
    TViterbiDecoder decoder;
    std::vector<PlantedRun> runs = {{"aa", 3}, {"sil", 4}};
    decoder.Decode(0, false, set, dict, out, plant(runs), grammars);
    EXPECT_EQ(segments(list), expected(runs));
    EXPECT_EQ(words.size(), 2u);
}

// The fixed seed makes the run table the same on every run.
TEST(Decoder, FiveMinutePlantedTableUnderMemoryCap) {
    // 18750 frames (five minutes) of random runs of random phones.
    TPhoneSet set;
    set.LoadStandard();
    std::vector<PhoneRecord> phones = set.Records();
    std::mt19937 rng(11);
    std::vector<PlantedRun> runs;
    int32_t total = 0, previous = -1;
    while (total < 18750) {
        int32_t k;
        // A phone never follows itself, so the boundary between each pair of runs is a real phone
        // change that the loop grammar must report.
        do k = static_cast<int32_t>(rng() % 41);
        while (k == previous);
        previous = k;
        // Each run lasts 2 to 12 frames, or the phone's minimum if that is longer.
        int32_t frames = std::max<int32_t>(phones[static_cast<size_t>(k)].minFrames, 2 + static_cast<int32_t>(rng() % 11));
        frames = std::min(frames, 18750 - total);
        // Clipping the last run to the frames left can push it below its minimum; raising it again
        // lets the total go a little past 18750.
        if (frames < phones[static_cast<size_t>(k)].minFrames) frames = phones[static_cast<size_t>(k)].minFrames;
        runs.emplace_back(phones[static_cast<size_t>(k)].name, frames);
        total += frames;
    }
    PhoneLoop loop;
    loop.decode(plant(runs));
    EXPECT_EQ(segments(loop.list), expected(runs));
    // Early output and collection keep the word-end rows to a small window of the search.
    EXPECT_LT(loop.decoder.PeakRows(), 256) << "rows alive at once";
    const int64_t bytes = loop.decoder.PeakRows() * 32;  // one 32-byte record per row (one node)
    EXPECT_LT(bytes, 64 * 1024);
    std::printf("peak word-end rows: %lld of %d frames\n", static_cast<long long>(loop.decoder.PeakRows()), total);
}

TEST(Decoder, SplitUtterances) {
    // At 16000 the word times 0-160 cover frames 0-9, the gap 160-320 covers frames 10-19, "two"
    // at 320-480 covers frames 20-29, and frames 30-39 come after the last segment and are
    // dropped.
    PosteriorArray p = plant({{"sil", 40}});
    WordSegmentList words = {WordSegment("one", 0, 160), WordSegment("two", 320, 480)};
    PosteriorArray out;
    SplitUtterances(words, p, out, 16000);
    ASSERT_EQ(out.First(), 0);
    ASSERT_EQ(out.Last(), 29);
    for (int32_t i = 0; i <= 29; ++i) EXPECT_EQ(out[i].flag, (i == 9 || i == 19 || i == 29) ? 128 : 0) << i;
    EXPECT_EQ(out[3].codes, p[3].codes);
}

// The word pass sees "eh" only as a label with no phones, so the outputs must skip it without
// shifting the later words against their segments and grammars.
TEST(Decoder, WordWithoutPhonesKeepsTheTranscriptRoadAligned) {
    // "maa eh baa" where "eh" has an empty pronunciation: the word pass gives it no segment,
    // so the per-word split and the phone pass keep every later word with its own grammar.
    TPhoneSet set;
    set.LoadStandard();
    auto phones = [](std::vector<const char*> names) {
        PronunciationRecord r{1.0f, {}};
        for (const char* n : names) r.phones.push_back(static_cast<uint16_t>(phoneIndex(n)));
        return std::vector<PronunciationRecord>{r};
    };
    TableDictionary words;
    words.entries["maa"] = phones({"m", "aa"});
    words.entries["eh"] = phones({});
    words.entries["baa"] = phones({"b", "aa"});
    // The word grammars look up every label they use, and Lookup has no fallback for a missing
    // one.
    words.entries[kPauseLabel] = phones({"sil"});
    struct Case {
        const char* text;
        std::vector<PlantedRun> runs;
        std::vector<std::string> spoken;
    };
    std::vector<Case> cases = {
        {"maa eh baa", {{"m", 6}, {"aa", 8}, {"b", 6}, {"aa", 9}}, {"maa", "baa"}},
        {"eh maa baa", {{"m", 7}, {"aa", 6}, {"b", 8}, {"aa", 6}}, {"maa", "baa"}},
        {"maa baa eh", {{"m", 6}, {"aa", 6}, {"b", 6}, {"aa", 10}}, {"maa", "baa"}},
        {"maa eh eh baa maa", {{"m", 6}, {"aa", 6}, {"b", 6}, {"aa", 6}, {"m", 6}, {"aa", 7}}, {"maa", "baa", "maa"}},
    };
    for (const Case& c : cases) {
        PosteriorArray posteriors = plant(c.runs);
        GrammarList wordGrammars;
        BuildWordGrammars(0.01f, {c.text}, wordGrammars);
        TViterbiDecoder decoder;
        WordEntryList spoken;
        WordSegmentList segmentsOfWords;
        DecoderOutputs first;
        first.entries = &spoken;
        first.words = &segmentsOfWords;
        // Kind 1 is the word pass; it fills the word entries and word segments, and the phone
        // outputs are left unset.
        decoder.Decode(1, false, set, words, first, posteriors, wordGrammars);
        std::vector<std::string> spokenWords, segmentWords, pronunciations;
        // The comma operator pushes the word and its winning pronunciation together, so the two
        // vectors stay index-aligned.
        for (const WordEntry& e : spoken) spokenWords.push_back(e.word), pronunciations.push_back(e.pronunciation);
        for (const WordSegment& w : segmentsOfWords) segmentWords.push_back(w.GetText());
        EXPECT_EQ(spokenWords, c.spoken) << c.text;
        EXPECT_EQ(segmentWords, spokenWords) << c.text;

        PosteriorArray perWord;
        // One utterance per word segment, plus one for any gap before it, so each later grammar
        // meets the frames of its own word.
        SplitUtterances(segmentsOfWords, posteriors, perWord, 16000);
        GrammarList phoneGrammars;
        // Each winning pronunciation, given as phone names joined by spaces, becomes its own word
        // grammar over the phone dictionary, in the same order as the word segments.
        BuildWordGrammars(0.0f, pronunciations, phoneGrammars);
        PhoneDictionary dictionary;
        BuildPhoneDictionary(set, dictionary);
        PhonemeSegmentList list;
        DecoderOutputs second;
        second.phones = &list;
        TViterbiDecoder phonePass;
        // Accumulate adds each utterance's length to the offset, so the phone times line up with
        // the unsplit posteriors that expected(c.runs) describes.
        phonePass.Decode(0, true, set, dictionary, second, perWord, phoneGrammars);
        EXPECT_EQ(segments(list), expected(c.runs)) << c.text;
    }
}
