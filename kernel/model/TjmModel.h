#pragma once
// A .tjm model file in memory: header, the four vertex blocks of the face scene, the face
// and eyeball textures and the optional mouth extension. Read by the render kernel and the
// album's thumbnails; written by tools and tests.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/RKVertex.h"

namespace tjm {

// Vertex counts of the built-in face scene's meshes, in file order.
constexpr int kFaceVertices = 114;    // "normal"
constexpr int kEyeVertices = 34;      // "leye", "reye"
constexpr int kInMouthVertices = 4;   // "inmouth"
constexpr std::array<const char*, 4> kMeshNames = {"normal", "leye", "reye", "inmouth"};
constexpr std::array<int, 4> kSceneVertexCounts = {kFaceVertices, kEyeVertices, kEyeVertices, kInMouthVertices};

// Player status codes that a model load can end with.
constexpr int kStatusOk = 0;
constexpr int kStatusBadModel = 6;    // cannot be opened or read, wrong scene, bad block
constexpr int kStatusNoMemory = 11;

constexpr size_t kHeaderBytes = 49;
constexpr char kExtensionTag[8] = {'T', 'J', 'M', 'e', 'x', 't', '2', '5'};
constexpr char kMouthTextureTag[8] = {'M', 'o', 'u', 't', 'h', 't', 'e', 'x'};

struct TjmHeader {
    char tag[4] = {'J', 'M', 0, 0};
    char sceneName[13] = {'f', 'e', 'm', 'a', 'l', 'e', '.', 's', 'c', 'n', 0, 0, 0};
    char textureType[4] = {'B', 'm', 'p', 0};  // "Bmp": BMP textures; anything else: JPEG
    uint8_t voiceMode[16] = {};                 // speech voice mode identifier
    int32_t volume = 100;                       // percent
    int32_t pitch = 0;                          // engine units
    int32_t speed = 0;                          // engine units

    bool BmpTextures() const;                   // texture type "Bmp", without regard to case
    std::string SceneName() const;
};

// The 40-byte information header of a BMP texture, as stored.
struct BmpInfoHeader {
    uint32_t size = 40;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t planes = 1;
    uint16_t bitCount = 24;
    uint32_t compression = 0;
    uint32_t sizeImage = 0;
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    uint32_t clrUsed = 0;
    uint32_t clrImportant = 0;
};

// One texture as the model stores it. BMP: the 14-byte file header as stored, the info
// header (its width rounded up to a multiple of 4 by the reader) and the pixel block
// (for 8 bits a 1024-byte palette, then the pixel rows). JPEG: the bytes of a JPEG file.
struct TjmTexture {
    std::array<uint8_t, 14> fileHeader = {'B', 'M'};
    BmpInfoHeader info;
    std::vector<uint8_t> pixels;  // BMP pixel block
    std::vector<uint8_t> jpeg;    // JPEG file bytes
};

struct TjmModel {
    TjmHeader header;
    std::array<std::vector<RKVertex>, 4> meshes;  // normal, leye, reye, inmouth
    TjmTexture face;
    TjmTexture eyeball;
    bool hasExtension = false;     // "TJMext25" present
    int32_t mouthVariant = 0;      // only the low byte counts
    bool mouthTag = false;         // "Mouthtex" present (its length may be 0)
    std::vector<uint8_t> mouthJpeg;  // the mouth texture; empty: none
};

// Bytes of a BMP pixel block: rows padded to a multiple of 4 pixels, 8-bit blocks
// preceded by the palette. 0 for a header the reader refuses.
uint64_t BmpBlockBytes(const BmpInfoHeader& info);

}  // namespace tjm
