#pragma once
#include <cstdint>
#include <string>

#include "lipsync/audio/TDigitalAudio.h"
#include "lipsync/core/CoreDataFiles.h"
#include "lipsync/mapping/SpeechTargetMapping.h"
#include "lipsync/segments/PhonemeSegmentList.h"
#include "lipsync/segments/WordSegment.h"
#include "lipsync/targets/SpeechTargetParams.h"
#include "lipsync/targets/SpeechTargetTrack.h"

namespace lipsync {

// The application layer of the engine: the mappings and parameters, the phoneme segments
// of the current analysis and the speech-target tracks built from them. One instance per
// library that contains the engine (Instance()); tests make their own.
class TrackManager {
public:
    TrackManager() = default;
    // The engine's instance; making it also makes the core aligner.
    static TrackManager& Instance();

    // The core aligner's data-file record.
    CoreDataFiles& DataFiles();

    // Keeps the audio (not owned) and a copy of the transcript, resamples the audio for the
    // core (16000 and 8000 Hz stay; above 16000 becomes 16000, 8001..15999 becomes 8000),
    // clears the segments and words and aligns into them; after a successful alignment the
    // stretches without voice (FindQuietSpans) become silence. The aligner's code (0 on
    // success); the segment list is marked aligned whatever the code.
    int32_t SetInput(TDigitalAudio* audio, const char* transcript);

    void SetOnsetFlag(bool flag) { onsetFlag_ = flag; }
    bool GetOnsetFlag() const { return onsetFlag_; }

    // eetDataFailure while the segment list was never filled by an alignment (the track list
    // is then left as it is); else the track builder's result, with the track list rebuilt
    // from the segments through the selected mapping and the current parameters.
    int32_t BuildSpeechTargetTracks();

    SpeechTargetMappingRegistry& Mappings() { return mappings_; }
    SpeechTargetParamsRegistry& Params() { return params_; }
    PhonemeSegmentList& Segments() { return segments_; }
    WordSegmentList& Words() { return words_; }
    const SpeechTargetTrackList& Tracks() const { return tracks_; }

private:
    SpeechTargetMappingRegistry mappings_;
    SpeechTargetParamsRegistry params_;
    bool onsetFlag_ = false;
    TDigitalAudio* audio_ = nullptr;
    std::string transcript_;
    PhonemeSegmentList segments_;
    WordSegmentList words_;
    SpeechTargetTrackList tracks_;
};

}  // namespace lipsync
