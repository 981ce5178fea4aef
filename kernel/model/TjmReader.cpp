/*
 * Parses a model image into a TjmModel in file order: header, four meshes, face and eyeball
 * textures, then the optional extension. One ByteReader cursor passes through every step, so they
 * must run in this order. A failed check throws a Refusal that only ReadTjm catches and turns into
 * a status and reason, as it does std::bad_alloc. The model is built in a local and moved into
 * `out` only once the last check, of all texture sizes, passes.
 */
#include "kernel/model/TjmReader.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/io/ByteReader.h"
#include "platform/io/FileIO.h"
#include "platform/io/Paths.h"
#include "platform/image/JpegHeader.h"

using platform::io::ByteReader;

namespace tjm {

namespace {

// Carries status and reason from the failing check to the catch in ReadTjm; every throw here uses
// kStatusBadModel.
struct Refusal {
    int status;
    std::string reason;
};

[[noreturn]] void Refuse(const std::string& reason) { throw Refusal{kStatusBadModel, reason}; }

void Need(bool ok, const char* what, const ByteReader& r) {
    if (!ok) Refuse(std::string("file ends inside ") + what + " at byte " + std::to_string(r.offset()));
}

void ReadHeader(ByteReader& r, TjmHeader& h) {
    // One check for all 49 bytes (4 + 13 + 4 + 16 + 3 x 4), so the unchecked reads below stay
    // inside the file.
    Need(r.size() >= kHeaderBytes, "the header", r);
    r.bytes(h.tag, sizeof h.tag);
    r.bytes(h.sceneName, sizeof h.sceneName);
    r.bytes(h.textureType, sizeof h.textureType);
    r.bytes(h.voiceMode, sizeof h.voiceMode);
    r.i32(h.volume);
    r.i32(h.pitch);
    r.i32(h.speed);
}

void ReadMesh(ByteReader& r, std::vector<RKVertex>& mesh, const char* name, int expected) {
    int32_t n = 0;
    Need(r.i32(n), "a vertex count", r);
    // Must equal the scene's count exactly; negative or zero counts fail here, before the count is
    // used as a size.
    if (n != expected)
        Refuse(std::string("mesh \"") + name + "\" has " + std::to_string(n) + " vertices, the scene " +
               std::to_string(expected));
    if (uint64_t(n) * sizeof(RKVertex) > r.remaining())
        Refuse(std::string("file ends inside the vertices of mesh \"") + name + "\"");
    mesh.resize(size_t(n));
    // Eleven 4-byte fields a vertex, in the writer's order: position, normal, colour, then two
    // pairs of texture coordinates.
    for (auto& v : mesh) {
        r.f32(v.x), r.f32(v.y), r.f32(v.z);
        r.f32(v.nx), r.f32(v.ny), r.f32(v.nz);
        r.u32(v.color);
        r.f32(v.u), r.f32(v.v), r.f32(v.u2), r.f32(v.v2);
    }
    // Only x, y, z, u and v are checked; normals, colour, u2 and v2 pass as read. The first bad
    // field ends the read.
    for (size_t i = 0; i < mesh.size(); ++i) {
        const RKVertex& v = mesh[i];
        const struct {
            const char* what;
            float value, limit;
        } fields[] = {{"x", v.x, kMaxPosition},  {"y", v.y, kMaxPosition},
                      {"z", v.z, kMaxPosition},  {"texture coordinate u", v.u, kMaxTextureCoordinate},
                      {"texture coordinate v", v.v, kMaxTextureCoordinate}};
        for (const auto& f : fields) {
            // A value equal to the limit, such as 1e6 or -1024, passes; a NaN or infinity is
            // refused with "not a finite number" rather than a range.
            if (std::isfinite(f.value) && std::fabs(f.value) <= f.limit) continue;
            char value[32], limit[32];
            std::snprintf(value, sizeof value, "%g", double(f.value));
            std::snprintf(limit, sizeof limit, "%g", double(f.limit));
            Refuse(std::string("mesh \"") + name + "\" vertex " + std::to_string(i) + ": " + f.what + " is " + value +
                   (std::isfinite(f.value) ? std::string(", outside -") + limit + " to " + limit : ", not a finite number"));
        }
    }
}

void ReadInfo(ByteReader& r, BmpInfoHeader& i) {
    // No read is checked here; ReadTexture has made sure 54 bytes remain, the 14-byte file header
    // and these 40.
    r.u32(i.size), r.i32(i.width), r.i32(i.height), r.u16(i.planes), r.u16(i.bitCount);
    r.u32(i.compression), r.u32(i.sizeImage), r.i32(i.xPelsPerMeter), r.i32(i.yPelsPerMeter);
    r.u32(i.clrUsed), r.u32(i.clrImportant);
}

void ReadJpeg(ByteReader& r, std::vector<uint8_t>& out, const char* what) {
    int32_t length = 0;
    Need(r.i32(length), what, r);
    // A face or eyeball JPEG of length 0 or less is refused, while a mouth texture of length 0
    // means none.
    if (length <= 0)
        Refuse(std::string(what) + " has length " + std::to_string(length));
    if (uint64_t(length) > r.remaining())
        Refuse(std::string(what) + " is cut short: " + std::to_string(length) + " bytes stated, " +
               std::to_string(r.remaining()) + " present");
    out.resize(size_t(length));
    r.bytes(out.data(), out.size());
}

void ReadTexture(ByteReader& r, TjmTexture& t, bool bmp, const char* what) {
    if (!bmp) return ReadJpeg(r, t.jpeg, what);
    Need(r.remaining() >= 54, what, r);
    r.bytes(t.fileHeader.data(), t.fileHeader.size());
    ReadInfo(r, t.info);
    // Bit count, compression and size are all checked before BmpBlockBytes runs, so its 0 for a
    // refused header cannot arise.
    if (t.info.bitCount != 8 && t.info.bitCount != 24)
        Refuse(std::string(what) + " has " + std::to_string(t.info.bitCount) + " bits per pixel (8 or 24 only)");
    if (t.info.compression != 0) Refuse(std::string(what) + " is compressed");
    if (std::string why; !CheckTextureSize(t.info.width, t.info.height, what, &why)) Refuse(why);
    const uint64_t block = BmpBlockBytes(t.info);
    if (block > r.remaining())
        Refuse(std::string(what) + " is cut short: " + std::to_string(block) + " pixel bytes needed, " +
               std::to_string(r.remaining()) + " present");
    // Rounded only after the block size was taken; 5 becomes 8. The writer stores 8, and rereading
    // gives the same block since 8 rounds to itself.
    t.info.width = static_cast<int32_t>((uint64_t(t.info.width) + 3) & ~uint64_t(3));
    t.pixels.resize(size_t(block));
    r.bytes(t.pixels.data(), t.pixels.size());
}

// False when fewer than 8 bytes are left or they differ; the caller then treats the tag as absent.
bool TagIs(ByteReader& r, const char (&tag)[8]) {
    char got[8];
    if (!r.bytes(got, sizeof got)) return false;
    return std::memcmp(got, tag, sizeof got) == 0;
}

}  // namespace

// Sides first, then the area in 64 bits: 2048 x 2049 has both sides in range but 4196352 pixels,
// over 4194304, and is refused with that count.
bool CheckTextureSize(int64_t width, int64_t height, const char* what, std::string* error) {
    const std::string size = std::string(what) + " has size " + std::to_string(width) + " x " + std::to_string(height);
    if (width <= 0 || height <= 0 || width > kMaxTextureSide || height > kMaxTextureSide) {
        if (error) *error = size + " (at most " + std::to_string(kMaxTextureSide) + " a side)";
        return false;
    }
    if (uint64_t(width) * uint64_t(height) > kMaxTexturePixels) {
        if (error)
            *error = size + ", " + std::to_string(uint64_t(width) * uint64_t(height)) + " pixels (at most " +
                     std::to_string(kMaxTexturePixels) + " pixels in all)";
        return false;
    }
    return true;
}

bool CheckJpegTextureSize(std::span<const uint8_t> jpeg, const char* what, std::string* error) {
    int width = 0, height = 0;
    if (jpeg.empty() || !platform::image::ReadJpegSize(jpeg, width, height)) return true;
    if (!CheckTextureSize(width, height, what, error)) return false;
    if (std::string why; !platform::image::CheckJpegWork(jpeg, &why)) {
        if (error) *error = std::string(what) + " is refused: " + why;
        return false;
    }
    return true;
}

bool CheckTextureSizes(const TjmModel& model, std::string* error) {
    if (model.header.BmpTextures()) {
        for (const auto& [t, what] : {std::pair{&model.face, "the face texture"}, std::pair{&model.eyeball, "the eyeball texture"}}) {
            // A negative height is judged by its row count; ReadTjm has already refused those, but
            // a model built in memory may hold one.
            const int64_t rows = t->info.height < 0 ? -int64_t(t->info.height) : int64_t(t->info.height);
            if (!CheckTextureSize(t->info.width, rows, what, error)) return false;
        }
    } else if (!CheckJpegTextureSize(model.face.jpeg, "the face texture", error) ||
               !CheckJpegTextureSize(model.eyeball.jpeg, "the eyeball texture", error)) {
        return false;
    }
    // The mouth texture is JPEG whatever the header says, so either branch ends here; an empty one
    // passes.
    return CheckJpegTextureSize(model.mouthJpeg, "the mouth texture", error);
}

int ReadTjm(std::span<const uint8_t> bytes, TjmModel& out, std::string* error, const TjmReadOptions& options) {
    try {
        if (bytes.size() > kMaxModelBytes) Refuse("file larger than " + std::to_string(kMaxModelBytes) + " bytes");
        TjmModel m;
        ByteReader r(bytes);
        ReadHeader(r, m.header);
        if (!platform::io::EqualsNoCase(m.header.SceneName(), "female.scn"))
            Refuse("model is made for scene \"" + m.header.SceneName() + "\", not \"female.scn\"");
        for (size_t i = 0; i < m.meshes.size(); ++i)
            ReadMesh(r, m.meshes[i], kMeshNames[i], options.vertexCounts[i]);
        const bool bmp = m.header.BmpTextures();
        ReadTexture(r, m.face, bmp, "the face texture");
        ReadTexture(r, m.eyeball, bmp, "the eyeball texture");
        // The optional extension; a file that ends before it (or holds something else
        // there) has mouth variant 0 and no mouth texture.
        if (TagIs(r, kExtensionTag)) {
            m.hasExtension = true;
            if (!r.i32(m.mouthVariant)) m.mouthVariant = 0;
            if (TagIs(r, kMouthTextureTag)) {
                m.mouthTag = true;
                // A failed length read or a length of 0 or less: no mouth texture.
                int32_t length = 0;
                if (r.i32(length) && length > 0) {
                    // A positive length longer than the bytes left is refused, not taken as
                    // absent.
                    if (uint64_t(length) > r.remaining())
                        Refuse("the mouth texture is cut short: " + std::to_string(length) + " bytes stated, " +
                               std::to_string(r.remaining()) + " present");
                    m.mouthJpeg.resize(size_t(length));
                    r.bytes(m.mouthJpeg.data(), m.mouthJpeg.size());
                }
            }
        }
        // Runs after the whole file is parsed and before `out` is touched, so a refusal leaves
        // `out` as it was.
        if (std::string why; !CheckTextureSizes(m, &why)) Refuse(why);
        out = std::move(m);
        return kStatusOk;
    } catch (const Refusal& refusal) {
        if (error) *error = refusal.reason;
        return refusal.status;
    } catch (const std::bad_alloc&) {
        if (error) *error = "out of memory";
        return kStatusNoMemory;
    }
}

// ReadFileBytes is given kMaxModelBytes as its cap; any failure it reports becomes kStatusBadModel
// with its reason.
int ReadTjmFile(const std::string& path, TjmModel& out, std::string* error, const TjmReadOptions& options) {
    std::vector<uint8_t> bytes;
    std::string why;
    if (!platform::io::ReadFileBytes(path, bytes, &why, kMaxModelBytes)) {
        if (error) *error = why;
        return kStatusBadModel;
    }
    return ReadTjm(bytes, out, error, options);
}

}  // namespace tjm
