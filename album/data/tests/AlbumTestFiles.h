/*
 * Builds test inputs in memory: the offset of the face picture in models written by tjm::WriteTjm,
 * a little-endian int32 patcher, and a script writer driven by ScriptSpec. ScriptBytes writes
 * records in the order ReadScriptInfo reads them: header, nodes, the text plus one byte, then for
 * "px0" a key count and keys, and last the voice record and its parameters unless the tag is "ps2"
 * or `voice` is off.
 */
#pragma once
// Small models and scripts for the album tests, made in memory.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/model/TjmModel.h"
#include "kernel/model/TjmWriter.h"
#include "kernel/model/tests/TjmTestModels.h"
#include "platform/io/ByteWriter.h"
#include "scriptfile/ScriptRecordIO.h"

namespace album::testing {

// Byte offset of the face picture in a model file written by tjm::WriteTjm.
inline size_t FacePictureOffset() {
    size_t offset = tjm::kHeaderBytes;
    // Each scene adds a 4-byte field plus 44 bytes per vertex.
    for (int n : tjm::kSceneVertexCounts) offset += 4 + size_t(n) * 44;
    return offset;
}

inline void PutI32(std::vector<uint8_t>& bytes, size_t at, int32_t v) {
    // at() throws when the patch runs past the end of the bytes, so a bad offset fails the test
    // loudly.
    for (int i = 0; i < 4; ++i) bytes.at(at + size_t(i)) = uint8_t(uint32_t(v) >> (8 * i));
}

struct ScriptSpec {
    const char* tag = "px0";
    int32_t nodes = 1;
    int32_t textLength = 5;
    int32_t keys = 2;
    uint16_t codec = 1;
    uint16_t pcmFlag = 1;
    int32_t rate = 8000;
    uint16_t bits = 16;
    int32_t samples = 8000;
    bool voice = true;   // write the voice record and parameters
};

inline std::vector<uint8_t> ScriptBytes(const ScriptSpec& s) {
    platform::io::ByteWriter w;
    TPSHEADER h;
    std::memcpy(h.tag, s.tag, std::min<size_t>(std::strlen(s.tag), 4));
    h.nodeCount = s.nodes;
    h.textLength = s.textLength;
    scriptfile::WriteRecord(w, h);
    for (int32_t i = 0; i < s.nodes; ++i) scriptfile::WriteRecord(w, TPSNODE{i * 10, {}});
    // A negative text length still writes one byte, so tests can build headers that the reader
    // refuses.
    w.zeros(size_t(std::max(s.textLength, 0)) + 1);
    // Both "px0" and "PX0" get the key count and key records.
    const bool px0 = std::strcmp(s.tag, "px0") == 0 || std::strcmp(s.tag, "PX0") == 0;
    if (px0) {
        w.i32(s.keys);
        for (int32_t i = 0; i < s.keys; ++i) scriptfile::WriteRecord(w, TPSKEY{});
    }
    // The voice is written for every tag except exactly "ps2".
    if (s.voice && std::strcmp(s.tag, "ps2") != 0) {
        TPSVOICE v;
        v.codec = s.codec;
        v.pcmFlag = s.pcmFlag;
        scriptfile::WriteRecord(w, v);
        TPSVOICEPARAM p;
        p.sampleRate = s.rate;
        p.bitsPerSample = s.bits;
        p.sampleCount = s.samples;
        scriptfile::WriteRecord(w, p);
    }
    return w.buffer();
}

}  // namespace album::testing
