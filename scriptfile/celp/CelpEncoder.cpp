#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "scriptfile/celp/Celp.h"
#include "scriptfile/celp/CelpAdaptive.h"
#include "scriptfile/celp/CelpAnalysis.h"
#include "scriptfile/celp/CelpConstants.h"
#include "scriptfile/celp/CelpFilters.h"
#include "scriptfile/celp/CelpLanes.h"
#include "scriptfile/celp/CelpLsp.h"
#include "scriptfile/celp/CelpTables.h"

using namespace celp;

namespace {

constexpr int kSub = kSubframeSamples;
// The codebook search ranks codewords through the weighting filter's response cut to this
// many taps; the chosen codeword's gain is then worked out with the whole response.
constexpr int kStochasticTaps = 30;
// Pitch search: delay indexes either side of the chosen whole delay that are tried again
// with their exact (also fractional) vectors, and the reach of the search around a
// submultiple of the best whole delay.
constexpr int kNeighbours = 3;
constexpr int kSubmultipleReach = 8;
// A submultiple delay is preferred when its match is within about 0.5 dB of the best.
constexpr float kSubmultipleShare = 0.88f;

// Synthesis, weighting numerator and weighting denominator memories.
struct FilterMemory {
    float synthesis[kOrder + 1] = {};
    float weightZero[kOrder + 1] = {};
    float weightPole[kOrder + 1] = {};
};

}  // namespace

struct CelpEncoder {
    int32_t bitsPerSample = 0;
    const float* delays = nullptr;
    float input[kFrameSamples] = {};
    HighPassFilter highPass;
    float window[kFrameSamples] = {};
    float expansionPowers[kOrder + 1] = {};
    float weightPowers[kOrder + 1] = {};
    float previousLsp[kOrder] = {};           // unquantised, zero at start
    float previousQuantisedLsp[kOrder] = {};  // dequantised, the initial set at start
    float previousLastSet[kOrder] = {};       // the fourth subframe's set of the last frame
    float lookAhead[kLookAhead] = {};
    int lastOddIndex = 0;
    FilterMemory memory[3];
    // kMaxDelay past excitation samples followed by the current subframe.
    float history[kMaxDelay + kSub] = {};
    bool wholeDelay[kDelayCount] = {};
    // Table indexes nearest to the delay over 2, 3 and 4 that are still in the table, and
    // how many there are.
    uint8_t submultiple[kDelayCount][3] = {};
    uint8_t submultipleCount[kDelayCount] = {};
};

