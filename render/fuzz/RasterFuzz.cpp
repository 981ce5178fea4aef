// Draws arbitrary primitives with arbitrary state words into a small buffer: the input
// holds a kind, a few state words, an index list and vertices.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/io/ByteReader.h"
#include "render/mer/MerState.h"

// The first three bytes give the primitive kind, the number of state words (mod 16) and the number
// of indices (mod 32). Input too short for them draws nothing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::io::ByteReader r(data, size);
    uint8_t kind = 0, words = 0, indexCount = 0;
    if (!r.u8(kind) || !r.u8(words) || !r.u8(indexCount)) return 0;
    constexpr int kSize = 24;
    // Depth starts at its largest value, so the first fragments can pass a less-than test.
    std::vector<uint32_t> color(kSize * kSize), depth(kSize * kSize, 0xFFFFFFFFu);
    std::vector<uint8_t> texels(8 * 4 * 3);
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = uint8_t(i * 11);
    MerState s;
    merInit(s);
    merSetColorBuffer(s, color.data(), kSize, kSize, MER_FORMAT_ARGB32);
    merSetDepthBuffer(s, depth.data(), kSize, kSize, 4);
    merSetTexture(s, texels.data(), 8, 4, MER_FORMAT_BGR24);
    for (int i = 0; i < words % 16; ++i) {
        uint8_t word = 0;
        int32_t value = 0;
        if (!r.u8(word) || !r.i32(value)) break;
        merSetState(s, word % MER_WORD_COUNT, value);
    }
    std::vector<uint16_t> indices;
    for (int i = 0; i < indexCount % 32; ++i) {
        uint8_t v = 0;
        if (!r.u8(v)) break;
        // Indices range from 0 to 11, so when fewer than 12 vertices are read, some indices name
        // no vertex.
        indices.push_back(v % 12);
    }
    std::vector<MerVertex> vertices;
    MerVertex v;
    while (vertices.size() < 12 && r.bytes(&v, sizeof v)) vertices.push_back(v);
    // kind % 5 picks one of five kind values counted up from MER_TRIANGLE_LIST.
    const int k = MER_TRIANGLE_LIST + kind % 5;
    // With no indices the plain call is used; the indexed one returns at once on a null index
    // pointer.
    if (indices.empty()) merDrawPrimitive(s, k, vertices.data(), int(vertices.size()));
    else merDrawIndexedPrimitive(s, k, vertices.data(), int(vertices.size()), indices.data(), int(indices.size()));
    merRelease(s);
    return 0;
}
