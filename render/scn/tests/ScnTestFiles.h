/*
 * Builds scene-format byte streams and one-colour BMP images in memory for tests. Head writes the
 * 104-byte header every chunk starts with. Geometry and Chunk each return one chunk, and Scene
 * puts a 256-byte file header in front of a list of chunks. Geometry writes a zero size first and
 * back-fills it once the body length is known. The declared* overrides let a test write counts
 * that disagree with the data that follows.
 */
#pragma once
// Small scene and image files made by the tests themselves.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/io/ByteWriter.h"

namespace scntest {

// Fixed writes name as 32 bytes and path as 128 bytes, so longer strings are cut and shorter ones
// are zero-padded.
struct MapSpec {
    std::string name, path;
};

struct MaterialSpec {
    std::string name = "mat";
    MapSpec map1, map2;
};

struct GeometrySpec {
    std::string name = "mesh";
    std::vector<MaterialSpec> materials;
    int vertexCount = 3;
    // Each face is four int32 values written verbatim. The default is one face over vertices 0, 1
    // and 2, with a trailing 0.
    std::vector<std::array<int32_t, 4>> faces = {{0, 1, 2, 0}};
    // Each group writes two per-vertex arrays, so a group's size grows with vertexCount.
    int groupCount = 0;
    // overrides of the counts written in the head (to make broken files)
    int32_t declaredMaterials = -2, declaredVertices = -2, declaredFaces = -2, declaredGroups = -2;
};

// Writes exactly field bytes. For example, "mat" with field 32 becomes 3 bytes plus 29 zeros, and
// a 40-character string keeps only its first 32.
inline void Fixed(platform::io::ByteWriter& w, const std::string& s, size_t field) {
    std::string t = s.substr(0, field);
    w.bytes(t.data(), t.size());
    w.zeros(field - t.size());
}

// The header is 4 + 4 + 32 + 64 = 104 bytes. The 16 floats get 1.0 at indices 0, 5, 10 and 15,
// which is the diagonal of a 4x4 block.
inline void Head(platform::io::ByteWriter& w, uint32_t type, uint32_t size, const std::string& name) {
    w.u32(type);
    w.u32(size);
    Fixed(w, name, 32);
    for (int i = 0; i < 16; ++i) w.f32(i % 5 == 0 ? 1.0f : 0.0f);
}

inline std::vector<uint8_t> Geometry(const GeometrySpec& g) {
    platform::io::ByteWriter w;
    // The size is written as 0 here and patched at offset 4 once the whole chunk exists.
    Head(w, 1, 0, g.name);
    Fixed(w, "object", 32);
    // Only -2 means "use the real count". Any other value, -1 included, is written as given, while
    // the loops below still write the real data.
    w.i32(g.declaredMaterials != -2 ? g.declaredMaterials : int32_t(g.materials.size()));
    w.i32(g.declaredVertices != -2 ? g.declaredVertices : g.vertexCount);
    w.i32(g.declaredFaces != -2 ? g.declaredFaces : int32_t(g.faces.size()));
    w.i32(g.declaredGroups != -2 ? g.declaredGroups : g.groupCount);
    for (const MaterialSpec& m : g.materials) {
        Fixed(w, m.name, 32);
        for (int i = 0; i < 10; ++i) w.f32(0.5f);
        w.zeros(32);
        // Each material carries two map records of 16 zeros, a 1.0 float, a 32-byte name and a
        // 128-byte path, which is 180 bytes each.
        for (const MapSpec* map : {&m.map1, &m.map2}) {
            w.zeros(16);
            w.f32(1);
            Fixed(w, map->name, 32);
            Fixed(w, map->path, 128);
        }
    }
    for (int i = 0; i < g.vertexCount; ++i) {
        // Each vertex is 8 floats plus one u32, 36 bytes in all. x = i and y = i*i keep the
        // vertices distinct.
        for (float f : {float(i), float(i * i), 0.0f, 0.0f, 0.0f, -1.0f, 0.25f, 0.75f}) w.f32(f);
        w.u32(0x11223300u);
    }
    for (const auto& f : g.faces)
        for (int32_t x : f) w.i32(x);
    for (int k = 0; k < g.groupCount; ++k) {
        Fixed(w, "group" + std::to_string(k), 32);
        w.i32(g.vertexCount);
        w.zeros(12);
        for (int i = 0; i < g.vertexCount; ++i) w.i32(i % 2);
        for (int i = 0; i < g.vertexCount; ++i) w.f32(1);
    }
    // Offset 4 is the size field written by Head. The value counts the header as well as the body.
    w.patchU32(4, uint32_t(w.size()));
    return w.buffer();
}

inline std::vector<uint8_t> Chunk(uint32_t type, const std::string& name, size_t size) {
    platform::io::ByteWriter w;
    Head(w, type, uint32_t(size), name);
    // For size ≥ 104 the buffer is exactly size bytes. A smaller size still yields 104 bytes,
    // while the header claims the smaller value.
    w.zeros(size > 104 ? size - 104 : 0);
    return w.buffer();
}

// A scene file of the given chunks (the chunk count may be overridden).
inline std::vector<uint8_t> Scene(const std::vector<std::vector<uint8_t>>& chunks, int64_t declared = -1,
                                  const char* magic = "SCN") {
    platform::io::ByteWriter w;
    // Always copies 4 bytes. For "SCN", the fourth byte is the string's terminating zero.
    w.bytes(magic, 4);
    w.u32(0x00010000);
    // A negative declared writes the true chunk count. Zero or more lets a test claim a count that
    // differs from the chunks appended.
    w.u32(uint32_t(declared >= 0 ? declared : int64_t(chunks.size())));
    w.zeros(244);
    for (const auto& c : chunks) w.bytes(c.data(), c.size());
    return w.buffer();
}

// A 24-bit BMP file of one colour.
inline std::vector<uint8_t> Bmp(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    platform::io::ByteWriter w;
    // Rows are padded to a multiple of four bytes. For example, width 3 gives 9 bytes, padded to
    // 12.
    const uint32_t row = (uint32_t(width) * 3 + 3) & ~3u;
    w.bytes("BM", 2);
    // 54 is the 14-byte file header plus the 40-byte info header.
    w.u32(54 + row * height);
    w.u32(0);
    w.u32(54);
    w.u32(40);
    w.i32(width);
    w.i32(height);
    w.u16(1);
    w.u16(24);
    w.u32(0);
    w.u32(row * height);
    w.zeros(16);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Pixels are stored B, G, R, and each row is followed by its zero padding.
            w.u8(b);
            w.u8(g);
            w.u8(r);
        }
        w.zeros(row - uint32_t(width) * 3);
    }
    return w.buffer();
}

}  // namespace scntest
