#include "lipsync/TrackManager.h"

#include "lipsync/ErrorType.h"
#include "lipsync/targets/SpeechTargetTrackBuilder.h"

namespace lipsync {

TrackManager& TrackManager::Instance() {
    static TrackManager instance;
    return instance;
}

int32_t TrackManager::BuildSpeechTargetTracks() {
    if (segments_.IsUnaligned()) return eetDataFailure;
    SpeechTargetTrackBuilder builder(mappings_.GetCurrent(), params_.GetCurrent());
    return builder.Run(segments_, tracks_, onsetFlag_ ? 1 : 0);
}

}  // namespace lipsync
