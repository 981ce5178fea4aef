#pragma once
// The steps that turn the lip-sync engine's speech-target keys into visual keys: the merge
// of the three mouth targets, closing the mouth over silences, and fitting the voice to
// the keys.
#include <cstdint>
#include <vector>

#include "lipsync/bridge/KeyTable.h"

namespace lipsync::bridge {

// One key of one speech target: time in ms, value nominally 0..1.
struct TargetKey {
    int32_t timeMs = 0;
    double value = 0;
};
// The keys of every target, each in ascending time. Targets 0, 1 and 2 drive the mouth's
// width, height and tension; the others only take part in the timing of the merge.
using TargetKeyTable = std::vector<std::vector<TargetKey>>;

// A stretch of silence, start inclusive, end exclusive, in ms.
struct SilenceSpan {
    int32_t startMs = 0, endMs = 0;
};

// The stretch of an analysis that holds sound: from the start of its first phoneme that is
// not silence to the end of its last one.
struct SoundSpan {
    int32_t startMs = 0, endMs = 0;
    bool phonemes = false;  // a phoneme was added
    bool sound = false;     // one that is not silence
    void Add(int32_t start, int32_t end, bool silence) {
        phonemes = true;
        if (silence) return;
        startMs = !sound || start < startMs ? start : startMs;
        endMs = !sound || end > endMs ? end : endMs;
        sound = true;
    }
};

// Seconds to whole ms, truncated toward zero and kept within int32.
int32_t SecondsToMs(double seconds);
// A target value to a byte: value x 255 truncated, clamped to 0..255 (NaN gives 0).
uint8_t ValueToByte(double value);
// The byte offset of a time in `bytes` of voice lasting `durationMs`: rounded, then down
// to an even number; 0 without a voice.
uint32_t MsToBytes(uint64_t bytes, double durationMs, double ms);

// Replaces `keys` by the merge: one key per distinct time at which target 0, 1 or 2 has a
// key, the targets without a key at that time carrying their last value (width starts at
// 128, height and tension at 0). Runs until every target's keys are used up. Each key has
// expression 0 at level 128 and sets the mouth. False when the table cannot grow.
bool MergeTargetKeys(const TargetKeyTable& targets, KeyTable& keys);

// Every key with start <= time < end of a span gets the neutral mouth (128, 0, 0).
void CloseMouthInSilences(const std::vector<SilenceSpan>& silences, KeyTable& keys);

// Every key before the start of the sound or at or after its end gets the neutral mouth
// (128, 0, 0): the onset lead before the first sound and the release after the last one
// leave the mouth at rest. When every phoneme is silence every key does; without phonemes
// nothing changes.
void RestOutsideSound(const SoundSpan& sound, KeyTable& keys);

// Moves the keys later when the first one lies before 0 ms and pads the voice (`pcm`,
// `bytesPerSample` wide samples lasting `durationMs`) with silence in front by as much, and
// at the end when the last key lies past the voice; the samples are then rounded up to a
// multiple of 25. `leadMs` receives the silence put in front. The samples grow in their own
// buffer when its capacity has room for the silence, else into a new one. False (keys and
// voice as they were) when the new voice cannot be allocated.
bool FitKeysToVoice(std::vector<uint8_t>& pcm, unsigned bytesPerSample, double durationMs, KeyTable& keys,
                    int32_t* leadMs = nullptr);

}  // namespace lipsync::bridge