namespace {

float Dot(const float* x, const float* y, int n) {
    float s = 0.0f;
    for (int i = 0; i < n; ++i) s += x[i] * y[i];
    return s;
}

// The speech minus the synthesis of `excitation` (null: zero input), through the
// weighting filter; all three memories advance.
void WeightedError(const float* a, const float* aw, FilterMemory& m, const float* speech,
                   const float* excitation, float* out) {
    for (int n = 0; n < kSub; ++n) out[n] = excitation ? excitation[n] : 0.0f;
    PoleFilter(a, m.synthesis, out, kSub);
    for (int n = 0; n < kSub; ++n) out[n] = speech[n] - out[n];
    ZeroFilter(a, m.weightZero, out, kSub);
    PoleFilter(aw, m.weightPole, out, kSub);
}

struct SearchResult {
    int index;
    float gain;
};

static_assert(kSub % 4 == 0, "subframes are whole groups of four samples");

// Gain R/E (R when E <= 0) and match R * gain of filtered candidate y against target t.
// R = <t, y> and E = <y, y> are summed together, eight products at a time.
inline void GainAndMatch(const float* t, const float* y, float& gain, float& match) {
    Lanes r0{}, r1{}, e0{}, e1{};
    int i = 0;
    for (; i + 8 <= kSub; i += 8) {
        const Lanes y0 = Load(y + i), y1 = Load(y + i + 4);
        r0 += Load(t + i) * y0;
        r1 += Load(t + i + 4) * y1;
        e0 += y0 * y0;
        e1 += y1 * y1;
    }
    for (; i < kSub; i += 4) {
        const Lanes y0 = Load(y + i);
        r0 += Load(t + i) * y0;
        e0 += y0 * y0;
    }
    const float r = Sum(r0 + r1);
    const float e = Sum(e0 + e1);
    gain = e > 0.0f ? r / e : r;
    match = r * gain;
}

// The filtered vector of excitation u through the impulse response h (all taps).
void Convolve(const float* h, const float* u, float* y) {
    float padded[2 * kSub] = {};  // zeros before the first sample
    std::copy(u, u + kSub, padded + kSub);
    const float* x = padded + kSub;
    for (int i = 0; i < kSub; i += 4) {
        Lanes sum{};
        for (int j = 0; j <= i + 3; ++j) sum += Load(x + i - j) * h[j];
        Store(y + i, sum);
    }
}

// Gain and match of every whole-number delay with index lo..hi; other indexes get a match
// of zero.
void WholeDelayMatches(const CelpEncoder& enc, const float* past, const float* h, const float* target, int lo,
                       int hi, float* gain, float* match) {
    bool first = true;
    // The filtered first d history samples (not yet repeated) of each candidate sit one
    // place before those of the candidate before: the window slides back through the
    // buffer, so a longer delay only adds its new end point.
    float slide[kDelayCount + kSub];
    float* y2 = slide + kDelayCount;
    for (int index = lo; index <= hi; ++index) {
        gain[index] = match[index] = 0.0f;
        if (!enc.wholeDelay[index]) continue;
        const int d = static_cast<int>(enc.delays[index]);
        if (first) {
            float u[kSub] = {};
            for (int n = 0; n < std::min(d, kSub); ++n) u[n] = past[n - d];
            Convolve(h, u, y2);
            first = false;
        } else {
            // One sample longer than the candidate before: shift in the new end point.
            const float e = past[-d];
            --y2;
            y2[0] = h[0] * e;
            for (int i = 1; i < kSub; ++i) y2[i] += h[i] * e;
        }
        float y[kSub];
        std::copy(y2, y2 + kSub, y);
        if (d < kSub) {
            for (int i = d; i < kSub; ++i) y[i] += y2[i - d];
            if (d < kSub / 2)
                for (int i = 2 * d; i < kSub; ++i) y[i] += y2[i - 2 * d];
        }
        GainAndMatch(target, y, gain[index], match[index]);
    }
}

// The pitch search over delay indexes lo..hi: all whole delays; on subframes coded in full
// (`full`) the shortest of the best delay's submultiples whose neighbourhood matches almost
// as well, which keeps the pitch track smooth; then the chosen delay's neighbours in the
// table, fractional ones included, each with the vector the decoder will build.
SearchResult AdaptiveSearch(const CelpEncoder& enc, const float* past, const float* h, const float* target,
                            int lo, int hi, bool full) {
    float gain[kDelayCount], match[kDelayCount];
    WholeDelayMatches(enc, past, h, target, lo, hi, gain, match);
    int top = lo;
    for (int i = lo + 1; i <= hi; ++i)
        if (match[i] > match[top]) top = i;

    int chosen = top;
    if (full) {
        for (int k = 0; k < enc.submultipleCount[top]; ++k) {
            const int centre = enc.submultiple[top][k];
            int best = centre;
            for (int i = std::max(centre - kSubmultipleReach, lo); i <= std::min(centre + kSubmultipleReach, hi); ++i)
                if (match[i] > match[best]) best = i;
            if (match[best] >= kSubmultipleShare * match[top]) chosen = best;
        }
    }

    SearchResult result{chosen, gain[chosen]};
    float bestMatch = match[chosen];
    for (int i = std::max(chosen - kNeighbours, lo); i <= std::min(chosen + kNeighbours, hi); ++i) {
        if (i == chosen || enc.wholeDelay[i]) continue;
        float v[kSub], y[kSub];
        AdaptiveVector(past, enc.delays[i], v);
        Convolve(h, v, y);
        float g, m;
        GainAndMatch(target, y, g, m);
        if (m > bestMatch) {
            result = {i, g};
            bestMatch = m;
        }
    }
    return result;
}

// Stochastic search over codewords 1..512; ties go to the later codeword.
SearchResult StochasticSearch(const float* h, const float* target) {
    // Each codeword starts two elements before the one before it: its filtered vector is
    // the one before shifted twice, so the vector slides back through this buffer and
    // only the taps of each new end point are added.
    constexpr int kShifts = 2 * (kCodewords - 1);
    float slide[kShifts + kSub];
    float* y = slide + kShifts;
    std::fill(y, y + kSub, 0.0f);
    const int8_t* book = kStochasticCodebook;
    int start = CodewordStart(1);
    for (int n = 0; n < kSub; ++n) {
        const int8_t c = book[start + n];
        if (c == 0) continue;
        const int end = std::min(n + kStochasticTaps, kSub);
        for (int i = n; i < end; ++i) y[i] += static_cast<float>(c) * h[i - n];
    }
    SearchResult best{1, 0.0f};
    float bestMatch;
    GainAndMatch(target, y, best.gain, bestMatch);
    for (int k = 2; k <= kCodewords; ++k) {
        start -= 2;
        for (int step = 1; step >= 0; --step) {
            const float e = static_cast<float>(book[start + step]);
            --y;
            if (e != 0.0f) {
                y[0] = h[0] * e;
                for (int i = 1; i < kStochasticTaps; ++i) y[i] += h[i] * e;
            } else {
                y[0] = 0.0f;
            }
        }
        float gain, match;
        GainAndMatch(target, y, gain, match);
        if (match >= bestMatch) {
            best = {k, gain};
            bestMatch = match;
        }
    }
    // The gain of the chosen codeword through the whole response.
    float u[kSub], full[kSub];
    for (int n = 0; n < kSub; ++n) u[n] = static_cast<float>(book[CodewordStart(best.index) + n]);
    Convolve(h, u, full);
    float match;
    GainAndMatch(target, full, best.gain, match);
    return best;
}

// Interpolated sets of the four subframes, each repaired so that it rises strictly.
void InterpolateSets(CelpEncoder& enc, const float* quantised, float sets[kSubframes][kOrder]) {
    for (int s = 0; s < kSubframes; ++s) {
        float* set = sets[s];
        const float w = kPreviousWeight[s];
        for (int i = 0; i < kOrder; ++i) set[i] = enc.previousQuantisedLsp[i] * w + quantised[i] * (1.0f - w);
        for (int i = 1; i < kOrder; ++i)
            if (set[i] <= set[i - 1]) std::swap(set[i], set[i - 1]);
        bool rising = true;
        for (int i = 1; i < kOrder; ++i) rising = rising && set[i] > set[i - 1];
        if (!rising) {
            // The first subframe has no earlier set in this frame: it takes the whole
            // fourth-subframe set of the last frame.
            const float* earlier = s == 0 ? enc.previousLastSet : sets[s - 1];
            set[0] = enc.previousLastSet[0];
            for (int i = 1; i < kOrder; ++i) set[i] = earlier[i];
        }
    }
    std::copy(quantised, quantised + kOrder, enc.previousQuantisedLsp);
    std::copy(sets[kSubframes - 1], sets[kSubframes - 1] + kOrder, enc.previousLastSet);
}

}  // namespace

