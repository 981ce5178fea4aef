/*
 * Reads SCN scene files into SCNSCENE structures, and frees and copies them. scnReadBytes checks
 * the header, then a first pass bounds every chunk by the file and counts the chunk kinds; one
 * array per kind is allocated, and a second pass reads each chunk only from inside its own bytes:
 * geometry through scnLoadGeomChunk, point sets through ReadPointSet, and the other known kinds
 * copied as raw records. Any failure frees everything read so far through scnFreeScene. scnRead
 * loads a file by name, and scnReadBytesShared keeps a copy of the last scene read and hands out
 * copies when the same bytes come again. Messages go through scnMessage, which can also log them
 * for replay.
 */
#include "render/scn/ScnRead.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/diag/Diagnostics.h"
#include "platform/io/FileIO.h"
#include "platform/io/Paths.h"

namespace {

using platform::io::ByteReader;

// Sizes in bytes of the file's fixed structures; counts read from the file are checked against
// them and the bytes left.
constexpr size_t kHeaderSize = 256, kChunkHeadSize = 104, kGeometryHeadSize = 152, kPointSetHeadSize = 112;
constexpr size_t kMaterialSize = 464, kVertexSize = 36, kFaceSize = 16, kGroupHeadSize = 48;
// Larger files are not scenes (the default scene is about 270 KB).
constexpr uint64_t kMaxSceneBytes = uint64_t(1) << 30;

// Chunk type codes; the per-kind count arrays below are indexed by them, and each is below 12.
enum : uint32_t { kGeometry = 1, kPointSet = 2, kCamera = 3, kLight = 4, kRecord10 = 10, kRecord11 = 11 };

// Bytes a chunk of this type must hold at least (its record), 0 for types that are skipped.
size_t RecordSize(uint32_t type) {
    // Unknown types return 0 and are skipped without being counted.
    switch (type) {
        case kGeometry: return kGeometryHeadSize;
        case kPointSet: return kPointSetHeadSize;
        case kCamera: return sizeof(SCNCAMERA);
        case kLight: return sizeof(SCNLIGHT);
        case kRecord10: return sizeof(SCNRECORD10);
        case kRecord11: return sizeof(SCNRECORD11);
        default: return 0;
    }
}

// Copies a fixed-size name field and makes sure it ends inside the field.
bool ReadName(ByteReader& r, char* out, size_t field) {
    if (!r.bytes(out, field)) return false;
    // The last byte of every name field is forced to NUL, even when the file fills the field.
    out[field - 1] = '\0';
    return true;
}

bool ReadFloats(ByteReader& r, float* out, int n) {
    for (int i = 0; i < n; ++i)
        if (!r.f32(out[i])) return false;
    return true;
}

bool ReadChunkHead(ByteReader& r, SCNCHUNK& head) {
    // Type, size, name field and a 4x4 float matrix, read in file order.
    return r.u32(head.type) && r.u32(head.size) && ReadName(r, head.name, sizeof head.name) &&
           ReadFloats(r, head.matrix, 16);
}

bool ReadMap(ByteReader& r, SCNMAP& map) {
    for (int32_t& k : map.kind)
        if (!r.i32(k)) return false;
    return r.f32(map.amount) && ReadName(r, map.name, sizeof map.name) && ReadName(r, map.path, sizeof map.path);
}

bool ReadMaterial(ByteReader& r, SCNMATERIAL& m) {
    return ReadName(r, m.name, sizeof m.name) && ReadFloats(r, m.ambient, 3) && ReadFloats(r, m.diffuse, 3) &&
           ReadFloats(r, m.specular, 3) && r.f32(m.power) && r.bytes(m.reserved, sizeof m.reserved) &&
           ReadMap(r, m.map1) && ReadMap(r, m.map2);
}

void DefaultMaterial(SCNMATERIAL& m) {
    // Starts from a zeroed material and fills only the name, colours and power.
    m = SCNMATERIAL{};
    std::strcpy(m.name, "default_mat");
    for (int i = 0; i < 3; ++i) {
        m.ambient[i] = 0.2f;
        m.diffuse[i] = 0.8f;
        m.specular[i] = 0.8f;
    }
    m.power = 30;
}

template <class T>
T* Allocate(int64_t count) {
    // A value-initialised array, or null for a count of zero or below or when memory is short;
    // nothrow turns a failed allocation into a null check.
    return count > 0 ? new (std::nothrow) T[size_t(count)]() : nullptr;
}

// A new array holding the `count` elements at `from`; false when memory is short.
template <typename T>
bool CopyArray(const T* from, int64_t count, T*& to) {
    to = from ? Allocate<T>(count) : nullptr;
    if (to) std::memcpy(to, from, size_t(count) * sizeof(T));
    // True when there was nothing to copy (null source or count 0) or the copy was made, so false
    // means only that allocation failed.
    return !from || count <= 0 || to;
}

// While set, the lines scnMessage sends are also kept here (the shared read replays them).
thread_local std::vector<std::string>* messageLog = nullptr;

// A count read from the file that must fit, at `each` bytes apiece, in what is left.
bool CountFits(int32_t count, size_t each, const ByteReader& r) {
    // Negative counts fail, and the product is formed in 64 bits, so a count of 2^31-1 times 464
    // cannot overflow.
    return count >= 0 && uint64_t(count) * each <= r.remaining();
}

bool Fail(const std::string& why) {
    scnMessage("Invalid SCN file : %s", why.c_str());
    return false;
}

bool ReadPointSet(ByteReader& r, SCNPOINTSET& p) {
    if (!ReadChunkHead(r, p.head) || !r.i32(p.pointCount) || !r.i32(p.vertexCount)) return Fail("short point set");
    // Both counts must fit alone and together in the bytes left: 100 points (1200 bytes) and 50
    // vertices (2200 bytes) need 3400.
    if (!CountFits(p.pointCount, 12, r) || !CountFits(p.vertexCount, 44, r) ||
        uint64_t(p.pointCount) * 12 + uint64_t(p.vertexCount) * 44 > r.remaining()) {
        const int32_t n = p.pointCount, m = p.vertexCount;
        p.pointCount = p.vertexCount = 0;
        return Fail("point set " + std::string(p.head.name) + " counts " + std::to_string(n) + ", " +
                    std::to_string(m) + " beyond its chunk");
    }
    // Allocate gives null for a count of zero, which the check below accepts.
    p.points = Allocate<float[3]>(p.pointCount);
    p.vertices = Allocate<uint8_t[44]>(p.vertexCount);
    if ((p.pointCount && !p.points) || (p.vertexCount && !p.vertices)) {
        p.pointCount = p.vertexCount = 0;
        scnMessage("Cannot allocate memory (%s:%d)", "ScnRead", __LINE__);
        return false;
    }
    // Each point is three floats (12 bytes), and each vertex is 44 raw bytes.
    for (int32_t i = 0; i < p.pointCount; ++i)
        if (!ReadFloats(r, p.points[i], 3)) return false;
    for (int32_t i = 0; i < p.vertexCount; ++i)
        if (!r.bytes(p.vertices[i], 44)) return false;
    return true;
}

template <class Record>
void CopyRecord(std::span<const uint8_t> chunk, Record& out) {
    // The record is the chunk's leading bytes, head included; the first pass made sure the chunk
    // is at least that long.
    std::memcpy(out.bytes, chunk.data(), sizeof out.bytes);
    // the chunk name inside the record ends inside its field
    out.bytes[8 + 31] = 0;
}

}  // namespace

