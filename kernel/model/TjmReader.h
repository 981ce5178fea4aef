#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "kernel/model/TjmModel.h"
#include "platform/image/ImageLibrary.h"

namespace tjm {

// Limits beyond which a model is refused whatever the file holds.
constexpr int32_t kMaxTextureSide = int32_t(platform::image::kMaxTextureSide);
// Most pixels of a texture (2048 x 2048). A texture is decoded whole and held in several forms
// while it is loaded (scaled up to powers of two, and as the photo behind the face): a small
// JPEG of one scan that states a picture of 8192 x 8192 would cost seconds and gigabytes.
constexpr uint64_t kMaxTexturePixels = uint64_t(2048) * 2048;
constexpr uint64_t kMaxModelBytes = uint64_t(512) << 20;
// Vertex positions, in scene units: the built-in face spans a few hundred.
constexpr float kMaxPosition = 1e6f;
// Texture coordinates run 0..1 across a texture; the rasteriser's 24.8 texel units of the
// widest texture hold up to 1024 textures either way.
constexpr float kMaxTextureCoordinate = 1024.0f;

struct TjmReadOptions {
    // Vertex counts the blocks must have (those of the scene they are loaded into).
    std::array<int, 4> vertexCounts = kSceneVertexCounts;
};

// Reads a model image. Returns kStatusOk, kStatusBadModel (with a one-line reason in
// `error`) or kStatusNoMemory. Every count and size is checked against the bytes present
// before it is used, and every vertex position and texture coordinate (u, v) must be a
// finite number within its limit; `out` is only written on success.
int ReadTjm(std::span<const uint8_t> bytes, TjmModel& out, std::string* error = nullptr,
            const TjmReadOptions& options = {});
// The sizes of the model's textures against kMaxTextureSide and kMaxTexturePixels: a BMP's from its info header,
// a JPEG's from the picture's header, with no pixel decoded; a JPEG's scans also against
// the bounds of CheckJpegWork. A JPEG without a readable header passes here; it fails where
// it is decoded. False with the reason, which names
// the texture (`what`: "the face texture", ...).
bool CheckTextureSize(int64_t width, int64_t height, const char* what, std::string* error = nullptr);
bool CheckJpegTextureSize(std::span<const uint8_t> jpeg, const char* what, std::string* error = nullptr);
bool CheckTextureSizes(const TjmModel& model, std::string* error = nullptr);

int ReadTjmFile(const std::string& path, TjmModel& out, std::string* error = nullptr,
                const TjmReadOptions& options = {});

}  // namespace tjm
