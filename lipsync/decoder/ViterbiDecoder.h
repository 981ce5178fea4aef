#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lipsync/decoder/Grammar.h"
#include "lipsync/frontend/PhoneSet.h"
#include "lipsync/network/RecurrentNet.h"
#include "lipsync/segments/PhonemeSegmentList.h"
#include "lipsync/segments/WordSegment.h"

namespace lipsync {

inline constexpr int32_t kMinusInfinity = -1073741824;  // 0xC0000000
inline constexpr int32_t kBeamWidth = 2097152;          // 256 decades

// A reported word with the pronunciation that won (phone names joined by spaces).
struct WordEntry {
    std::string word;
    int32_t settled = 1;
    std::string pronunciation;
};
using WordEntryList = std::vector<WordEntry>;

// Where the decoder reports the arcs on the best path; each may be absent.
struct DecoderOutputs {
    WordEntryList* entries = nullptr;
    WordSegmentList* words = nullptr;
    PhonemeSegmentList* phones = nullptr;
};

// One arc's report: a word entry, a word segment and a phone segment from start to end frame.
void EmitSegment(const CompiledArc& arc, const std::vector<PhoneRecord>& phones, int32_t kind, int32_t startFrame,
                 int32_t endFrame, const DecoderOutputs& outputs);

// Time-synchronous Viterbi search over a compiled grammar with integer log scores (1/8192
// decade), per-phone minimum durations, a beam of 256 decades and early output of the part
// of the path that can no longer change.
class TViterbiDecoder {
public:
    // Decodes every utterance of the posteriors (bit 7 of a flag ends one). Kind 1 is the
    // word pass, 0 a phone pass; accumulate adds each utterance's length to the frame offset.
    int32_t Decode(int32_t kind, bool accumulate, TPhoneSet& phoneSet, const DictionarySource& dictionary,
                   const DecoderOutputs& outputs, const PosteriorArray& posteriors, const GrammarList& grammars);

    // Most word-end rows alive at once during the last Decode (for tests of the memory bound).
    int64_t PeakRows() const { return peakRows_; }

private:
    struct WordEndRecord {
        int32_t score = kMinusInfinity;
        const CompiledArc* arc = nullptr;
        int32_t backFrame = 0;
        int32_t backNode = 0;
        int32_t refs = -1;
    };
    using Row = std::vector<WordEndRecord>;

    void setUp(TPhoneSet& phoneSet, const DictionarySource& dictionary, const GrammarList& grammars, bool accumulate);
    void startUtterance();
    void step(const PosteriorRecord& record);
    void finishUtterance();
    void release();

    void initRow(int32_t row);
    void recordWordEnd(int32_t row, int32_t sourceNode, const CompiledArc& arc, int32_t score);
    void propagateEmptyArcs(int32_t row);
    void resetArcStates();
    void freeRow(int32_t row);
    WordEndRecord& record(int32_t row, int32_t node) { return (*rows_[static_cast<size_t>(row)])[static_cast<size_t>(node)]; }
    bool rowLive(int32_t row) const {
        return row >= 0 && row < static_cast<int32_t>(rows_.size()) && rows_[static_cast<size_t>(row)] != nullptr;
    }
    void collect(int32_t oldest, int32_t newRow);
    void emit(const WordEndRecord& r, int32_t row);

    float acousticScale_ = 1.0f;
    int32_t kind_ = 0;
    DecoderOutputs outputs_;
    int32_t utteranceCounter_ = -1;
    std::vector<PhoneRecord> phones_;
    const GrammarList* grammars_ = nullptr;
    const DictionarySource* dictionary_ = nullptr;
    CompiledGrammar grammar_;
    bool haveGrammar_ = false;
    std::vector<int32_t> prior_, minFrames_, selfLoop_, exit_, acoustic_;
    std::vector<uint8_t> previousActive_, currentActive_;
    int32_t frameOffset_ = 0;
    std::vector<std::unique_ptr<Row>> rows_;
    std::vector<int32_t> totals_;
    int32_t firstUncollected_ = 0;
    int32_t firstNotGivenOut_ = 0;
    int32_t threshold_ = kMinusInfinity;
    bool finished_ = false;
    int32_t framesDecoded_ = 0;
    int32_t lastWordEndNode_ = 0;
    bool accumulate_ = false;
    int64_t liveRows_ = 0;
    int64_t peakRows_ = 0;
};

// Cuts the posteriors into one utterance per word segment and per gap before one (bit 7 on
// the last frame of each); frames after the last segment are left out.
void SplitUtterances(const WordSegmentList& words, const PosteriorArray& posteriors, PosteriorArray& out,
                     uint32_t sampleRate);

}  // namespace lipsync