// Formats into a 256-byte buffer (longer text is cut), adds a newline, keeps a copy when this
// thread has a log set, and prints the line.
void scnMessage(const char* format, ...) {
    char buf[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    const std::string line = std::string(buf) + "\n";
    if (messageLog) messageLog->push_back(line);
    platform::diag::Print(line);
}

// Reads materials, vertices, faces and groups in that order, using the counts that the geometry
// head already stored in g. Returns 1 on success and 0 on failure, leaving whatever it allocated
// in g for scnFreeScene.
int scnLoadGeomChunk(ByteReader& r, SCNGEOM* g) {
    if (!g) return 0;
    const std::string name = g->head.name;
    // materials
    if (g->materialCount < 1) {
        g->materials = Allocate<SCNMATERIAL>(1);
        if (!g->materials) {
            g->materialCount = 0;
            scnMessage("Cannot allocate memory (%s:%d)", "ScnRead", __LINE__);
            return 0;
        }
        g->materialCount = 1;
        DefaultMaterial(g->materials[0]);
    } else {
        if (!CountFits(g->materialCount, kMaterialSize, r)) {
            const int32_t n = g->materialCount;
            g->materialCount = 0;
            return Fail(name + ": " + std::to_string(n) + " materials beyond the chunk");
        }
        g->materials = Allocate<SCNMATERIAL>(g->materialCount);
        if (!g->materials) {
            g->materialCount = 0;
            scnMessage("Cannot allocate memory (%s:%d)", "ScnRead", __LINE__);
            return 0;
        }
        for (int32_t i = 0; i < g->materialCount; ++i)
            if (!ReadMaterial(r, g->materials[i])) return Fail(name + ": short material");
    }
    // vertices
    if (!CountFits(g->vertexCount, kVertexSize, r)) {
        const int32_t n = g->vertexCount;
        g->vertexCount = g->faceCount = g->groupCount = 0;
        return Fail(name + ": " + std::to_string(n) + " vertices beyond the chunk");
    }
    g->vertices = Allocate<SCNVERTEX>(g->vertexCount);
    if (g->vertexCount && !g->vertices) {
        g->vertexCount = g->faceCount = g->groupCount = 0;
        scnMessage("Cannot allocate memory (%s:%d)", "ScnRead", __LINE__);
        return 0;
    }
    for (int32_t i = 0; i < g->vertexCount; ++i) {
        SCNVERTEX& v = g->vertices[i];
        // Each vertex is eight floats starting at x, then a colour word: 36 bytes.
        if (!ReadFloats(r, &v.x, 8) || !r.u32(v.colour)) return Fail(name + ": short vertex");
    }
    scnMessage("scnLoadGeomChunk: Chunk %s start\n", g->head.name);
    scnMessage("scnLoadGeomChunk: Total %d vertices read\n", g->vertexCount);
    // faces
    if (!CountFits(g->faceCount, kFaceSize, r)) {
        const int32_t n = g->faceCount;
        g->faceCount = g->groupCount = 0;
        return Fail(name + ": " + std::to_string(n) + " faces beyond the chunk");
    }
    g->faces = Allocate<SCNFACE>(g->faceCount);
    if (g->faceCount && !g->faces) {
        g->faceCount = g->groupCount = 0;
        scnMessage("Cannot allocate memory (%s:%d)", "ScnRead", __LINE__);
        return 0;
    }
    for (int32_t i = 0; i < g->faceCount; ++i) {
        SCNFACE& f = g->faces[i];
        if (!r.i32(f.vertex[0]) || !r.i32(f.vertex[1]) || !r.i32(f.vertex[2]) || !r.i32(f.material))
            return Fail(name + ": short face");
    }
    scnMessage("scnLoadGeomChunk: Total %d faces read\n", g->faceCount);
    // named groups
    scnMessage("scnLoadGeomChunk: total %d named group\n", g->groupCount);
    if (!CountFits(g->groupCount, kGroupHeadSize, r)) {
        const int32_t n = g->groupCount;
        g->groupCount = 0;
        return Fail(name + ": " + std::to_string(n) + " groups beyond the chunk");
    }
    // groupCount rises only once each group's arrays are allocated, so a failure part way leaves
    // scnFreeScene only groups it can free.
    const int32_t declared = g->groupCount;
    g->groups = Allocate<SCNGROUP>(declared);
    g->groupCount = 0;
    if (declared && !g->groups) {
        scnMessage("Cannot allocate memory (%s:%d)", "ScnRead", __LINE__);
        return 0;
    }
    for (int32_t i = 0; i < declared; ++i) {
        SCNGROUP& grp = g->groups[i];
        uint32_t unused[2];
        if (!ReadName(r, grp.name, sizeof grp.name) || !r.i32(grp.memberCount) || !r.i32(grp.reserved) ||
            !r.u32(unused[0]) || !r.u32(unused[1]))
            return Fail(name + ": short group");
        scnMessage("group (%d), name = %s\n", i + 1, grp.name);
        if (!CountFits(grp.memberCount, 8, r)) {
            const int32_t n = grp.memberCount;
            grp.memberCount = 0;
            return Fail(name + ": group " + grp.name + " of " + std::to_string(n) + " members beyond the chunk");
        }
        grp.flags = Allocate<int32_t>(grp.memberCount);
        grp.weights = Allocate<float>(grp.memberCount);
        g->groupCount = i + 1;  // freed with the scene from here on
        if (grp.memberCount && (!grp.flags || !grp.weights)) {
            scnMessage("Cannot allocate memory (%s:%d)", "ScnRead", __LINE__);
            return 0;
        }
        // Member reads are not checked one by one; CountFits has already ensured 8 bytes per
        // member (one flag, one weight) are left.
        for (int32_t k = 0; k < grp.memberCount; ++k) r.i32(grp.flags[k]);
        for (int32_t k = 0; k < grp.memberCount; ++k) r.f32(grp.weights[k]);
    }
    return 1;
}

// Deletes every array the scene owns, walking geometries and point sets up to their counts, then
// resets the struct, so freeing twice finds only null pointers.
void scnFreeScene(SCNSCENE* s) {
    if (!s) return;
    for (int32_t i = 0; s->geometries && i < s->geometryCount; ++i) {
        SCNGEOM& g = s->geometries[i];
        delete[] g.materials;
        delete[] g.vertices;
        delete[] g.faces;
        for (int32_t k = 0; g.groups && k < g.groupCount; ++k) {
            delete[] g.groups[k].flags;
            delete[] g.groups[k].weights;
        }
        delete[] g.groups;
    }
    for (int32_t i = 0; s->pointSets && i < s->pointSetCount; ++i) {
        delete[] s->pointSets[i].points;
        delete[] s->pointSets[i].vertices;
    }
    delete[] s->geometries;
    delete[] s->pointSets;
    delete[] s->lights;
    delete[] s->cameras;
    delete[] s->records10;
    delete[] s->records11;
    *s = SCNSCENE{};
}

// Deep copy: `to` first receives every field of `from`, then each array is copied anew. On any
// allocation failure the partial copy is freed and `to` is reset.
int scnCopyScene(const SCNSCENE* from, SCNSCENE* to) {
    if (!from || !to) return 0;
    SCNSCENE& s = *to;
    s = *from;
    s.geometries = nullptr;
    s.pointSets = nullptr;
    s.lights = nullptr;
    s.cameras = nullptr;
    s.records10 = nullptr;
    s.records11 = nullptr;
    // Each array is cleared before it is filled, so that a scene cut short by a lack of
    // memory frees only what it owns.
    bool ok = CopyArray(from->geometries, from->geometryCount, s.geometries);
    // The copied geometries still hold from's pointers, so these are nulled before anything can
    // fail; freeing the copy then never deletes arrays of `from`.
    for (int32_t i = 0; ok && s.geometries && i < s.geometryCount; ++i) {
        SCNGEOM& g = s.geometries[i];
        g.materials = nullptr, g.vertices = nullptr, g.faces = nullptr, g.groups = nullptr;
    }
    ok = ok && CopyArray(from->pointSets, from->pointSetCount, s.pointSets);
    for (int32_t i = 0; ok && s.pointSets && i < s.pointSetCount; ++i)
        s.pointSets[i].points = nullptr, s.pointSets[i].vertices = nullptr;
    ok = ok && CopyArray(from->lights, from->lightCount, s.lights) &&
         CopyArray(from->cameras, from->cameraCount, s.cameras) &&
         CopyArray(from->records10, from->record10Count, s.records10) &&
         CopyArray(from->records11, from->record11Count, s.records11);
    for (int32_t i = 0; ok && s.geometries && i < s.geometryCount; ++i) {
        const SCNGEOM& f = from->geometries[i];
        SCNGEOM& g = s.geometries[i];
        ok = CopyArray(f.materials, f.materialCount, g.materials) && CopyArray(f.vertices, f.vertexCount, g.vertices) &&
             CopyArray(f.faces, f.faceCount, g.faces) && CopyArray(f.groups, f.groupCount, g.groups);
        // Group pointers copied along with the groups are nulled for the same reason, before any
        // member array is copied.
        for (int32_t k = 0; g.groups && k < g.groupCount; ++k)
            g.groups[k].flags = nullptr, g.groups[k].weights = nullptr;
        for (int32_t k = 0; ok && g.groups && k < g.groupCount; ++k)
            ok = CopyArray(f.groups[k].flags, f.groups[k].memberCount, g.groups[k].flags) &&
                 CopyArray(f.groups[k].weights, f.groups[k].memberCount, g.groups[k].weights);
    }
    for (int32_t i = 0; ok && s.pointSets && i < s.pointSetCount; ++i) {
        const SCNPOINTSET& f = from->pointSets[i];
        ok = CopyArray(f.points, f.pointCount, s.pointSets[i].points) &&
             CopyArray(f.vertices, f.vertexCount, s.pointSets[i].vertices);
    }
    if (!ok) {
        scnMessage("Cannot allocate memory (%s:%d)", "ScnRead", __LINE__);
        scnFreeScene(&s);
        return 0;
    }
    return 1;
}

// Reads a scene from bytes. When the bytes equal those of the last kept read, it prints that
// read's messages again and returns a copy of the kept scene instead of parsing. The mutex
// serialises callers, and the scene handed back is the caller's to free.
int scnReadBytesShared(std::span<const uint8_t> bytes, SCNSCENE* scene) {
    if (!scene) return 0;
    // The last scene read whole, with its bytes and the lines its read printed.
    static struct Kept {
        std::mutex mutex;
        std::vector<uint8_t> bytes;
        std::vector<std::string> messages;
        SCNSCENE scene{};
        ~Kept() { scnFreeScene(&scene); }
    } kept;
    std::lock_guard lock(kept.mutex);
    // Sizes are compared first, so the byte comparison runs only on equal lengths.
    if (kept.scene.geometries && bytes.size() == kept.bytes.size() &&
        std::equal(bytes.begin(), bytes.end(), kept.bytes.begin())) {
        for (const std::string& line : kept.messages) platform::diag::Print(line);
        return scnCopyScene(&kept.scene, scene);
    }
    std::vector<std::string> messages;
    // Collects this thread's messages during the read, so a later match can print them again.
    messageLog = &messages;
    const int ok = scnReadBytes(bytes, scene);
    messageLog = nullptr;
    // Failed reads and scenes without geometry are not kept.
    if (!ok || !scene->geometries) return ok;
    SCNSCENE copy{};
    // (kept only when there is memory for it: the scene read is the caller's either way)
    if (!scnCopyScene(scene, &copy)) return ok;
    // The previous kept scene is freed only after the new copy exists.
    scnFreeScene(&kept.scene);
    kept.scene = copy;
    kept.bytes.assign(bytes.begin(), bytes.end());
    kept.messages = std::move(messages);
    return ok;
}

// Returns 1 with s filled, or 0. s is reset only after the magic check, so a header failure leaves
// it untouched.
int scnReadBytes(std::span<const uint8_t> bytes, SCNSCENE* s) {
    if (!s) return 0;
    ByteReader r(bytes);
    SCNHEADER h{};
    if (!r.bytes(h.magic, 4) || !r.u32(h.version) || !r.u32(h.chunkCount)) {
        scnMessage("Invalid SCN file");
        return 0;
    }
    // Compares 4 bytes, including the NUL that ends the literal.
    if (std::memcmp(h.magic, "SCN", 4) != 0) {
        scnMessage("Invalid SCN file");
        return 0;
    }
    *s = SCNSCENE{};
    // Every chunk holds at least its 104-byte head, so the count is bounded by the file.
    const size_t body = bytes.size() > kHeaderSize ? bytes.size() - kHeaderSize : 0;
    // With a 256-byte header and 104-byte chunk heads, a 1000-byte file allows at most (1000 -
    // 256) / 104 = 7 chunks.
    if (h.chunkCount > body / kChunkHeadSize) {
        Fail(std::to_string(h.chunkCount) + " chunks do not fit in " + std::to_string(bytes.size()) + " bytes");
        return 0;
    }

    // First pass: check every chunk against the file and count the kinds.
    int64_t counts[12] = {};
    size_t offset = kHeaderSize;
    for (uint32_t i = 0; i < h.chunkCount; ++i) {
        ByteReader head(bytes.subspan(offset));
        uint32_t type = 0, size = 0;
        // size >= 104 keeps the offset advancing, and size <= bytes left keeps every chunk inside
        // the file; the second pass relies on both.
        if (!head.u32(type) || !head.u32(size) || size < kChunkHeadSize || size > bytes.size() - offset) {
            Fail("chunk " + std::to_string(i) + " at " + std::to_string(offset) + " has size " +
                 std::to_string(size));
            return 0;
        }
        if (RecordSize(type) == 0) {
            scnMessage("Got unsupported chunk : %d", int(type));
        } else if (size < RecordSize(type)) {
            Fail("chunk " + std::to_string(i) + " of type " + std::to_string(type) + " is too small (" +
                 std::to_string(size) + " bytes)");
            return 0;
        } else {
            // RecordSize is nonzero only for types up to 11, so the index stays inside counts.
            ++counts[type];
        }
        offset += size;
    }

    s->geometryCount = int32_t(counts[kGeometry]);
    s->pointSetCount = int32_t(counts[kPointSet]);
    s->cameraCount = int32_t(counts[kCamera]);
    s->lightCount = int32_t(counts[kLight]);
    s->record10Count = int32_t(counts[kRecord10]);
    s->record11Count = int32_t(counts[kRecord11]);
    s->geometries = Allocate<SCNGEOM>(s->geometryCount);
    s->pointSets = Allocate<SCNPOINTSET>(s->pointSetCount);
    s->cameras = Allocate<SCNCAMERA>(s->cameraCount);
    s->lights = Allocate<SCNLIGHT>(s->lightCount);
    s->records10 = Allocate<SCNRECORD10>(s->record10Count);
    s->records11 = Allocate<SCNRECORD11>(s->record11Count);
    // Each array is checked only when its count is nonzero, because Allocate gives null for zero.
    if ((s->geometryCount && !s->geometries) || (s->pointSetCount && !s->pointSets) ||
        (s->cameraCount && !s->cameras) || (s->lightCount && !s->lights) || (s->record10Count && !s->records10) ||
        (s->record11Count && !s->records11)) {
        scnMessage("Cannot allocate memory (%s:%d)", "ScnRead", __LINE__);
        scnFreeScene(s);
        return 0;
    }

    // Second pass: the records, each read only from inside its own chunk.
    int32_t done[12] = {};
    offset = kHeaderSize;
    for (uint32_t i = 0; i < h.chunkCount; ++i) {
        // The first pass checked type and size at these same offsets, so these reads are not
        // checked again.
        ByteReader head(bytes.subspan(offset, kChunkHeadSize));
        uint32_t type = 0, size = 0;
        head.u32(type);
        head.u32(size);
        const std::span<const uint8_t> chunk = bytes.subspan(offset, size);
        ByteReader c(chunk);
        bool ok = true;
        switch (type) {
            case kGeometry: {
                // done[] holds the next free slot of each kind, and the first pass counted exactly
                // these chunks.
                SCNGEOM& g = s->geometries[done[kGeometry]++];
                ok = ReadChunkHead(c, g.head) && ReadName(c, g.objectName, sizeof g.objectName) &&
                     c.i32(g.materialCount) && c.i32(g.vertexCount) && c.i32(g.faceCount) && c.i32(g.groupCount);
                if (!ok) {
                    // Counts are zeroed so the geometry does not claim arrays that were never
                    // allocated.
                    g.materialCount = g.vertexCount = g.faceCount = g.groupCount = 0;
                    Fail("short geometry head");
                } else {
                    ok = scnLoadGeomChunk(c, &g) != 0;
                }
                break;
            }
            case kPointSet: ok = ReadPointSet(c, s->pointSets[done[kPointSet]++]); break;
            case kCamera: CopyRecord(chunk, s->cameras[done[kCamera]++]); break;
            case kLight: CopyRecord(chunk, s->lights[done[kLight]++]); break;
            case kRecord10: CopyRecord(chunk, s->records10[done[kRecord10]++]); break;
            case kRecord11: CopyRecord(chunk, s->records11[done[kRecord11]++]); break;
            default: break;
        }
        // A failing chunk frees the whole scene, earlier chunks included.
        if (!ok) {
            scnFreeScene(s);
            return 0;
        }
        offset += size;
    }
    return 1;
}

int scnRead(const char* name, SCNSCENE* scene) {
    if (!name || !scene) return 0;
    std::string path = platform::io::ToNativeSeparators(name);
    const size_t slash = path.find_last_of('/');
    // Appends .scn when the text after the last '/' has no dot: "female" becomes "female.scn",
    // while "female.bin" stays as it is.
    if (path.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos) path += ".scn";
    std::vector<uint8_t> bytes;
    std::string error;
    // Reads at most kMaxSceneBytes, and prints the reader's error text on failure.
    if (!platform::io::ReadFileBytes(path, bytes, &error, kMaxSceneBytes)) {
        scnMessage("%s", error.c_str());
        return 0;
    }
    return scnReadBytes(bytes, scene);
}
