/*
 * Runs one analysis in two steps. SetInput resamples the audio, aligns it with the transcript into
 * segments and words, and silences spans without voice. BuildSpeechTargetTracks then turns those
 * segments into tracks, but only after SetInput has marked the list aligned.
 */
#include "lipsync/TrackManager.h"

#include "lipsync/ErrorType.h"
#include "lipsync/audio/VoiceGate.h"
#include "lipsync/core/PhoneSegCore.h"
#include "lipsync/segments/QuietSilence.h"
#include "lipsync/targets/SpeechTargetTrackBuilder.h"
#include "lipsync/util/TError.h"

namespace lipsync {

TrackManager& TrackManager::Instance() {
    // Making the core first means its function-local static outlives this instance at shutdown.
    PhoneSegCore::Instance();
    static TrackManager instance;
    return instance;
}

CoreDataFiles& TrackManager::DataFiles() { return PhoneSegCore::Instance().DataFiles(); }

int32_t TrackManager::SetInput(TDigitalAudio* audio, const char* transcript) {
    audio_ = audio;
    transcript_ = transcript ? transcript : "";
    if (audio_ && !audio_->ResampleForCore()) throw TError("TrackManager: the audio could not be resampled", 1);
    segments_.Clear();
    words_.clear();
    // Null audio skips alignment and returns 1, leaving the segments and words empty.
    int32_t code = audio_ ? PhoneSegCore::Instance().Align(*audio_, transcript_, segments_, words_) : 1;
    segments_.SetUnaligned(false);
    // The voice gate: where the recording's own level says nobody speaks, the mouth rests.
    if (code == 0) SilenceQuietSpans(FindQuietSpans(*audio_), segments_);
    return code;
}

int32_t TrackManager::BuildSpeechTargetTracks() {
    if (segments_.IsUnaligned()) return eetDataFailure;
    tracks_.clear();
    SpeechTargetTrackBuilder builder(mappings_.GetCurrent(), params_.GetCurrent());
    return builder.Run(segments_, tracks_, onsetFlag_ ? 1 : 0);
}

}  // namespace lipsync
