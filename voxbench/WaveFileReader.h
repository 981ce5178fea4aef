#pragma once
// The chunks of a RIFF WAVE file as the import finds them: the "fmt " record and where the
// "data" chunk lies, every size checked against the file.
#include <cstdint>
#include <cstdio>

#include "platform/wave/WaveFormat.h"

namespace voxbench {

enum class WaveProbe {
    Ok,
    NotRiffWave,  // no RIFF "WAVE" form, no "fmt " or no "data" chunk
    ShortFormat,  // the "fmt " chunk ends before its fields
    NotPcm,       // not 8/16-bit PCM with consistent alignment and byte rate
};

struct WaveChunks {
    WAVEFORMATEX format;      // extra size 18; an extensible PCM format comes back as PCM
    uint64_t dataOffset = 0;  // of the samples
    uint64_t dataSize = 0;    // as the chunk says
    uint64_t fileSize = 0;
};

// Reads the "fmt " chunk of `file` and finds the "data" chunk after it. The file is left
// at the start of the samples.
WaveProbe ProbeWaveFile(std::FILE* file, WaveChunks& out);

// True for PCM of 8 or 16 bits with at least one channel and a block alignment and byte
// rate that agree with the channels, bits and rate.
bool IsUsablePcm(const WAVEFORMATEX& f);

}  // namespace voxbench
