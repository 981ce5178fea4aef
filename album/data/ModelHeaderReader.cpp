/*
 * Walks a model file held in a ByteSource, where Walk keeps the read position and reports a
 * failure through SourceWalk's Fail. ReadModelHeader and ReadModelInfo both start with WalkToFace,
 * which checks the file size, reads the header record and skips the meshes, leaving the position
 * at the face picture. ReadPicture then reads or skips each picture. Both entry points fill a
 * local ModelInfo and copy it to `info` only when the whole walk succeeds, so a failed read leaves
 * the caller's values untouched.
 */
#include "album/data/ModelHeaderReader.h"

#include <cstring>

#include "kernel/model/TjmModel.h"
#include "kernel/model/TjmReader.h"
#include "album/data/SourceWalk.h"
#include "platform/io/ByteReader.h"
#include "platform/io/Paths.h"

using platform::io::ByteReader;

namespace album {

namespace {

// Each vertex is skipped as this many bytes, so a mesh of 1000 vertices moves the position on by
// 44000.
constexpr size_t kVertexBytes = 44;
// The 14-byte file header plus the 40-byte information header; ReadPicture parses the information
// header from offset 14.
constexpr size_t kBmpHeadersBytes = 54;

// Adds a 32-bit read and an 8-byte tag check to SourceWalk, sharing its source_ and pos_.
class Walk : public SourceWalk {
public:
    using SourceWalk::SourceWalk;
    // Goes through Read, so a source that ends early fails with `what` as the reason before
    // ByteReader sees the bytes.
    bool I32(int32_t& v, const char* what) {
        uint8_t b[4];
        if (!Read(b, 4, what)) return false;
        ByteReader(b, 4).i32(v);
        return true;
    }
    // Reads 8 bytes and tells whether they are `tag`; the position is kept when they are not
    // there at all.
    bool Tag(const char (&tag)[8]) {
        char got[8];
        if (Left() < 8 || !source_.ReadAt(pos_, got, 8)) return false;
        // The position moves past the 8 bytes even when they differ from `tag`, so a caller cannot
        // test another tag at the same place.
        pos_ += 8;
        return std::memcmp(got, tag, 8) == 0;
    }
};

// Fills `h` field by field in file order from one kHeaderBytes read; a short file fails at the
// Read, before any field is looked at.
bool ReadHeaderRecord(Walk& w, tjm::TjmHeader& h) {
    uint8_t raw[tjm::kHeaderBytes];
    if (!w.Read(raw, sizeof raw, "the header")) return false;
    ByteReader r(raw, sizeof raw);
    r.bytes(h.tag, sizeof h.tag);
    r.bytes(h.sceneName, sizeof h.sceneName);
    r.bytes(h.textureType, sizeof h.textureType);
    r.bytes(h.voiceMode, sizeof h.voiceMode);
    r.i32(h.volume);
    r.i32(h.pitch);
    r.i32(h.speed);
    // The tag is "JM" in any case, and its third byte must be zero, so "JMX" is refused.
    const bool jm = (h.tag[0] == 'J' || h.tag[0] == 'j') && (h.tag[1] == 'M' || h.tag[1] == 'm') && h.tag[2] == 0;
    if (!jm) return w.Fail("not a model file (no \"JM\")");
    if (!platform::io::EqualsNoCase(h.SceneName(), "female.scn"))
        return w.Fail("model is made for scene \"" + h.SceneName() + "\", not \"female.scn\"");
    return true;
}

bool SkipMeshes(Walk& w) {
    // Each mesh's vertex count must equal the scene's exactly, in the order of kSceneVertexCounts.
    for (size_t i = 0; i < tjm::kSceneVertexCounts.size(); ++i) {
        int32_t n = 0;
        if (!w.I32(n, "a vertex count")) return false;
        if (n != tjm::kSceneVertexCounts[i])
            return w.Fail(std::string("mesh \"") + tjm::kMeshNames[i] + "\" has " + std::to_string(n) +
                          " vertices, the scene " + std::to_string(tjm::kSceneVertexCounts[i]));
        // The count is widened to 64 bits before multiplying, so a large count cannot overflow the
        // skip length.
        if (!w.Skip(uint64_t(n) * kVertexBytes, "the vertices")) return false;
    }
    return true;
}

// One picture in the form the header names; kept in `out` when given, skipped otherwise.
bool ReadPicture(Walk& w, bool bmp, FacePicture* out, const char* what) {
    // A JPEG is stored as a 32-bit length followed by that many bytes.
    if (!bmp) {
        int32_t length = 0;
        if (!w.I32(length, what)) return false;
        if (length <= 0) return w.Fail(std::string(what) + " has length " + std::to_string(length));
        // The length is checked against the bytes left before resize, so a false length cannot
        // force a huge allocation.
        if (uint64_t(length) > w.Left())
            return w.Fail(std::string(what) + " is cut short: " + std::to_string(length) + " bytes stated, " +
                          std::to_string(w.Left()) + " present");
        if (!out) return w.Skip(uint64_t(length), what);
        out->jpeg = true;
        out->jpegBytes.resize(size_t(length));
        if (!w.Read(out->jpegBytes.data(), out->jpegBytes.size(), what)) return false;
        // The size from the picture's header, as the player checks it, before anything decodes it.
        std::string why;
        // When the size check fails, its reason is handed to Fail, which supplies the false
        // result.
        return tjm::CheckJpegTextureSize(out->jpegBytes, what, &why) || w.Fail(why);
    }
    // A BMP is read as its 54 header bytes followed by a pixel block whose size comes from the
    // information header.
    uint8_t headers[kBmpHeadersBytes];
    if (!w.Read(headers, sizeof headers, what)) return false;
    ByteReader r(headers + 14, sizeof headers - 14);
    tjm::BmpInfoHeader i;
    r.u32(i.size), r.i32(i.width), r.i32(i.height), r.u16(i.planes), r.u16(i.bitCount);
    r.u32(i.compression), r.u32(i.sizeImage), r.i32(i.xPelsPerMeter), r.i32(i.yPelsPerMeter);
    r.u32(i.clrUsed), r.u32(i.clrImportant);
    if (i.bitCount != 8 && i.bitCount != 24)
        return w.Fail(std::string(what) + " has " + std::to_string(i.bitCount) + " bits per pixel");
    if (i.compression != 0) return w.Fail(std::string(what) + " is compressed");
    if (std::string why; !tjm::CheckTextureSize(i.width, i.height, what, &why)) return w.Fail(why);
    // A block size of zero, or one reaching past the end of the source, is refused before any
    // pixel byte is read or skipped.
    const uint64_t block = tjm::BmpBlockBytes(i);
    if (block == 0 || block > w.Left())
        return w.Fail(std::string(what) + " is cut short: " + std::to_string(block) + " pixel bytes needed, " +
                      std::to_string(w.Left()) + " present");
    if (!out) return w.Skip(block, what);
    out->jpeg = false;
    out->width = i.width;
    out->height = i.height;
    out->bitCount = i.bitCount;
    out->block.resize(size_t(block));
    return w.Read(out->block.data(), out->block.size(), what);
}

// The size limit is checked before the header is read, so an oversized file fails without being
// walked.
bool WalkToFace(Walk& w, const ByteSource& source, ModelInfo& info, bool& bmp) {
    if (source.Size() > tjm::kMaxModelBytes) return w.Fail("file larger than the largest model");
    tjm::TjmHeader h;
    if (!ReadHeaderRecord(w, h)) return false;
    bmp = h.BmpTextures();
    info.pictureFormat = bmp ? ModelInfo::Bmp : ModelInfo::Jpeg;
    info.volume = h.volume;
    info.pitch = h.pitch;
    info.speed = h.speed;
    return SkipMeshes(w);
}

}  // namespace

// The face picture is read into a local and moved into `*face` only when it is complete, so a
// failure leaves `*face` unchanged.
bool ReadModelHeader(const ByteSource& source, ModelInfo& info, FacePicture* face, std::string* error) {
    Walk w(source, error);
    ModelInfo next;
    bool bmp = true;
    if (!WalkToFace(w, source, next, bmp)) return false;
    if (face) {
        FacePicture picture;
        if (!ReadPicture(w, bmp, &picture, "the face picture")) return false;
        *face = std::move(picture);
    }
    info = next;
    return true;
}

bool ReadModelInfo(const ByteSource& source, ModelInfo& info, std::string* error) {
    Walk w(source, error);
    ModelInfo next;
    bool bmp = true;
    if (!WalkToFace(w, source, next, bmp)) return false;
    // The face and eyeball pictures are both skipped, but they are still checked as fully as when
    // they are read.
    if (!ReadPicture(w, bmp, nullptr, "the face picture") || !ReadPicture(w, bmp, nullptr, "the eyeball picture"))
        return false;
    // The optional extension: a model that ends before it (or holds something else there)
    // has mouth style 0 and no mouth picture.
    if (w.Tag(tjm::kExtensionTag)) {
        int32_t mouth = 0;
        if (w.I32(mouth, "the mouth number")) {
            // Only the low byte is kept: a mouth number of 0x0102 gives style 2.
            next.mouthStyle = mouth & 0xFF;
            int32_t length = 0;
            // A mouth texture counts only when its tag follows and its length is positive.
            if (w.Tag(tjm::kMouthTextureTag) && w.I32(length, "the mouth picture length") && length > 0) {
                // Once a mouth length is stated, a picture that is cut short fails the whole read,
                // even though the extension is optional.
                if (uint64_t(length) > w.Left()) return w.Fail("the mouth picture is cut short");
                next.mouthTexture = true;
            }
        }
    }
    // A read that failed inside the optional extension may have left a message through Fail, so it
    // is cleared on success.
    if (error) error->clear();
    info = next;
    return true;
}

}  // namespace album
