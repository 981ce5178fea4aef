#pragma once
// The voice and the timed keys of a render job: 16-bit mono PCM in memory and a table of
// VisualKey records, with the script text and nodes kept to be written back.
#include <cstdint>
#include <string>
#include <vector>

#include "common/VisualKey.h"
#include "platform/wave/WaveFormat.h"
#include "scriptfile/ScriptRecords.h"

namespace kernel {

class KeyTable {
public:
    // Keeps the table when its capacity is at least n; otherwise grows the capacity to n
    // rounded up to 256 keys. False (and a diagnostic) when memory runs out.
    bool EnsureKeys(size_t n);
    // Appends a key, growing the table; false when it cannot grow (the key is dropped).
    bool Append(const VisualKey& key);
    void Clear() { keys_.clear(); }
    size_t Count() const { return keys_.size(); }
    size_t Capacity() const { return keys_.capacity(); }
    VisualKey& operator[](size_t i) { return keys_[i]; }
    const VisualKey& operator[](size_t i) const { return keys_[i]; }
    std::vector<VisualKey>& Keys() { return keys_; }
    const std::vector<VisualKey>& Keys() const { return keys_; }

private:
    std::vector<VisualKey> keys_;
};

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
