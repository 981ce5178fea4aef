/*
 * Turns model files, script headers and picture files into DeviceBitmaps. A model's face picture
 * is either JPEG, decoded by the image library, or a raw BMP block converted here to top-down RGB.
 * It is then scaled once, keeping its aspect, so that its longer side is size_. FitSize works out
 * the aspect-keeping dimensions, ScaleBitmap resizes through RGB, and FitBitmap combines the two.
 * LoadScaledPicture stretches a picture file to a fixed box. The methods that take a path open a
 * FileSource and return nothing when it does not open.
 */
#include "album/data/ThumbnailExtractor.h"

#include "album/data/FileSource.h"
#include "album/data/ModelHeaderReader.h"
#include "album/data/ScriptHeaderReader.h"
#include "platform/image/ImageLibrary.h"

namespace album {

namespace {

// The face picture of a BMP model as top-down RGB of its stated width. Rows in the model
// are R pixels wide (the width rounded up to a multiple of 4), whatever the BMP rule says.
bool BmpFaceToRgb(const FacePicture& face, platform::image::Picture& out) {
    // The sides are widened to 64 bits so that w * h and the size checks below cannot overflow. A
    // zero-sized or oversized picture is refused.
    const uint64_t w = uint64_t(face.width), h = uint64_t(face.height);
    if (w == 0 || h == 0 || w * h > platform::image::kMaxPicturePixels) return false;
    // Example: width 5 gives 8 pixels per row, so 8 bytes per row when indexed and 24 bytes
    // otherwise.
    const uint64_t rowPixels = (w + 3) & ~uint64_t(3);
    const bool indexed = face.bitCount == 8;
    // An 8-bit face starts with 256 palette entries of 4 bytes; only the first three bytes of each
    // entry are read, in BGR order.
    const uint64_t palette = indexed ? 1024 : 0;
    const uint64_t rowBytes = indexed ? rowPixels : rowPixels * 3;
    // The block is checked to hold the palette and every row before any pixel is read.
    if (face.block.size() < palette + rowBytes * h) return false;
    out.width = int(w);
    out.height = int(h);
    out.pixels.resize(size_t(w * h * 3));
    const uint8_t* rows = face.block.data() + palette;
    for (uint64_t y = 0; y < h; ++y) {
        // Output row y comes from stored row h-1-y: the rows are stored bottom-up.
        const uint8_t* src = rows + (h - 1 - y) * rowBytes;  // bottom-up
        uint8_t* dst = out.pixels.data() + y * w * 3;
        for (uint64_t x = 0; x < w; ++x) {
            // Any bitCount other than 8 is read as 3 BGR bytes per pixel. Either way, the bytes
            // are written out swapped to RGB.
            const uint8_t* bgr = indexed ? face.block.data() + size_t(src[x]) * 4 : src + x * 3;
            dst[3 * x + 0] = bgr[2];
            dst[3 * x + 1] = bgr[1];
            dst[3 * x + 2] = bgr[0];
        }
    }
    return true;
}

}  // namespace

std::optional<DeviceBitmap> CThumbnailExtractor::ModelThumbnail(const std::string& path) const {
    const FileSource source(path);
    if (!source.IsOpen()) return std::nullopt;
    return ModelThumbnail(source);
}

std::optional<DeviceBitmap> CThumbnailExtractor::ModelThumbnail(const ByteSource& source) const {
    // A model the player would refuse gets no thumbnail, whichever part of it is bad.
    ModelInfo info;
    FacePicture face;
    // Both the model info and the full header must read cleanly; the header walk also fills
    // `face`.
    if (!album::ReadModelInfo(source, info) || !ReadModelHeader(source, info, &face)) return std::nullopt;
    platform::image::Picture picture;
    if (face.jpeg) {
        if (!platform::image::DecodePicture(face.jpegBytes, platform::image::PictureFormat::Jpeg, "RGB", picture))
            return std::nullopt;
    } else if (!BmpFaceToRgb(face, picture)) {
        return std::nullopt;
    }
    // Scaled straight from the decoded pixels.
    int w = 0, h = 0;
    FitSize(picture.width, picture.height, size_, w, h);
    // FitSize gives 0 only for a non-positive side or box, so a bad picture or size_ ends here.
    if (w <= 0 || h <= 0) return std::nullopt;
    std::vector<uint8_t> scaled(size_t(w) * size_t(h) * 3);
    if (!platform::image::ResizePixels(picture.pixels.data(), picture.width, picture.height, "RGB", w, h, "RGB",
                                       scaled.data()))
        return std::nullopt;
    return DeviceBitmap::FromRgb(scaled.data(), w, h);
}

bool CThumbnailExtractor::ReadModelInfo(const std::string& path, ModelInfo& out) const {
    const FileSource source(path);
    return source.IsOpen() && album::ReadModelInfo(source, out);
}

bool CThumbnailExtractor::ReadScriptInfo(const std::string& path, ScriptInfo& out) const {
    const FileSource source(path);
    return source.IsOpen() && album::ReadScriptInfo(source, out);
}

void CThumbnailExtractor::FitSize(int width, int height, int box, int& outWidth, int& outHeight) {
    outWidth = outHeight = 0;
    if (width <= 0 || height <= 0 || box <= 0) return;
    const int64_t w = width, h = height, b = box;
    if (w > h) {
        outWidth = box;
        // Adding half of w rounds to the nearest pixel. Example: 300 x 200 in a 75 box gives width
        // 75 and height (15000 + 150) / 300 = 50.
        outHeight = int((b * h + w / 2) / w);
    } else {
        outHeight = box;
        outWidth = int((b * w + h / 2) / h);
    }
    // A thin picture such as 1000 x 1 in a 30 box would round its height to 0, so it is raised to
    // 1.
    if (outWidth < 1) outWidth = 1;
    if (outHeight < 1) outHeight = 1;
}

DeviceBitmap CThumbnailExtractor::ScaleBitmap(const DeviceBitmap& image, int width, int height) {
    if (image.Empty() || width <= 0 || height <= 0) return {};
    // The bitmap is converted to RGB because the resize call is given RGB on both sides.
    const std::vector<uint8_t> rgb = image.ToRgb();
    std::vector<uint8_t> scaled(size_t(width) * size_t(height) * 3);
    if (!platform::image::ResizePixels(rgb.data(), image.width, image.height, "RGB", width, height, "RGB",
                                       scaled.data()))
        return {};
    return DeviceBitmap::FromRgb(scaled.data(), width, height);
}

DeviceBitmap CThumbnailExtractor::FitBitmap(const DeviceBitmap& image, int box) {
    int w = 0, h = 0;
    FitSize(image.width, image.height, box, w, h);
    return ScaleBitmap(image, w, h);
}

std::optional<DeviceBitmap> CThumbnailExtractor::LoadScaledPicture(const std::string& path, DisplayType type) {
    platform::image::Picture picture;
    if (!platform::image::ReadPictureFile(path, "RGB", picture)) return std::nullopt;
    const bool card = type == DisplayType::Cards;
    const DeviceBitmap full = DeviceBitmap::FromRgb(picture.pixels.data(), picture.width, picture.height);
    // The picture is stretched rather than fitted, so a 200 x 100 card becomes 132 x 74.
    DeviceBitmap scaled = ScaleBitmap(full, card ? 132 : 75, card ? 74 : 75);
    if (scaled.Empty()) return std::nullopt;
    return scaled;
}

}  // namespace album
