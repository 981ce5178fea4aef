#pragma once
// Small files made by the tests: scripts of each version and plain byte files.
#include "platform/io/ByteWriter.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "scriptfile/ScriptRecordIO.h"

#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>
#include <string>
#include <vector>

namespace pagestest {

inline std::vector<uint8_t> Bytes(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(seed + i * 7);
    return v;
}

// A script of the tag with 2 nodes, the text "hi", 3 keys ("px0"), a delta-coded voice
// of 40 bytes and, when `pcm`, a PCM block of 100 bytes.
struct ScriptParts {
    std::vector<uint8_t> bytes;
    size_t withoutPcm = 0;  // offset where the PCM block starts
};

inline ScriptParts MakeScript(const char* tag, bool pcm = true) {
    using namespace scriptfile;
    platform::io::ByteWriter w;
    TPSHEADER h;
    std::memcpy(h.tag, tag, std::min<size_t>(std::strlen(tag), 4));
    h.nodeCount = 2;
    h.textLength = 2;
    WriteRecord(w, h);
    for (int i = 0; i < 2; ++i) WriteRecord(w, TPSNODE{i * 100, {1, 2, 3, 4, 5, 6}});
    w.bytes("hi", 3);
    w.i32(3);
    for (int i = 0; i < 3; ++i) {
        TPSKEY k;
        k.time = i * 40;
        WriteRecord(w, k);
    }
    WriteRecord(w, TPSVOICE{1, uint16_t(pcm ? 1 : 0), 40});
    TPSVOICEPARAM p;
    p.sampleRate = 8000;
    p.dataSize = 40;
    WriteRecord(w, p);
    w.bytes(Bytes(40, 3));
    ScriptParts parts;
    parts.withoutPcm = w.size();
    if (pcm) {
        WriteRecord(w, TPSPCMHEADER{100, 8, 8000});
        w.bytes(Bytes(100, 9));
    }
    parts.bytes = w.buffer();
    return parts;
}

inline void Put(const std::string& path, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(platform::io::WriteFileAtomically(path, bytes)) << path;
}
inline void Put(const std::string& path, const std::string& text) {
    Put(path, std::vector<uint8_t>(text.begin(), text.end()));
}
inline std::vector<uint8_t> Get(const std::string& path) {
    std::vector<uint8_t> v;
    platform::io::ReadFileBytes(path, v);
    return v;
}
inline std::string GetText(const std::string& path) {
    const auto v = Get(path);
    return std::string(v.begin(), v.end());
}
inline bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

}  // namespace pagestest
