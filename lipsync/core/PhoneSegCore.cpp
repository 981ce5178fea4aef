#include "lipsync/core/PhoneSegCore.h"

#include <clocale>

#include "lipsync/decoder/Grammar.h"
#include "lipsync/decoder/ViterbiDecoder.h"
#include "lipsync/frontend/Fft.h"
#include "lipsync/frontend/FrontEnd.h"
#include "lipsync/frontend/PhoneSet.h"
#include "lipsync/util/TError.h"

namespace lipsync {
namespace {
// Frees the signal-processing layer's shared tables when an alignment ends, however it ends.
struct FftTablesRelease {
    ~FftTablesRelease() { SfftRelease(); }
};
}  // namespace

PhoneSegCore& PhoneSegCore::Instance() {
    static PhoneSegCore instance;
    return instance;
}

void PhoneSegCore::Posteriors(const TDigitalAudio& audio, PosteriorArray& posteriors) {
    const uint32_t rate = audio.GetSampleRate();
    FeatureArray features;
    TFrontEnd().Run(audio, features);
    TFeatureNormaliser::Normalise(features);
    TNetRunner runner;
    PosteriorArray backward;
    int32_t forwardCount = 0, backwardCount = 0;
    runner.Run(files_.ForwardWeights(rate), 1, features, posteriors, forwardCount);
    runner.Run(files_.BackwardWeights(rate), 0, features, backward, backwardCount);
    if (forwardCount != backwardCount)
        throw TError("Error #000005: strange things are kept in weight files! (size mismatch)", 1);
    if (!posteriors.IsEmpty()) CombinePosteriors(forwardCount, posteriors, backward);
}

int32_t PhoneSegCore::Align(const TDigitalAudio& audio, const std::string& transcript, PhonemeSegmentList& segments,
                            WordSegmentList& words) {
    (void)transcript;  // the transcript road arrives with the lexicon; until then every text takes the phone loop
    (void)words;
    const uint32_t rate = audio.GetSampleRate();
    if (rate != 16000 && rate != 8000) return 1;
    try {
        FftTablesRelease release;
        TPhoneSet phones;
        phones.LoadStandard();
        std::setlocale(LC_COLLATE, "C");
        if (!files_.AllExist()) return 1;
        PosteriorArray posteriors;
        Posteriors(audio, posteriors);
        // Phone-loop road.
        PhoneDictionary dictionary;
        if (BuildPhoneDictionary(phones, dictionary) != 0) return 0;
        GrammarList grammars;
        BuildPhoneLoopGrammar(grammars);
        TViterbiDecoder decoder;
        DecoderOutputs outputs;
        outputs.phones = &segments;
        decoder.Decode(0, false, phones, dictionary, outputs, posteriors, grammars);
        return 0;
    } catch (const TError& e) {
        return e.Code();
    }
}

}  // namespace lipsync
