/*
 * Aligns posterior frames to compiled grammars with a frame-by-frame Viterbi search. For each
 * utterance, Decode compiles the next grammar and steps once per frame, until a frame flagged 0x80
 * or the last frame. It then traces the best path back. Each frame gets a row with one word-end
 * record per grammar node. A record points back to the row and node where its word began, and
 * counts the later records that point at it. Rows that no live state can reach are collected, dead
 * ends release their chains, and a record that all remaining references pass through is emitted
 * early.
 */
#include "lipsync/decoder/ViterbiDecoder.h"

#include <algorithm>
#include <cmath>

#include "lipsync/util/Fatal.h"
#include "lipsync/util/Scores.h"
#include "lipsync/util/TError.h"

namespace lipsync {
namespace {
constexpr int32_t kRowChunk = 1024;
}  // namespace

// Writes one decoded unit to whichever outputs are set: the word with its phone names joined by
// spaces, a word segment, and a phoneme segment. A failed append is thrown as a TError carrying
// the append's code.
void EmitSegment(const CompiledArc& arc, const std::vector<PhoneRecord>& phones, int32_t kind, int32_t startFrame,
                 int32_t endFrame, const DecoderOutputs& outputs) {
    const char* label = arc.label ? arc.label->c_str() : "";
    if (outputs.entries && !arc.phones.empty()) {
        WordEntry entry;
        entry.word = label;
        for (size_t i = 0; i < arc.phones.size(); ++i) {
            if (i) entry.pronunciation += ' ';
            entry.pronunciation += phones.at(arc.phones[i]).name;
        }
        outputs.entries->push_back(std::move(entry));
    }
    // An arc without phones (a word whose pronunciation is empty) spans no time: it gets no
    // segment in either pass, so the word segments stay paired with the word entries and the
    // per-word split hands every later word its own grammar.
    (void)kind;
    if (arc.phones.empty()) return;
    // Times are 16 per frame. Frame 25 gives 400, which frameOf in SplitUtterances maps back to
    // frame 25 at both 16000 Hz (256-sample frames) and 8000 Hz (128-sample frames).
    int32_t start = static_cast<int32_t>(std::trunc(16.0 * startFrame));
    int32_t end = static_cast<int32_t>(std::trunc(16.0 * endFrame));
    if (outputs.words) outputs.words->emplace_back(label, start, end);
    if (outputs.phones) {
        int32_t result = outputs.phones->Append(PhonemeSegment(label, start, end));
        if (result != 0) throw TError("Error #000003: phoneme append error", result);
    }
}

int32_t TViterbiDecoder::Decode(int32_t kind, bool accumulate, TPhoneSet& phoneSet, const DictionarySource& dictionary,
                                const DecoderOutputs& outputs, const PosteriorArray& posteriors,
                                const GrammarList& grammars) {
    kind_ = kind;
    outputs_ = outputs;
    peakRows_ = liveRows_ = 0;
    setUp(phoneSet, dictionary, grammars, accumulate);
    // With no frames, or none at index 0 or above, no grammar is compiled and nothing is written.
    if (posteriors.IsEmpty() || posteriors.Last() < 0) {
        release();
        return 0;
    }
    int32_t i = std::max(0, posteriors.First());
    while (i <= posteriors.Last()) {
        startUtterance();
        while (i <= posteriors.Last() && !finished_) step(posteriors[i++]);
        finishUtterance();
    }
    release();
    return 0;
}

void TViterbiDecoder::setUp(TPhoneSet& phoneSet, const DictionarySource& dictionary, const GrammarList& grammars,
                            bool accumulate) {
    phones_ = phoneSet.Records();
    const size_t n = phones_.size();
    prior_.resize(n);
    minFrames_.resize(n);
    selfLoop_.resize(n);
    exit_.resize(n);
    acoustic_.assign(n, 0);
    for (size_t k = 0; k < n; ++k) {
        // The prior is scaled like the frame scores it is later subtracted from, so step only adds
        // integers.
        prior_[k] = static_cast<int32_t>(std::trunc(static_cast<float>(Sprob2score(phones_[k].prior)) * acousticScale_));
        minFrames_[k] = phones_[k].minFrames;
        selfLoop_[k] = Sprob2score(phones_[k].selfLoop);
        exit_[k] = Sprob2score(phones_[k].exit);
    }
    grammars_ = &grammars;
    dictionary_ = &dictionary;
    accumulate_ = accumulate;
    utteranceCounter_ = -1;
    haveGrammar_ = false;
}

void TViterbiDecoder::release() {
    grammar_ = CompiledGrammar();
    haveGrammar_ = false;
    previousActive_.clear();
    currentActive_.clear();
    rows_.clear();
    totals_.clear();
    liveRows_ = 0;
}

void TViterbiDecoder::resetArcStates() {
    std::fill(previousActive_.begin(), previousActive_.end(), 0);
    std::fill(currentActive_.begin(), currentActive_.end(), 0);
    for (CompiledNode& node : grammar_.nodes)
        for (CompiledArc& arc : node.arcs) {
            std::fill(arc.scores.begin(), arc.scores.end(), kMinusInfinity);
            std::fill(arc.entry.begin(), arc.entry.end(), -1);
        }
}

void TViterbiDecoder::initRow(int32_t row) {
    if (row >= static_cast<int32_t>(rows_.size())) {
        rows_.resize(rows_.size() + kRowChunk);
        totals_.resize(rows_.size(), 0);
    }
    rows_[static_cast<size_t>(row)] = std::make_unique<Row>(grammar_.nodes.size());
    totals_[static_cast<size_t>(row)] = 0;
    peakRows_ = std::max(peakRows_, ++liveRows_);
}

void TViterbiDecoder::freeRow(int32_t row) {
    if (!rowLive(row)) return;
    rows_[static_cast<size_t>(row)].reset();
    --liveRows_;
}

void TViterbiDecoder::startUtterance() {
    finished_ = false;
    rows_.clear();
    liveRows_ = 0;
    rows_.resize(kRowChunk);
    totals_.assign(kRowChunk, 0);
    firstUncollected_ = firstNotGivenOut_ = 0;
    threshold_ = kMinusInfinity;
    CompiledGrammar next;
    if (CompileGrammar(utteranceCounter_, *grammars_, *dictionary_, phones_, 0.0f, 1.0f, next)) {
        grammar_ = std::move(next);
        haveGrammar_ = true;
        previousActive_.assign(grammar_.nodes.size(), 0);
        currentActive_.assign(grammar_.nodes.size(), 0);
    }
    // Once the list is exhausted, the last compiled grammar stays in use for further utterances.
    // It is fatal only when no grammar was ever compiled.
    if (!haveGrammar_ || grammar_.nodes.empty()) Sfatal("Viterbi: no grammar to decode the utterance with\n");
    resetArcStates();
    previousActive_[0] = 1;
    initRow(0);
    // The start record scores 0. A record whose refs is -1 is treated everywhere as holding no
    // path.
    record(0, 0).score = 0;
    record(0, 0).refs = 0;
    // Words without phones at the start are passed through before the first frame; the nodes
    // they reach take part in that frame.
    currentActive_[0] = 1;
    propagateEmptyArcs(0);
    // These are merged into previousActive_ because step reads the previous frame's active nodes.
    for (size_t j = 0; j < currentActive_.size(); ++j) previousActive_[j] |= currentActive_[j];
    std::fill(currentActive_.begin(), currentActive_.end(), 0);
    lastWordEndNode_ = 0;
    framesDecoded_ = 0;
}

// Stores a better word end at arc.target and moves its reference: a replaced record first drops
// the count it held on its old predecessor. The back frame is the row where the arc was entered,
// entry[T] for an arc with states and entry[0] for an empty arc, which is this same row.
void TViterbiDecoder::recordWordEnd(int32_t row, int32_t sourceNode, const CompiledArc& arc, int32_t score) {
    WordEndRecord& r = record(row, arc.target);
    if (r.refs != -1 && rowLive(r.backFrame)) record(r.backFrame, r.backNode).refs--;
    r.score = score;
    r.arc = &arc;
    r.backFrame = arc.states > 0 ? arc.entry[static_cast<size_t>(arc.states)] : arc.entry[0];
    r.backNode = sourceNode;
    r.refs = 0;
    if (rowLive(r.backFrame)) record(r.backFrame, r.backNode).refs++;
    currentActive_[static_cast<size_t>(arc.target)] = 1;
}

void TViterbiDecoder::propagateEmptyArcs(int32_t row) {
    // Walking emptyOrder lets a word end cross a whole chain of empty arcs in one call. Like any
    // word end, it must clear the beam and beat the record already at the target.
    for (int32_t j : grammar_.emptyOrder) {
        if (!currentActive_[static_cast<size_t>(j)]) continue;
        for (CompiledArc& arc : grammar_.nodes[static_cast<size_t>(j)].arcs) {
            if (arc.states != 0) continue;
            arc.entry[0] = row;
            const WordEndRecord& from = record(row, j);
            if (from.refs == -1) continue;
            int32_t sum = from.score + arc.score;
            if (sum > threshold_ && sum > record(row, arc.target).score) recordWordEnd(row, j, arc, sum);
        }
    }
}

void TViterbiDecoder::step(const PosteriorRecord& posterior) {
    if (posterior.flag == 255 || finished_) return;
    if (posterior.flag & 0x80) finished_ = true;
    const int32_t l = framesDecoded_, next = l + 1;
    initRow(next);
    // This fixed negative factor makes larger codes give lower scores. A phone with no code is
    // scored as code 255.
    const float q = static_cast<float>(-8192.0 / (24.0 * std::log(10.0)));
    for (size_t k = 0; k < phones_.size(); ++k) {
        float code = k < posterior.codes.size() ? posterior.codes[k] : 255.0f;
        acoustic_[k] = static_cast<int32_t>(std::trunc(code * acousticScale_ * q - static_cast<float>(prior_[k])));
    }
    int32_t best = kMinusInfinity, oldest = next;
    for (size_t i = 0; i < grammar_.nodes.size(); ++i) {
        if (!previousActive_[i]) continue;
        for (CompiledArc& arc : grammar_.nodes[i].arcs) {
            const int32_t T = arc.states;
            if (T <= 0) continue;
            int32_t* score = arc.scores.data();
            int32_t* entry = arc.entry.data();
            // State 0 takes the word end at the source node from the previous row. When there is
            // none, the arc cannot be entered this frame.
            const WordEndRecord& in = record(l, static_cast<int32_t>(i));
            if (in.refs == -1) {
                score[0] = kMinusInfinity;
                entry[0] = -1;
            } else {
                score[0] = in.score + arc.score;
                entry[0] = l;
                currentActive_[i] = 1;
            }
            for (int32_t s = 1; s <= T; ++s) {
                if (entry[s] == -1) continue;
                if (score[s] < threshold_) {
                    score[s] = kMinusInfinity;
                    entry[s] = -1;
                } else {
                    currentActive_[i] = 1;
                }
            }
            int32_t s = T;
            // States are updated from T downward, so each one reads the previous frame's value of
            // the state before it. A phone's last state either stays (self-loop score) or is
            // entered from the state before (exit score). Its other states form a forced chain of
            // one state per frame. With minimum frames 3 at states 1..3: score[3] = max(stay,
            // enter) + a, score[2] = score[1] + a, score[1] = score[0] + a.
            for (size_t p = arc.phones.size(); p-- > 0;) {
                const size_t k = arc.phones[p];
                const int32_t a = acoustic_[k];
                const int32_t stay = selfLoop_[k] + score[s], enter = exit_[k] + score[s - 1];
                if (enter > stay) {
                    score[s] = enter + a;
                    entry[s] = entry[s - 1];
                } else {
                    score[s] = stay + a;
                }
                if (entry[s] == -1) score[s] = kMinusInfinity;  // an empty state stays at minus infinity
                --s;
                for (int32_t m = 1; m < minFrames_[k]; ++m, --s) {
                    score[s] = entry[s - 1] == -1 ? kMinusInfinity : score[s - 1] + a;
                    entry[s] = entry[s - 1];
                }
            }
            // best sets the next beam. oldest is the earliest row at which any live state was
            // entered, so no new back pointer can reach a row below it.
            for (int32_t t = 1; t <= T; ++t) {
                if (entry[t] == -1) continue;
                best = std::max(best, score[t]);
                oldest = std::min(oldest, entry[t]);
            }
            // A completed arc records a word end in the new row only if it clears the beam and
            // beats what another arc put there this frame.
            if (entry[T] != -1 && score[T] > threshold_ && score[T] > record(next, arc.target).score) {
                recordWordEnd(next, static_cast<int32_t>(i), arc, score[T]);
                lastWordEndNode_ = arc.target;
            }
        }
    }
    propagateEmptyArcs(next);
    previousActive_.swap(currentActive_);
    std::fill(currentActive_.begin(), currentActive_.end(), 0);
    // The next frame prunes states more than kBeamWidth below this frame's best. With no live
    // state, nothing is pruned.
    threshold_ = best == kMinusInfinity ? kMinusInfinity : best - kBeamWidth;
    if (oldest != next) collect(oldest, next);
    framesDecoded_ = next;
}

// Handles each row below oldest once, in order. It sums the row's reference counts, releases the
// paths of dead-end records, frees rows left with no references, then emits early where it can.
void TViterbiDecoder::collect(int32_t oldest, int32_t /*newRow*/) {
    for (int32_t q = firstUncollected_; q < oldest; ++q) {
        if (rowLive(q)) {
            int32_t total = 0;
            for (const WordEndRecord& r : *rows_[static_cast<size_t>(q)])
                if (r.refs > 0) total += r.refs;
            totals_[static_cast<size_t>(q)] = total;
            // Dead ends: release what they held on to, back along their paths.
            std::vector<int32_t> emptied;
            for (WordEndRecord& dead : *rows_[static_cast<size_t>(q)]) {
                // refs 0 means no later record points here. The walk removes this record's hold on
                // its predecessor and continues while predecessors drop to 0. A predecessor in
                // this same row that drops to 0 is set to -1 so this loop skips it; other rows
                // emptied along the way are freed after the loop.
                if (dead.refs != 0) continue;
                const WordEndRecord* cur = &dead;
                while (true) {
                    int32_t pf = cur->backFrame, pn = cur->backNode;
                    if (pf < firstNotGivenOut_ || pf > q || !rowLive(pf)) break;
                    WordEndRecord& pred = record(pf, pn);
                    if (pred.refs <= 0) break;
                    pred.refs--;
                    totals_[static_cast<size_t>(pf)]--;
                    if (pf == q && pred.refs == 0) pred.refs = -1;
                    if (pf != q && totals_[static_cast<size_t>(pf)] == 0) emptied.push_back(pf);
                    if (pred.refs != 0) break;
                    cur = &pred;
                }
                dead.refs = -1;  // walked once; nothing refers to it
            }
            for (int32_t r : emptied) freeRow(r);
            if (totals_[static_cast<size_t>(q)] == 0) freeRow(q);
        } else {
            totals_[static_cast<size_t>(q)] = 0;
        }
        // Early output: a row that every surviving path goes through.
        while (firstNotGivenOut_ <= q) {
            int32_t g = firstNotGivenOut_;
            int32_t total = totals_[static_cast<size_t>(g)];
            // More than one reference means paths still split from this row on, so output waits.
            // Exactly one means every remaining path passes the record holding it, so that record
            // is emitted and its row freed. Row 0 holds only the start record.
            if (total > 1) break;
            if (total == 1 && rowLive(g)) {
                for (const WordEndRecord& r : *rows_[static_cast<size_t>(g)])
                    if (r.refs == 1) {
                        if (g != 0) emit(r, g);
                        break;
                    }
                freeRow(g);
            }
            ++firstNotGivenOut_;
        }
        firstUncollected_ = q + 1;
    }
}

// Records without an arc, such as the start record, emit nothing. frameOffset_ shifts the frames
// of later utterances when accumulating.
void TViterbiDecoder::emit(const WordEndRecord& r, int32_t row) {
    if (!r.arc) return;
    EmitSegment(*r.arc, phones_, kind_, r.backFrame + frameOffset_, row + frameOffset_, outputs_);
}

void TViterbiDecoder::finishUtterance() {
    const int32_t f = framesDecoded_;
    if (f > 0) {
        // The final row must hold a record at the node of the last word end recorded, otherwise
        // TError code 1 is thrown.
        if (!rowLive(f) || record(f, lastWordEndNode_).refs == -1)
            throw TError("Error #000002: Utterance has no path to traceback", 1);
        std::vector<std::pair<int32_t, const WordEndRecord*>> path;
        int32_t row = f;
        const WordEndRecord* r = &record(f, lastWordEndNode_);
        // The walk stops at row 0 or at rows already given out early. It then emits oldest first,
        // so segments stay in time order after the early output.
        while (row != 0 && row >= firstNotGivenOut_) {
            path.emplace_back(row, r);
            int32_t back = r->backFrame, node = r->backNode;
            if (back == 0 || back < firstNotGivenOut_ || !rowLive(back) || back > row) break;
            row = back;
            r = &record(back, node);
        }
        for (auto it = path.rbegin(); it != path.rend(); ++it) emit(*it->second, it->first);
    }
    if (accumulate_) frameOffset_ += f;
    rows_.clear();
    totals_.clear();
    liveRows_ = 0;
}

// Re-cuts the posteriors into one utterance per word segment. Every frame keeps its index, and the
// last frame of each span is flagged 0x80 while the flag is cleared elsewhere, so the decoder ends
// an utterance there.
void SplitUtterances(const WordSegmentList& words, const PosteriorArray& posteriors, PosteriorArray& out,
                     uint32_t sampleRate) {
    const double step = sampleRate == 16000 ? 256.0 : 128.0;
    // Rounds a time to the nearest frame: 400 at 16000 Hz gives 400 × 16 / 256 = 25.
    auto frameOf = [&](int32_t ms) { return static_cast<int32_t>(std::floor(ms * 0.001 * sampleRate / step + 0.5)); };
    auto copy = [&](int32_t i, bool last) {
        if (!posteriors.Has(i)) return;
        PosteriorRecord& r = out.At(i);
        r.codes = posteriors[i].codes;
        r.flag = static_cast<uint8_t>(last ? (posteriors[i].flag | 0x80) : (posteriors[i].flag & 0x7f));
    };
    int32_t p = 0;
    // Copies frames p to end - 2 and flags end - 1, or flags p when end - 1 lies before p, so a
    // cut always holds a frame. p then moves past it. Words [0, 400] and [400, 800] at 16000 Hz
    // give frames 0..24 with 24 flagged, then 25..49 with 49 flagged.
    auto cut = [&](int32_t end) {
        for (int32_t i = p; i <= end - 2; ++i) copy(i, false);
        int32_t lastFrame = std::max(p, end - 1);
        copy(lastFrame, true);
        p = lastFrame + 1;
    };
    for (const WordSegment& w : words) {
        int32_t b = frameOf(w.GetStart()), e = frameOf(w.GetEnd());
        if (b != p) cut(b);
        cut(e);
    }
}

}  // namespace lipsync
