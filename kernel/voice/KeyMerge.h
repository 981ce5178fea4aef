#pragma once
// The lip-sync key steps as the kernel uses them on a job's voice.
#include "kernel/voice/JobVoice.h"
#include "lipsync/bridge/KeyMerge.h"

namespace kernel {

using lipsync::bridge::CloseMouthInSilences;
using lipsync::bridge::MergeTargetKeys;
using lipsync::bridge::RestOutsideSound;
using lipsync::bridge::SecondsToMs;
using lipsync::bridge::SilenceSpan;
using lipsync::bridge::SoundSpan;
using lipsync::bridge::TargetKey;
using lipsync::bridge::TargetKeyTable;
using lipsync::bridge::ValueToByte;

// Fits the job's voice to the keys (lipsync::bridge::FitKeysToVoice) and recomputes its
// duration when it grew.
inline bool FitVoiceToKeys(JobVoice& voice, KeyTable& keys) {
    const size_t before = voice.pcm.size();
    const bool ok = lipsync::bridge::FitKeysToVoice(voice.pcm, voice.format.wBitsPerSample / 8u, voice.durationMs, keys);
    if (voice.pcm.size() != before) voice.RecomputeDuration();
    return ok;
}

}  // namespace kernel
