#pragma once
#include <cstdint>
#include <string>

#include "lipsync/audio/TDigitalAudio.h"
#include "lipsync/core/CoreDataFiles.h"
#include "lipsync/network/RecurrentNet.h"
#include "lipsync/segments/PhonemeSegmentList.h"
#include "lipsync/segments/WordSegment.h"
#include "lipsync/transcript/Transcript.h"

namespace lipsync {

// The core aligner: features, the two recurrent networks, their merged posteriors and a
// Viterbi pass that writes the phoneme segments.
class PhoneSegCore {
public:
    static PhoneSegCore& Instance();

    CoreDataFiles& DataFiles() { return files_; }
    // Aligns audio at 16000 or 8000 Hz. 0 on success (also when a road gave up part way);
    // 1 for another rate or a missing data file; the code of a TError thrown inside.
    int32_t Align(const TDigitalAudio& audio, const std::string& transcript, PhonemeSegmentList& segments,
                  WordSegmentList& words);

    // The merged posteriors of audio (network pass only); exposed for tools and tests.
    void Posteriors(const TDigitalAudio& audio, PosteriorArray& posteriors);

    // Gives every word of the transcript its pronunciations: the text model first, then
    // "<SIL>" and "[PAUSE]" as silence, then predictions from the letter/phone dictionary
    // (rebuilt from the text model when it cannot be read). Runs once per transcript.
    int32_t LookUpPronunciations(Transcript& transcript, const std::string& textModelPath,
                                 const std::string& dictionaryPath);

private:
    void phoneLoopRoad(TPhoneSet& phones, const PosteriorArray& posteriors, PhonemeSegmentList& segments);
    void transcriptRoad(TPhoneSet& phones, Transcript& transcript, const PosteriorArray& posteriors, uint32_t rate,
                        PhonemeSegmentList& segments, WordSegmentList& words);
    CoreDataFiles files_;
};

}  // namespace lipsync
