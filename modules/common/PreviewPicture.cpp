/*
 * Builds small BGR previews of picture files for a square box. DecodePreview reads through
 * ReadForBox, which takes the format from the first bytes or else the name, and decodes a JPEG at
 * a reduced size when it can. FitIntoBox gives the preview size from the full source size, and
 * ShrinkByArea averages the pixels down, or the image library enlarges them when the decode is
 * smaller. BitmapPercent, AtPercent and ShrinkPixels serve callers that scale a whole picture in
 * halving steps.
 */
#include "modules/common/PreviewPicture.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <filesystem>

#include "platform/image/ImageLibrary.h"
#include "platform/image/ReducedJpeg.h"
#include "platform/io/FileIO.h"

namespace modules {

namespace {

// Each target pixel the average of the source pixels it covers (three bytes a pixel): a
// shrink in one pass over the source, however large it is.
void ShrinkByArea(const uint8_t* in, int w, int h, uint8_t* out, int tw, int th) {
    std::vector<uint32_t> sums(static_cast<size_t>(tw) * 3);
    std::vector<uint32_t> counts(static_cast<size_t>(tw));
    std::vector<int> column(static_cast<size_t>(w));
    // Each source column maps to one target column by x * tw / w: with w 4 and tw 2, columns 0 and
    // 1 feed target 0, and columns 2 and 3 feed target 1.
    for (int x = 0; x < w; ++x) column[size_t(x)] = int(int64_t(x) * tw / w);
    for (int ty = 0; ty < th; ++ty) {
        // Rows are split the same way, with at least one row each: with h 5 and th 2, target row 0
        // averages rows 0 to 1 and target row 1 averages rows 2 to 4.
        const int y0 = int(int64_t(ty) * h / th), y1 = std::max(y0 + 1, int(int64_t(ty + 1) * h / th));
        std::fill(sums.begin(), sums.end(), 0);
        std::fill(counts.begin(), counts.end(), 0);
        for (int y = y0; y < y1; ++y) {
            const uint8_t* row = in + size_t(y) * size_t(w) * 3;
            for (int x = 0; x < w; ++x) {
                const size_t c = size_t(column[size_t(x)]);
                sums[c * 3] += row[x * 3];
                sums[c * 3 + 1] += row[x * 3 + 1];
                sums[c * 3 + 2] += row[x * 3 + 2];
                ++counts[c];
            }
        }
        uint8_t* dst = out + size_t(ty) * size_t(tw) * 3;
        for (int tx = 0; tx < tw; ++tx) {
            // A target column that no source column reached, which happens only when enlarging,
            // has count 0. n is held at 1, so that column comes out black instead of dividing by
            // zero.
            const uint32_t n = std::max<uint32_t>(counts[size_t(tx)], 1);
            // Adding n / 2 rounds to the nearest value: a sum of 3 over 2 pixels gives 2.
            for (int k = 0; k < 3; ++k) dst[tx * 3 + k] = uint8_t((sums[size_t(tx) * 3 + size_t(k)] + n / 2) / n);
        }
    }
}

// The picture in a file, as "BGR", with its full size. A JPEG is decoded straight at the
// smallest reduced size that still covers its place in the box; the other formats, and the
// JPEG colour models only the image library reads, are decoded whole.
// The format a file's first bytes show (JPEG, PNG, GIF, BMP and icon signatures), or none.
std::optional<platform::image::PictureFormat> FormatFromBytes(const std::vector<uint8_t>& bytes) {
    using platform::image::PictureFormat;
    auto starts = [&](std::initializer_list<uint8_t> sig) {
        return bytes.size() >= sig.size() && std::equal(sig.begin(), sig.end(), bytes.begin());
    };
    if (starts({0xFF, 0xD8, 0xFF})) return PictureFormat::Jpeg;
    if (starts({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return PictureFormat::Png;
    if (starts({'G', 'I', 'F', '8'})) return PictureFormat::Gif;
    // The BMP and icon checks also need the file to be long enough for their headers, and for an
    // icon, bytes 4 and 5 must not both be zero.
    if (starts({'B', 'M'}) && bytes.size() >= 26) return PictureFormat::Bmp;
    if (starts({0, 0, 1, 0}) && bytes.size() >= 6 && (bytes[4] | bytes[5]) != 0) return PictureFormat::Ico;
    return std::nullopt;
}

bool ReadForBox(const std::string& path, int side, platform::image::Picture& picture, int& sourceWidth,
                int& sourceHeight, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!platform::io::ReadFileBytes(path, bytes, error, platform::image::kMaxPictureFileBytes)) return false;
    // What the file holds decides, not its name (a PNG saved as ".jpg" still shows).
    std::optional<platform::image::PictureFormat> format = FormatFromBytes(bytes);
    // The name's extension is consulted only when the bytes show no known format.
    if (!format) format = platform::image::FormatFromName(path);
    if (!format) {
        if (error) *error = path + ": not a picture";
        return false;
    }
    if (*format == platform::image::PictureFormat::Jpeg) {
        platform::image::ReducedJpeg reduced;
        const auto result = platform::image::DecodeReducedJpeg(
            bytes,
            [side](int w, int h) {
                const PreviewSize fit = FitIntoBox(w, h, side);
                return platform::image::WantedSize{fit.width, fit.height};
            },
            reduced, error, path);
        // Any result that is neither Decoded nor Failed falls through to the whole decode below,
        // and the source size is then the decoded picture's own size.
        if (result == platform::image::ReducedJpegResult::Decoded) {
            picture = std::move(reduced.picture);
            sourceWidth = reduced.sourceWidth;
            sourceHeight = reduced.sourceHeight;
            return true;
        }
        if (result == platform::image::ReducedJpegResult::Failed) return false;
    }
    if (!platform::image::DecodePicture(bytes, *format, "BGR", picture, error, path)) return false;
    sourceWidth = picture.width;
    sourceHeight = picture.height;
    return true;
}

}  // namespace

PreviewSize FitIntoBox(int width, int height, int side) {
    // A non-positive size or side gives a value-initialised size, whose width of 0 DecodePreview
    // takes as no picture.
    if (width <= 0 || height <= 0 || side <= 0) return {};
    PreviewSize s;
    // The longer side becomes side and the other is scaled and floored. 400 by 300 into 100 gives
    // 100 by 75, and a square goes through the height branch. 1000 by 1 gives 100 by 0, which is
    // raised to 1.
    if (height < width) {
        s.width = side;
        s.height = int(int64_t(height) * side / width);
    } else {
        s.height = side;
        s.width = int(int64_t(width) * side / height);
    }
    s.width = std::max(s.width, 1);
    s.height = std::max(s.height, 1);
    return s;
}

int BitmapPercent(int width, int height, const std::function<bool(int width, int height)>& canMake) {
    if (width <= 0 || height <= 0) return 0;
    // Halving from 100 tries 100, 50, 25 and 12, since 6 is below 10. The first size canMake
    // accepts wins; otherwise the result is 0.
    for (int percent = 100; percent >= 10; percent /= 2) {
        const PreviewSize size = AtPercent(width, height, percent);
        if (canMake(size.width, size.height)) return percent;
    }
    return 0;
}

PreviewSize AtPercent(int width, int height, int percent) {
    // Floored and never below 1: 333 by 100 at 12 percent gives 39 by 12.
    return {std::max(1, int(int64_t(width) * percent / 100)), std::max(1, int(int64_t(height) * percent / 100))};
}

std::vector<uint8_t> ShrinkPixels(const std::vector<uint8_t>& bgr, int width, int height, PreviewSize to) {
    std::vector<uint8_t> out(size_t(to.width) * size_t(to.height) * 3);
    ShrinkByArea(bgr.data(), width, height, out.data(), to.width, to.height);
    return out;
}

bool DecodePreview(const std::string& path, int side, PreviewPicture& out, std::string* error) {
    std::error_code ec;
    // The size on disk is taken first, so a missing file is reported before any decoding; the size
    // is kept as fileBytes.
    const auto bytes = std::filesystem::file_size(path, ec);
    if (ec) {
        if (error) *error = "cannot read " + path + ": " + ec.message();
        return false;
    }
    platform::image::Picture picture;
    int sourceWidth = 0, sourceHeight = 0;
    if (!ReadForBox(path, side, picture, sourceWidth, sourceHeight, error)) return false;
    // The preview size comes from the full source size, not from the possibly reduced decode.
    const PreviewSize size = FitIntoBox(sourceWidth, sourceHeight, side);
    if (size.width == 0) {
        if (error) *error = path + ": no picture to scale";
        return false;
    }
    PreviewPicture p;
    p.sourceWidth = sourceWidth;
    p.sourceHeight = sourceHeight;
    p.fileBytes = bytes;
    p.width = size.width;
    p.height = size.height;
    p.bgr.resize(size_t(size.width) * size_t(size.height) * 3);
    // A decode at least as large as the preview is averaged down. A smaller one, as for a source
    // below the box size, is enlarged by the library, and out is replaced only when that succeeds.
    if (size.width <= picture.width && size.height <= picture.height) {
        ShrinkByArea(picture.pixels.data(), picture.width, picture.height, p.bgr.data(), size.width, size.height);
    } else if (!platform::image::ResizePixels(picture.pixels.data(), picture.width, picture.height, "BGR", size.width,
                                       size.height, "BGR", p.bgr.data(), error))
        return false;
    out = std::move(p);
    return true;
}

}  // namespace modules
