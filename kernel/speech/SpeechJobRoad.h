#pragma once
// The speech road of a render job: a text script is spoken once into "parlamo.wav" in the
// job's private folder; the mouth notices of that synthesis become the job's keys (timed
// by the audio) and the spoken wave becomes the job's voice.
#include <memory>

#include "kernel/job/SpeechRoad.h"
#include "kernel/speech/TtsEngine.h"

namespace kernel {

std::unique_ptr<SpeechRoad> MakeSpeechRoad(SpeechEngineFactory factory);

}  // namespace kernel
