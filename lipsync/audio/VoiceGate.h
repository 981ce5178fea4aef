#pragma once
#include <cstdint>
#include <vector>

#include "lipsync/audio/TDigitalAudio.h"

namespace lipsync {

// A stretch of a recording in milliseconds, end exclusive.
struct QuietSpan {
    int32_t start;
    int32_t end;
};

// How the voice gate tells the voice from what is around it. Levels are the mean power of
// 10 ms frames in dB below full scale.
struct VoiceGateSettings {
    // The speech level of a recording: this fraction of its frames above the floor is quieter.
    double speechPercentile = 0.95;
    // A frame holds voice when it is no more than this far below the speech level...
    double belowSpeechDb = 40.0;
    // ...and above this floor, whatever the speech level (silence, hiss, a quiet room)...
    double floorDb = -55.0;
    // ...and this far above the noise around it: the quietest frame within noiseWindowMs
    // before it and the quietest within noiseWindowMs after it, whichever is louder (the
    // recording's ends count as silence). The voice rises and falls at the rate of its
    // syllables; steady noise of any level never rises so far above itself.
    double aboveNoiseDb = 12.0;
    int32_t noiseWindowMs = 1000;
    // The voice starts this long before its first loud frame and lasts this long after its
    // last one (onsets and fading ends are quieter than the voice).
    // Both reach only over frames no more than softBelowDb under the loud level: not into
    // digital silence.
    int32_t leadMs = 40;
    int32_t hangoverMs = 120;
    double softBelowDb = 20.0;
    // Shorter quiet stretches between loud frames stay voice (stops, quiet consonants).
    int32_t shortestQuietMs = 100;
};

// The stretches of the recording that hold no voice, judged by the recording's own level: a
// frame is loud when it reaches the floor, the speech level less belowSpeechDb and the noise
// around it plus aboveNoiseDb; the voice is the loud frames widened by the lead and the
// hangover. The rest, in time order, but for stretches shorter than shortestQuietMs. A
// recording without a loud frame (silence, or steady noise alone) is quiet throughout.
std::vector<QuietSpan> FindQuietSpans(const TDigitalAudio& audio, const VoiceGateSettings& settings = {});

}  // namespace lipsync
