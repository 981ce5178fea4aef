#pragma once
// Small models for the model-file tests: every field filled with recognisable values.
#include <cstring>

#include "kernel/model/TjmModel.h"
#include "platform/image/ImageLibrary.h"

namespace tjm::testing {

inline TjmTexture BmpTexture(int width, int height, int bits, uint8_t seed) {
    TjmTexture t;
    t.info.width = width;
    t.info.height = height;
    t.info.bitCount = static_cast<uint16_t>(bits);
    t.pixels.resize(size_t(BmpBlockBytes(t.info)));
    for (size_t i = 0; i < t.pixels.size(); ++i) t.pixels[i] = static_cast<uint8_t>(i * 7 + seed);
    return t;
}

inline TjmTexture JpegTexture(size_t bytes, uint8_t seed) {
    TjmTexture t;
    t.jpeg.resize(bytes);
    for (size_t i = 0; i < bytes; ++i) t.jpeg[i] = static_cast<uint8_t>(i * 13 + seed);
    return t;
}

// A real 8 x 8 JPEG whose header then claims width x height: what a reader of sizes sees,
// with no pixel data behind the claim.
inline std::vector<uint8_t> JpegClaiming(int width, int height) {
    const std::vector<uint8_t> grey(8 * 8 * 3, 0x80);
    std::vector<uint8_t> jpeg;
    platform::image::EncodePicture(grey.data(), 8, 8, "RGB", platform::image::PictureFormat::Jpeg, jpeg);
    for (size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {  // the frame header
            jpeg[i + 5] = uint8_t(height >> 8), jpeg[i + 6] = uint8_t(height);
            jpeg[i + 7] = uint8_t(width >> 8), jpeg[i + 8] = uint8_t(width);
            break;
        }
    return jpeg;
}

// A model with BMP textures (24-bit face, 8-bit eyeball) or JPEG textures.
inline TjmModel SampleModel(bool bmp = true) {
    TjmModel m;
    std::memcpy(m.header.textureType, bmp ? "Bmp" : "Jpg", 4);
    for (int i = 0; i < 16; ++i) m.header.voiceMode[i] = static_cast<uint8_t>(0xA0 + i);
    m.header.volume = 80;
    m.header.pitch = 120;
    m.header.speed = 170;
    for (size_t k = 0; k < m.meshes.size(); ++k) {
        m.meshes[k].resize(size_t(kSceneVertexCounts[k]));
        for (size_t i = 0; i < m.meshes[k].size(); ++i) {
            const float f = float(k * 1000 + i);
            m.meshes[k][i] = RKVertex{f, f + 0.5f, -f, 0, 0, 1, 0xFF000000u | uint32_t(i), f / 100, f / 200, 0.25f, 0.75f};
        }
    }
    m.face = bmp ? BmpTexture(8, 6, 24, 1) : JpegTexture(300, 1);
    m.eyeball = bmp ? BmpTexture(4, 4, 8, 2) : JpegTexture(120, 2);
    return m;
}

}  // namespace tjm::testing
