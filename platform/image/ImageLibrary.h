#pragma once
// The one door to ImageMagick. Pictures are decoded from memory by the coder of the format
// the caller names, never by what the bytes claim; only the formats below are known to the
// library (its policy refuses every other coder, delegate programs and indirect reads), and
// sizes are checked before pixels are allocated.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::image {

enum class PictureFormat { Jpeg, Bmp, Gif, Png, Tga, Ico };

// Largest picture decoded: each side, and the area in pixels.
inline constexpr uint32_t kMaxPictureSide = 16384;
inline constexpr uint64_t kMaxPicturePixels = uint64_t(1) << 26;
// The largest picture the library takes in this process: the limits above, or less where
// the system's policy is stricter. Past them the library does not fail cleanly everywhere,
// so every call into it is checked against these first.
uint32_t MaxPictureSide();
uint64_t MaxPicturePixels();
// Largest side of a model's texture. The face scene scales textures up to powers of two,
// and the largest power of two that the library takes on every system (its side limit is
// 16,000 by the policy) is 8192; a texture is checked against this from its header.
inline constexpr uint32_t kMaxTextureSide = 8192;
// Largest picture file read.
inline constexpr uint64_t kMaxPictureFileBytes = uint64_t(1) << 28;

// Starts the library once for the process with the policy and the resource limits. Every
// function here calls it; a caller that uses the library itself calls it first.
void StartImageLibrary();

// The coder name of a format ("JPEG", ...).
const char* CoderName(PictureFormat format);
// The format a file name's extension names (".jpg", ".jpeg", ".bmp", ".gif", ".png", ".tga",
// ".ico", any case), or none.
std::optional<PictureFormat> FormatFromName(const std::string& path);

// Pixels of a picture, rows top-down, channels in the order of the map the caller asked for
// ("RGB", "BGR", "BGRA", ...: one byte each).
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

// A size worked out from a picture's own size (width x height) once its header is read.
struct WantedSize {
    int width = 0, height = 0;
};
using WantedSizeOf = std::function<WantedSize(int width, int height)>;

// Decodes the first picture in `bytes` with the coder of `format`. `name` only appears in
// the error. With `scaleTo`, the picture is scaled (as ResizePixels does) to the size it
// gives for the picture's own before its pixels are handed out.
bool DecodePicture(std::span<const uint8_t> bytes, PictureFormat format, const std::string& map, Picture& out,
                   std::string* error = nullptr, const std::string& name = "picture", const WantedSizeOf& scaleTo = {});
// Reads a picture file whose format its extension names.
bool ReadPictureFile(const std::string& path, const std::string& map, Picture& out, std::string* error = nullptr);

// Encodes pixels laid out as `map` (rows top-down) as a JPEG (quality 1..100), PNG, BMP or GIF.
bool EncodePicture(const uint8_t* pixels, int width, int height, const std::string& map, PictureFormat format,
                   std::vector<uint8_t>& out, std::string* error = nullptr, int quality = 0);

// One frame of an animated GIF: 24-bit BGR pixels (rows top-down), shown for `delay`
// hundredths of a second.
struct GifFrame {
    const uint8_t* bgr = nullptr;
    int width = 0, height = 0;
    int delay = 0;
};
// Encodes the frames as a GIF that plays once, each frame replaced by the background before
// the next, quantised together to `colours` (2..256, else 256) without dithering.
bool EncodeAnimatedGif(std::span<const GifFrame> frames, int colours, std::vector<uint8_t>& out,
                       std::string* error = nullptr);

// Scales pixels laid out as `inMap` to width x height, with the library's default filter,
// into `out` laid out as `outMap` (one byte per channel).
bool ResizePixels(const uint8_t* pixels, int width, int height, const std::string& inMap, int toWidth, int toHeight,
                  const std::string& outMap, uint8_t* out, std::string* error = nullptr);

}  // namespace platform::image
