#pragma once
// The voice and the timed keys of a render job: 16-bit mono PCM in memory and a table of
// VisualKey records, with the script text and nodes kept to be written back.
#include <cstdint>
#include <string>
#include <vector>

#include "common/VisualKey.h"
#include "lipsync/bridge/KeyTable.h"
#include "platform/wave/WaveFormat.h"
#include "scriptfile/ScriptRecords.h"

namespace kernel {

using lipsync::bridge::KeyTable;

struct JobVoice {
    WAVEFORMATEX format;        // PCM, 16-bit mono after loading; cbSize 18
    std::vector<uint8_t> pcm;   // the samples
    double durationMs = 0;
    std::string text;           // script text and nodes, written back by SaveScript
    std::vector<TPSNODE> nodes;

    bool HasPcm() const { return !pcm.empty(); }
    // Frees the format and the samples and the nodes; keeps the text (and the keys).
    void Free();
    // Duration from the byte count, bits per sample and rate.
    void RecomputeDuration();
    // Byte offset of a time: rounded, then down to an even number; 0 without a voice.
    uint32_t MsToBytes(double ms) const;
};

}  // namespace kernel
