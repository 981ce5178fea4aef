/*
 * Decodes one 18-byte frame's parameters into 240 samples. Dequantise looks up each field in the
 * tables and RepairOrder makes the pairs rise. Each subframe then interpolates the pairs with the
 * last frame's, builds the excitation from the adaptive vector plus a codebook word, and runs it
 * through the all-pole synthesis filter and the high-pass filter. The previous pairs, the
 * excitation history, the synthesis memory and the high-pass state carry over between frames, so
 * each stream's frames must be decoded in order through one object.
 */
#include <algorithm>
#include <cstring>
#include <new>

#include "scriptfile/celp/Celp.h"
#include "scriptfile/celp/CelpAdaptive.h"
#include "scriptfile/celp/CelpConstants.h"
#include "scriptfile/celp/CelpFilters.h"
#include "scriptfile/celp/CelpLsp.h"
#include "scriptfile/celp/CelpSample.h"
#include "scriptfile/celp/CelpTables.h"

using namespace celp;

struct CelpDecoder {
    int32_t bitsPerSample = 0;
    const float* delays = nullptr;
    float output[kFrameSamples] = {};
    // Dequantised parameters of the current frame.
    float lsp[kOrder] = {};
    float delay[kSubframes] = {};
    float pitchGain[kSubframes] = {};
    int codeword[kSubframes] = {};
    float codebookGain[kSubframes] = {};
    HighPassFilter highPass;
    // Set to the initial pairs on creation, so the first frame interpolates from them.
    float previousLsp[kOrder] = {};
    // History: kMaxDelay past excitation samples followed by the current subframe.
    float history[kMaxDelay + kSubframeSamples] = {};
    float synthesisMemory[kOrder + 1] = {};
};

namespace {

// Keeps the low bits as unsigned. For example, -1 with 5 bits selects level 31.
int Field(int32_t value, int bits) { return static_cast<int>(static_cast<uint32_t>(value) & ((1u << bits) - 1u)); }

void Dequantise(CelpDecoder& d, const CELPFRAME& f) {
    // Fields are cut to their widths in the frame, so any record selects valid entries.
    for (int i = 0; i < kOrder; ++i)
        d.lsp[i] = static_cast<float>(kLspLevels[i][Field(f.lsp[i], kLspBits[i])]) * 0.000125f;
    // Carries the index of subframe 1 or 3 so the following even subframe can add its 6-bit offset
    // to that subframe's window.
    int absolute = 0;
    for (int s = 0; s < kSubframes; ++s) {
        if (s % 2 == 0)
            absolute = Field(f.delay[s], 8);
        else
            absolute = DelayWindowLow(absolute) + Field(f.delay[s], 6);
        d.delay[s] = d.delays[absolute];
        d.pitchGain[s] = kPitchGainLevels[Field(f.pitchGain[s], 5)];
        const int k = Field(f.codeword[s], 9);
        // A field of 0 stands for codeword 512.
        d.codeword[s] = k == 0 ? kCodewords : k;
        d.codebookGain[s] = kCodebookGainLevels[Field(f.codebookGain[s], 5)];
    }
}

// Pairs out of order take the previous frame's values; if that does not help, the whole
// previous set is used.
void RepairOrder(float* lsp, const float* previous) {
    // Later comparisons see pairs already replaced here.
    for (int i = 1; i < kOrder; ++i) {
        if (lsp[i] <= lsp[i - 1]) {
            lsp[i] = previous[i];
            lsp[i - 1] = previous[i - 1];
        }
    }
    // If any pair is still out of order, the whole previous set replaces the current one.
    for (int i = 1; i < kOrder; ++i) {
        if (lsp[i] <= lsp[i - 1]) {
            std::copy(previous, previous + kOrder, lsp);
            return;
        }
    }
}

}  // namespace

int32_t CelpCreateDecoder(const CELPCONFIG* config, CelpDecoder** out) {
    // The table check comes before the argument check, and *out is left untouched on both early
    // failures.
    if (!DelayTable()) return kCelpNoTables;
    if (!config || !out || config->bitsPerSample != 16) return kCelpBadArgument;
    *out = nullptr;
    auto* d = new (std::nothrow) CelpDecoder;
    if (!d) return kCelpNoMemory;
    // Each successful acquire is balanced by the release in CelpFreeDecoder. A failed acquire
    // deletes the object without releasing.
    d->delays = AcquireTableForObject();
    if (!d->delays) {
        delete d;
        return kCelpNoTables;
    }
    d->bitsPerSample = config->bitsPerSample;
    std::copy(kInitialLsp, kInitialLsp + kOrder, d->previousLsp);
    *out = d;
    return kCelpOk;
}

int32_t CelpFreeDecoder(CelpDecoder* decoder) {
    if (!decoder) return kCelpBadArgument;
    delete decoder;
    ReleaseTableForObject();
    return kCelpOk;
}

int32_t CelpDecode(CelpDecoder* decoder, const CELPFRAME* frame, int16_t* out240) {
    if (!decoder || !frame || !out240) return kCelpBadArgument;
    CelpDecoder& d = *decoder;
    Dequantise(d, *frame);
    RepairOrder(d.lsp, d.previousLsp);

    float* const current = d.history + kMaxDelay;
    for (int s = 0; s < kSubframes; ++s) {
        float lsp[kOrder];
        const float w = kPreviousWeight[s];
        // In subframe 1 the weight w is 0.875, so seven eighths come from the last frame's pairs
        // and one eighth from this frame's.
        for (int i = 0; i < kOrder; ++i) lsp[i] = d.previousLsp[i] * w + d.lsp[i] * (1.0f - w);

        // Shifts the last subframe's excitation into the newest history before AdaptiveVector
        // reads back from current.
        std::memmove(d.history, d.history + kSubframeSamples, kMaxDelay * sizeof(float));
        float v[kSubframeSamples];
        AdaptiveVector(current, d.delay[s], v);
        // The word's 60 elements start at CodewordStart. For example, codeword 512 starts at 0 and
        // codeword 1 at 1022.
        const int8_t* code = kStochasticCodebook + CodewordStart(d.codeword[s]);
        for (int n = 0; n < kSubframeSamples; ++n)
            current[n] = d.pitchGain[s] * v[n] + d.codebookGain[s] * static_cast<float>(code[n]);

        float a[kOrder + 1];
        LspToPredictor(lsp, a);
        float* out = d.output + s * kSubframeSamples;
        // Filters a copy, so the history keeps the unfiltered excitation for later delays.
        std::copy(current, current + kSubframeSamples, out);
        PoleFilter(a, d.synthesisMemory, out, kSubframeSamples);
        d.highPass.Run(out, kSubframeSamples);
    }
    // Saves the repaired set only after all four subframes, because each of them interpolates
    // against the old set.
    std::copy(d.lsp, d.lsp + kOrder, d.previousLsp);
    for (int n = 0; n < kFrameSamples; ++n) out240[n] = ToSample(d.output[n]);
    return kCelpOk;
}
