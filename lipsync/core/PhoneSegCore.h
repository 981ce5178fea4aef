#pragma once
#include <cstdint>
#include <string>

#include "lipsync/audio/TDigitalAudio.h"
#include "lipsync/core/CoreDataFiles.h"
#include "lipsync/network/RecurrentNet.h"
#include "lipsync/segments/PhonemeSegmentList.h"
#include "lipsync/segments/WordSegment.h"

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

private:
    CoreDataFiles files_;
};

}  // namespace lipsync