int32_t CelpCreateEncoder(const CELPCONFIG* config, CelpEncoder** out) {
    if (!DelayTable()) return kCelpNoTables;
    if (!config || !out || config->bitsPerSample != 16) return kCelpBadArgument;
    *out = nullptr;
    auto* e = new (std::nothrow) CelpEncoder;
    if (!e) return kCelpNoMemory;
    e->delays = AcquireTableForObject();
    if (!e->delays) {
        delete e;
        return kCelpNoTables;
    }
    e->bitsPerSample = config->bitsPerSample;
    MakeHammingWindow(e->window);
    e->expansionPowers[0] = e->weightPowers[0] = 1.0f;
    for (int i = 1; i <= kOrder; ++i) {
        e->expansionPowers[i] = e->expansionPowers[i - 1] * kBandwidthExpansion;
        e->weightPowers[i] = e->weightPowers[i - 1] * kPerceptualWeight;
    }
    std::copy(kInitialLsp, kInitialLsp + kOrder, e->previousQuantisedLsp);
    std::copy(kInitialLsp, kInitialLsp + kOrder, e->previousLastSet);
    for (int i = 0; i < kDelayCount; ++i) {
        e->wholeDelay[i] = e->delays[i] == std::floor(e->delays[i]);
        for (int k = 2; k <= 4; ++k) {
            const float q = e->delays[i] / static_cast<float>(k);
            if (q < e->delays[0]) break;
            // Nearest table entry; of two equally near, the shorter.
            const float* above = std::lower_bound(e->delays, e->delays + kDelayCount, q);
            int j = static_cast<int>(above - e->delays);
            if (j > 0 && q - e->delays[j - 1] <= e->delays[j] - q) --j;
            e->submultiple[i][e->submultipleCount[i]++] = static_cast<uint8_t>(j);
        }
    }
    *out = e;
    return kCelpOk;
}

