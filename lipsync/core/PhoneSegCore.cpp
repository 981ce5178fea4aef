/*
 * Turns audio plus an optional transcript into phoneme and word segments. Align checks the rate
 * and the data files, runs the front end and both weight networks into merged posteriors, then
 * decodes. An empty transcript is decoded as a free phone loop. Otherwise a word pass runs over
 * the transcript, followed by a phone pass inside each word's frames. The single shared instance
 * keeps one set of data file paths for all callers.
 */
#include "lipsync/core/PhoneSegCore.h"

#include <clocale>

#include "lipsync/decoder/Grammar.h"
#include "lipsync/decoder/ViterbiDecoder.h"
#include "lipsync/frontend/Fft.h"
#include "lipsync/frontend/FrontEnd.h"
#include "lipsync/frontend/PhoneSet.h"
#include "lipsync/transcript/LetterPhone.h"
#include "lipsync/transcript/TextModel.h"
#include "lipsync/transcript/Transcript.h"
#include "lipsync/util/SFile.h"
#include "lipsync/util/TError.h"

namespace lipsync {
namespace {
// Frees the signal-processing layer's shared tables when an alignment ends, however it ends.
struct FftTablesRelease {
    // Runs on every way out of Align's try block, including a thrown TError and the early return
    // for a missing file.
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
    // Both networks read the same normalised features. Their frame counts must agree before the
    // backward posteriors are merged into the forward ones.
    runner.Run(files_.ForwardWeights(rate), 1, features, posteriors, forwardCount);
    runner.Run(files_.BackwardWeights(rate), 0, features, backward, backwardCount);
    if (forwardCount != backwardCount)
        throw TError("Error #000005: strange things are kept in weight files! (size mismatch)", 1);
    if (!posteriors.IsEmpty()) CombinePosteriors(forwardCount, posteriors, backward);
}

int32_t PhoneSegCore::LookUpPronunciations(Transcript& transcript, const std::string& textModelPath,
                                           const std::string& dictionaryPath) {
    // A transcript that was already looked up returns 0 at once, so repeat calls read no files.
    if (transcript.LookedUp()) return 0;
    ReadTextModel(textModelPath, transcript);  // a word it lacks (result 5) is no failure
    // These silence entries let the "<SIL>" arcs of the word grammars find a pronunciation.
    transcript.AddEntry(kPauseLabel, 1, std::string("sil"));
    transcript.AddEntry("[PAUSE]", 1, std::string("sil"));
    int32_t result = 0;
    if (transcript.SomeLackPronunciation()) {
        if (!SfileExists(dictionaryPath)) BuildLetterPhoneDictionary(textModelPath, dictionaryPath);
        result = PredictPronunciations(dictionaryPath, transcript);
    }
    transcript.SetLookedUp(true);
    return result;
}

void PhoneSegCore::phoneLoopRoad(TPhoneSet& phones, const PosteriorArray& posteriors, PhonemeSegmentList& segments) {
    PhoneDictionary dictionary;
    if (BuildPhoneDictionary(phones, dictionary) != 0) return;
    GrammarList grammars;
    BuildPhoneLoopGrammar(grammars);
    TViterbiDecoder decoder;
    DecoderOutputs outputs;
    outputs.phones = &segments;
    decoder.Decode(0, false, phones, dictionary, outputs, posteriors, grammars);
}

void PhoneSegCore::transcriptRoad(TPhoneSet& phones, Transcript& transcript, const PosteriorArray& posteriors,
                                  uint32_t rate, PhonemeSegmentList& segments, WordSegmentList& words) {
    PhoneDictionary dictionary;
    if (BuildPhoneDictionary(phones, dictionary) != 0) return;
    GrammarList wordGrammars;
    BuildWordGrammars(0.01f, {transcript.WordText()}, wordGrammars);
    // Must run before the word pass, because the transcript itself serves as that pass's
    // dictionary.
    if (LookUpPronunciations(transcript, files_.TextModelPath(), files_.DictionaryPath()) != 0) return;
    // Word pass: word segments and each word's winning pronunciation.
    TViterbiDecoder decoder;
    WordEntryList spoken;
    DecoderOutputs first;
    first.entries = &spoken;
    first.words = &words;
    decoder.Decode(1, false, phones, transcript, first, posteriors, wordGrammars);
    // Phone pass: each word's pronunciation aligned inside its own frames.
    PosteriorArray perWord;
    // Each word segment, silences included, becomes its own utterance. That way the u-th
    // pronunciation grammar, a plain chain of phones with no pause arcs, decodes the u-th word's
    // frames.
    SplitUtterances(words, posteriors, perWord, rate);
    std::vector<std::string> pronunciations;
    for (const WordEntry& e : spoken) pronunciations.push_back(e.pronunciation);
    GrammarList phoneGrammars;
    BuildWordGrammars(0.0f, pronunciations, phoneGrammars);
    DecoderOutputs second;
    second.phones = &segments;
    // With accumulation on, each utterance's frames are shifted by the frames already decoded, so
    // phone times run on across words instead of restarting at 0.
    decoder.Decode(0, true, phones, dictionary, second, perWord, phoneGrammars);
}

int32_t PhoneSegCore::Align(const TDigitalAudio& audio, const std::string& transcript, PhonemeSegmentList& segments,
                            WordSegmentList& words) {
    const uint32_t rate = audio.GetSampleRate();
    if (rate != 16000 && rate != 8000) return 1;
    try {
        FftTablesRelease release;
        TPhoneSet phones;
        phones.LoadStandard();
        // Sets the collation locale of the whole process, not only of this call.
        std::setlocale(LC_COLLATE, "C");
        if (!files_.AllExist()) return 1;
        PosteriorArray posteriors;
        Posteriors(audio, posteriors);
        Transcript text(transcript.c_str());
        // With an empty transcript, words is left as it was.
        if (text.IsEmpty())
            phoneLoopRoad(phones, posteriors, segments);
        else
            transcriptRoad(phones, text, posteriors, rate, segments, words);
        return 0;
    } catch (const TError& e) {
        return e.Code();
    }
}

}  // namespace lipsync
