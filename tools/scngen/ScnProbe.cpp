/*
 * Parses .scn bytes into a Scene and rejects anything malformed with a reason. Parse checks the
 * header, then walks the declared number of chunks from offset 256. Each chunk gets its own
 * ByteReader over exactly its size, so no read can cross into the next chunk. Every chunk's head
 * (name and 16-float matrix) is read, while geometry chunks (type 1) are decoded in full by
 * ReadGeometry and must use their whole size. Fixed reads the fixed-width, NUL-terminated strings
 * both use and reports a missing terminator through the caller's ok flag.
 */
#include "tools/scngen/ScnProbe.h"

#include <cmath>
#include <cstring>

#include "platform/io/ByteReader.h"

namespace scnprobe {
namespace {

// Reads field bytes and returns them up to the first NUL. A field with no NUL is returned whole
// but clears ok, and a short read clears ok and returns empty. ok is only ever cleared, so callers
// can chain many reads and check once.
std::string Fixed(platform::io::ByteReader& r, size_t field, bool& ok) {
    std::string s(field, '\0');
    if (!r.bytes(s.data(), field)) {
        ok = false;
        return {};
    }
    if (s.find('\0') == std::string::npos) ok = false;  // no terminator inside the field
    s.resize(s.find('\0') == std::string::npos ? field : s.find('\0'));
    return s;
}

bool ReadGeometry(platform::io::ByteReader& r, Chunk& c, std::string& error) {
    bool ok = true;
    // The geometry block's own 32-byte name field is read only for its terminator check; the chunk
    // name comes from the chunk head.
    Fixed(r, 32, ok);
    int32_t nm, nv, nf, ng;
    if (!ok || !r.i32(nm) || !r.i32(nv) || !r.i32(nf) || !r.i32(ng) || nm < 0 || nv < 0 || nf < 0 || ng < 0) {
        error = "bad geometry head in " + c.name;
        return false;
    }
    // Each material takes 32+72+52+128+52+128 = 464 bytes, each vertex eight floats plus a colour
    // = 36, and each face four int32 = 16. Counts are widened to 64 bits so a large count cannot
    // wrap. Groups are checked separately below.
    if (uint64_t(nm) * 464 + uint64_t(nv) * 36 + uint64_t(nf) * 16 > r.remaining()) {
        error = "geometry body beyond its chunk in " + c.name;
        return false;
    }
    for (int i = 0; i < nm; ++i) {
        Material m;
        m.name = Fixed(r, 32, ok);
        r.skip(72);
        r.skip(52);
        m.map1Path = Fixed(r, 128, ok);
        r.skip(52);
        m.map2Path = Fixed(r, 128, ok);
        c.materials.push_back(m);
    }
    for (int i = 0; i < nv; ++i) {
        Vertex v{};
        // ok = read && ok keeps reading after a failure while remembering that it happened.
        for (float* f : {&v.x, &v.y, &v.z, &v.nx, &v.ny, &v.nz, &v.u, &v.v}) ok = r.f32(*f) && ok;
        ok = r.u32(v.colour) && ok;
        if (ok && !(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z))) {
            error = "vertex " + std::to_string(i) + " of " + c.name + " is not a finite position";
            return false;
        }
        c.vertices.push_back(v);
    }
    for (int i = 0; i < nf; ++i) {
        std::array<int32_t, 4> f{};
        for (int32_t& x : f) ok = r.i32(x) && ok;
        // three corners, then the material
        for (int k = 0; k < 3 && ok; ++k) {
            // Only the three corners are range-checked against this chunk's vertex count; f[3],
            // the material index, is kept as read.
            if (f[size_t(k)] < 0 || f[size_t(k)] >= nv) {
                error = "face " + std::to_string(i) + " of " + c.name + " names vertex " + std::to_string(f[size_t(k)]) +
                        " of " + std::to_string(nv);
                return false;
            }
        }
        c.faces.push_back(f);
    }
    for (int i = 0; i < ng && ok; ++i) {
        Group g;
        g.name = Fixed(r, 32, ok);
        int32_t count, reserved;
        uint32_t s1, s2;
        ok = r.i32(count) && r.i32(reserved) && r.u32(s1) && r.u32(s2) && ok;
        // Every group carries one flag and one weight per vertex, so count must equal nv, and its
        // 4+4 bytes per entry must still fit.
        if (!ok || count != nv || uint64_t(count) * 8 > r.remaining()) {
            error = "bad group in " + c.name;
            return false;
        }
        g.flags.resize(count);
        g.weights.resize(count);
        for (int32_t& f : g.flags) r.i32(f);
        for (float& w : g.weights) r.f32(w);
        c.groups.push_back(std::move(g));
    }
    // A truncation or missing terminator anywhere above ends up here with one generic message.
    if (!ok) error = "truncated or unterminated field in " + c.name;
    return ok;
}

}  // namespace

// Linear search that returns the first chunk with exactly this name, or nullptr.
const Chunk* Scene::find(const std::string& name) const {
    for (const Chunk& c : chunks)
        if (c.name == name) return &c;
    return nullptr;
}

bool Parse(std::span<const uint8_t> bytes, Scene& scene, std::string& error) {
    platform::io::ByteReader r(bytes);
    char magic[4];
    uint32_t version;
    // The 4-byte compare includes the literal's terminating NUL. Chunks start at offset 256
    // whatever the header holds before that.
    if (!r.bytes(magic, 4) || std::memcmp(magic, "SCN", 4) != 0 || !r.u32(version) || !r.u32(scene.declaredChunks) ||
        !r.seek(256)) {
        error = "bad header";
        return false;
    }
    for (uint32_t i = 0; i < scene.declaredChunks; ++i) {
        const size_t start = r.offset();
        Chunk c;
        bool ok = true;
        // 104 is the smallest possible head: type and size (8), name (32), matrix (64). The size
        // must also fit in what remains of the file after this chunk's start.
        if (!r.u32(c.type) || !r.u32(c.size) || c.size < 104 || c.size > bytes.size() - start) {
            error = "chunk " + std::to_string(i) + " has a bad size";
            return false;
        }
        // body spans only this chunk, so its reads begin again at the type and size, which skip(8)
        // passes over.
        platform::io::ByteReader body(bytes.subspan(start, c.size));
        body.skip(8);
        c.name = Fixed(body, 32, ok);
        for (float& f : c.matrix) ok = body.f32(f) && ok;
        if (!ok) {
            error = "chunk " + std::to_string(i) + " has a bad head";
            return false;
        }
        if (c.type == 1) {
            if (!ReadGeometry(body, c, error)) return false;
            if (!body.atEnd()) {
                error = "geometry chunk " + c.name + " has bytes after its body";
                return false;
            }
        }
        scene.chunks.push_back(std::move(c));
        // The next chunk starts size bytes after this one, however much of the body was read; for
        // non-geometry chunks only the head is ever read.
        r.seek(start + scene.chunks.back().size);
    }
    if (!r.atEnd()) {
        error = "bytes after the last chunk";
        return false;
    }
    return true;
}

}  // namespace scnprobe
