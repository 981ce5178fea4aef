#pragma once
// Folding PCM of 8 or 16 bits and any channel count into 16-bit mono: each frame becomes
// the mean of its channels (8-bit values taken as (value - 128) x 256), the sum divided by
// the channel count toward zero.
#include <cstddef>
#include <cstdint>

#include "platform/wave/WaveFormat.h"

namespace voxbench {

// The formats the import takes and the fold folds: PCM of 8 or 16 bits with at least one
// channel and a block alignment and byte rate that agree with the channels, bits and rate.
bool IsUsablePcm(const WAVEFORMATEX& f);

// True when the samples are not 16-bit mono already.
inline bool NeedsMonoFold(const WAVEFORMATEX& f) { return f.wBitsPerSample != 16 || f.nChannels != 1; }
// The format of the folded samples: 16 bits, one channel, at the same rate.
WAVEFORMATEX MonoFoldFormat(const WAVEFORMATEX& format);

// Bytes of the folded samples: frames x 2.
size_t MonoFoldBytes(const WAVEFORMATEX& format, size_t bytes);
// Folds `bytes` of `in` into `out` (MonoFoldBytes(format, bytes) bytes).
void FoldToMono16(const WAVEFORMATEX& format, const uint8_t* in, size_t bytes, int16_t* out);

}  // namespace voxbench