int32_t CelpFreeEncoder(CelpEncoder* encoder) {
    if (!encoder) return kCelpBadArgument;
    delete encoder;
    ReleaseTableForObject();
    return kCelpOk;
}

int32_t CelpEncode(CelpEncoder* encoder, const int16_t* in240, CELPFRAME* out) {
    if (!encoder || !in240 || !out) return kCelpBadArgument;
    CelpEncoder& enc = *encoder;

    for (int n = 0; n < kFrameSamples; ++n) enc.input[n] = static_cast<float>(in240[n]);
    enc.highPass.Run(enc.input, kFrameSamples);

    // Line spectral pairs of this call's samples, quantised and interpolated.
    float a[kOrder + 1];
    LinearPredictor(enc.input, enc.window, enc.expansionPowers, a);
    float lsp[kOrder];
    if (PredictorToLsp(a, enc.previousLsp, lsp) == LspResult::Found)
        std::copy(lsp, lsp + kOrder, enc.previousLsp);
    int levels[kOrder];
    QuantiseLsp(lsp, levels);
    float quantised[kOrder];
    for (int i = 0; i < kOrder; ++i) {
        out->lsp[i] = levels[i];
        quantised[i] = static_cast<float>(kLspLevels[i][levels[i]]) * 0.000125f;
    }
    float sets[kSubframes][kOrder];
    InterpolateSets(enc, quantised, sets);

    // The coded frame: the kept half of the last call, then the first half of this one.
    float speech[kFrameSamples];
    std::copy(enc.lookAhead, enc.lookAhead + kLookAhead, speech);
    std::copy(enc.input, enc.input + kLookAhead, speech + kLookAhead);
    std::copy(enc.input + kLookAhead, enc.input + kFrameSamples, enc.lookAhead);

    float* const current = enc.history + kMaxDelay;
    for (int s = 0; s < kSubframes; ++s) {
        const float* sp = speech + s * kSub;
        float aw[kOrder + 1];
        LspToPredictor(sets[s], a);
        for (int i = 0; i <= kOrder; ++i) aw[i] = a[i] * enc.weightPowers[i];

        float t1[kSub];
        WeightedError(a, aw, enc.memory[0], sp, nullptr, t1);

        float h[kSub] = {};
        h[0] = 1.0f;
        float zero[kOrder + 1] = {};
        PoleFilter(aw, zero, h, kSub);

        std::memmove(enc.history, enc.history + kSub, kMaxDelay * sizeof(float));
        const bool odd = s % 2 == 0;  // subframes 1 and 3
        const int lo = odd ? 0 : DelayWindowLow(enc.lastOddIndex);
        const int hi = odd ? kDelayCount - 1 : lo + 63;
        const SearchResult pitch = AdaptiveSearch(enc, current, h, t1, lo, hi, odd);
        const int pitchLevel = NearestLevel(kPitchGainLevels, 32, pitch.gain);
        const float pitchGain = kPitchGainLevels[pitchLevel];

        float v[kSub], p[kSub];
        AdaptiveVector(current, enc.delays[pitch.index], v);
        for (int n = 0; n < kSub; ++n) p[n] = pitchGain * v[n];
        float t2[kSub];
        WeightedError(a, aw, enc.memory[1], sp, p, t2);

        float modify = std::sqrt(std::fabs((Dot(t1, t2, kSub) + 1e-6f) / (Dot(t1, t1, kSub) + 1e-6f)));
        if (modify < 0.2f)
            modify = 0.2f;
        else if (modify > 0.9f)
            modify *= 1.4f;

        const SearchResult code = StochasticSearch(h, t2);
        const int codeLevel = NearestLevel(kCodebookGainLevels, 32, code.gain * modify);
        const float codeGain = kCodebookGainLevels[codeLevel];

        const int8_t* word = kStochasticCodebook + CodewordStart(code.index);
        for (int n = 0; n < kSub; ++n) current[n] = p[n] + codeGain * static_cast<float>(word[n]);
        float scratch[kSub];
        WeightedError(a, aw, enc.memory[2], sp, current, scratch);
        enc.memory[0] = enc.memory[2];
        enc.memory[1] = enc.memory[2];

        if (odd) {
            out->delay[s] = pitch.index;
            enc.lastOddIndex = pitch.index;
        } else {
            out->delay[s] = pitch.index - lo;
        }
        out->pitchGain[s] = pitchLevel;
        out->codeword[s] = code.index;
        out->codebookGain[s] = codeLevel;
    }
    return kCelpOk;
}
