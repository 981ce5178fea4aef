#pragma once
#include <cstdint>
#include <memory>

#include "lipsync/api/Murmex.h"
#include "lipsync/audio/TDigitalAudio.h"
#include "lipsync/mapping/SpeechTargetMapping.h"
#include "lipsync/segments/PhonemeSegmentList.h"
#include "lipsync/targets/SpeechTargetTrack.h"

inline constexpr uint32_t kMurmexAnalysisMagic = 0xefab3187;

// What an analysis object holds: valid while the magic is set and audio, segments and
// tracks are present.
struct MurmexAnalysis {
    uint32_t magic = 0;
    std::unique_ptr<lipsync::TDigitalAudio> audio;
    std::unique_ptr<lipsync::PhonemeSegmentList> segments;
    std::unique_ptr<lipsync::SpeechTargetTrackList> tracks;
    std::unique_ptr<lipsync::SpeechTargetMapping> mapping;
};
