/*
 * Turns a TjmModel into the bytes ReadTjm parses, writing every field in the reader's order into
 * one ByteWriter buffer; WriteTjmFile hands that buffer to an atomic file write. Counts and
 * lengths come from the vectors' sizes and nothing is checked, so a model the reader would refuse
 * is still written.
 */
#include "kernel/model/TjmWriter.h"

#include "platform/io/ByteWriter.h"
#include "platform/io/FileIO.h"

using platform::io::ByteWriter;

namespace tjm {

namespace {

void WriteTexture(ByteWriter& w, const TjmTexture& t, bool bmp) {
    if (!bmp) {
        w.i32(static_cast<int32_t>(t.jpeg.size()));
        w.bytes(t.jpeg.data(), t.jpeg.size());
        return;
    }
    // A BMP block carries no length: the reader takes it from the info header through
    // BmpBlockBytes, so `pixels` must hold exactly that many bytes for the file to read back.
    w.bytes(t.fileHeader.data(), t.fileHeader.size());
    const BmpInfoHeader& i = t.info;
    w.u32(i.size), w.i32(i.width), w.i32(i.height), w.u16(i.planes), w.u16(i.bitCount);
    w.u32(i.compression), w.u32(i.sizeImage), w.i32(i.xPelsPerMeter), w.i32(i.yPelsPerMeter);
    w.u32(i.clrUsed), w.u32(i.clrImportant);
    w.bytes(t.pixels.data(), t.pixels.size());
}

}  // namespace

std::vector<uint8_t> WriteTjm(const TjmModel& m) {
    ByteWriter w;
    const TjmHeader& h = m.header;
    w.bytes(h.tag, sizeof h.tag);
    w.bytes(h.sceneName, sizeof h.sceneName);
    w.bytes(h.textureType, sizeof h.textureType);
    w.bytes(h.voiceMode, sizeof h.voiceMode);
    w.i32(h.volume), w.i32(h.pitch), w.i32(h.speed);
    for (const auto& mesh : m.meshes) {
        w.i32(static_cast<int32_t>(mesh.size()));
        for (const RKVertex& v : mesh) {
            w.f32(v.x), w.f32(v.y), w.f32(v.z), w.f32(v.nx), w.f32(v.ny), w.f32(v.nz);
            w.u32(v.color);
            w.f32(v.u), w.f32(v.v), w.f32(v.u2), w.f32(v.v2);
        }
    }
    const bool bmp = h.BmpTextures();
    WriteTexture(w, m.face, bmp);
    WriteTexture(w, m.eyeball, bmp);
    if (m.hasExtension) {
        w.bytes(kExtensionTag, sizeof kExtensionTag);
        w.i32(m.mouthVariant);
        if (m.mouthTag) {
            w.bytes(kMouthTextureTag, sizeof kMouthTextureTag);
            // An empty mouth texture writes length 0, which reads back as mouthTag set with no
            // texture.
            w.i32(static_cast<int32_t>(m.mouthJpeg.size()));
            w.bytes(m.mouthJpeg.data(), m.mouthJpeg.size());
        }
    }
    return std::move(w.buffer());
}

bool WriteTjmFile(const std::string& path, const TjmModel& model, std::string* error) {
    const std::vector<uint8_t> bytes = WriteTjm(model);
    return platform::io::WriteFileAtomically(path, bytes, error);
}

}  // namespace tjm
