#include "platform/image/ReducedPng.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace platform::image {

namespace {

// Most bytes a chunk other than the picture data may take once decompressed (a colour
// profile, a text): a photo's are far smaller.
constexpr png_alloc_size_t kMaxChunkBytes = png_alloc_size_t(8) << 20;

uint32_t BigEndian32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// A 16-bit value in 8 bits, rounded as the image library rounds it.
uint8_t To8(double v) {
    const uint32_t q = uint32_t(std::clamp(v + 0.5, 0.0, 65535.0));
    return uint8_t(((q + 128) - ((q + 128) >> 8)) >> 8);
}

// Where the pixels of one side go: pixel i of `from` covers [i, i + 1) and the reduced pixel
// j covers [j, j + 1) times from / to, so that each pixel falls into box first[i] with the
// share weight[i] of itself and into the next box with the rest.
struct Shares {
    std::vector<uint32_t> first;
    std::vector<float> weight;
    Shares(int from, int to) : first(size_t(from)), weight(size_t(from)) {
        for (int i = 0; i < from; ++i) {
            // in units of 1 / (from * to): pixel i is [i * to, (i + 1) * to), box j [j * from, (j + 1) * from)
            const uint64_t start = uint64_t(i) * uint64_t(to), box = start / uint64_t(from);
            const uint64_t inFirst = std::min<uint64_t>(start + uint64_t(to), (box + 1) * uint64_t(from)) - start;
            first[size_t(i)] = uint32_t(box);
            weight[size_t(i)] = float(double(inFirst) / to);
        }
    }
};

// Everything one decode keeps. It lives in the caller's frame, so that a jump out of libpng
// (its errors) leaves it whole.
struct PngDecode {
    std::span<const uint8_t> bytes;
    size_t offset = 0;
    char message[256] = {};
    int width = 0, height = 0, outWidth = 0, outHeight = 0;
    int channels = 3;  // after the expansions: RGB or RGBA
    bool sixteen = false;
    bool premultiply = false;  // colours times alpha while they are summed (a reduced picture with alpha)
    std::vector<uint8_t> row;                  // one decoded row
    std::vector<float> across;                 // that row summed into the boxes across
    std::optional<Shares> columns, rows;
    // Box sums (16-bit scale) of the reduced rows from `firstRow` on: two rows for a picture
    // read from top to bottom, all of them for an interlaced one.
    std::vector<double> sums;
    int firstRow = 0, bandRows = 0;
    Picture picture;  // BGR or BGRA
};

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
    auto* d = static_cast<PngDecode*>(png_get_error_ptr(png));
    std::snprintf(d->message, sizeof d->message, "%s", message);
    png_longjmp(png, 1);
}

// Warnings (an ancillary chunk with a bad checksum, a colour profile libpng does not like)
// are not printed: what they are about is skipped.
void OnWarning(png_structp, png_const_charp) {}

void ReadBytes(png_structp png, png_bytep data, size_t length) {
    auto* d = static_cast<PngDecode*>(png_get_io_ptr(png));
    if (length > d->bytes.size() - d->offset) png_error(png, "the file ends before the picture does");
    std::memcpy(data, d->bytes.data() + d->offset, length);
    d->offset += length;
}

// Sums `count` pixels of the decoded row, at x0, x0 + dx, ..., into the boxes across.
template <bool Sixteen, int Channels, bool Premultiply>
void SumAcross(PngDecode& d, int x0, int dx, int count) {
    std::fill(d.across.begin(), d.across.end(), 0.0f);
    const uint8_t* p = d.row.data();
    for (int i = 0, x = x0; i < count; ++i, x += dx, p += Channels * (Sixteen ? 2 : 1)) {
        float v[Channels];
        for (int k = 0; k < Channels; ++k) v[k] = float(Sixteen ? uint32_t(p[2 * k]) << 8 | p[2 * k + 1] : p[k] * 257u);
        if constexpr (Premultiply)
            for (int k = 0; k < 3; ++k) v[k] *= v[3] * (1.0f / 65535);
        const float w = d.columns->weight[size_t(x)];
        float* s = d.across.data() + size_t(d.columns->first[size_t(x)]) * Channels;
        for (int k = 0; k < Channels; ++k) s[k] += v[k] * w, s[Channels + k] += v[k] * (1 - w);
    }
}

using SumFunction = void (*)(PngDecode&, int, int, int);

SumFunction PickSum(const PngDecode& d) {
    if (d.channels == 3) return d.sixteen ? SumAcross<true, 3, false> : SumAcross<false, 3, false>;
    if (d.premultiply) return d.sixteen ? SumAcross<true, 4, true> : SumAcross<false, 4, true>;
    return d.sixteen ? SumAcross<true, 4, false> : SumAcross<false, 4, false>;
}

// Adds the sums across of picture row y into the reduced rows it falls in.
void AddRow(PngDecode& d, int y) {
    const size_t n = size_t(d.outWidth) * size_t(d.channels);
    const int box = int(d.rows->first[size_t(y)]);
    const double w = d.rows->weight[size_t(y)];
    for (const auto& [r, share] : {std::pair{box, w}, std::pair{box + 1, 1 - w}}) {
        if (share <= 0 || r >= d.outHeight) continue;
        double* s = d.sums.data() + size_t(r - d.firstRow) * n;
        for (size_t i = 0; i < n; ++i) s[i] += double(d.across[i]) * share;
    }
}

// Turns the sums of the first `count` rows of the band into pixels of the picture, and moves
// the band on by as many rows.
void Finish(PngDecode& d, int count) {
    const int c = d.channels;
    const size_t n = size_t(d.outWidth) * size_t(c);
    // the area of every box, in pixels of the picture
    const double area = double(d.width) / d.outWidth * (double(d.height) / d.outHeight);
    for (int r = 0; r < count; ++r) {
        const double* s = d.sums.data() + size_t(r) * n;
        uint8_t* out = d.picture.pixels.data() + size_t(d.firstRow + r) * n;
        for (int x = 0; x < d.outWidth; ++x, s += c, out += c) {
            double v[4];
            for (int k = 0; k < c; ++k) v[k] = s[k] / area;
            // Colours times alpha: divided by the alpha summed; a box with no alpha is black,
            // as the image library scales it.
            if (d.premultiply)
                for (int k = 0; k < 3; ++k) v[k] = s[3] > 0 ? s[k] * 65535 / s[3] : 0;
            out[0] = To8(v[2]), out[1] = To8(v[1]), out[2] = To8(v[0]);
            if (c == 4) out[3] = To8(v[3]);
        }
    }
    std::copy(d.sums.begin() + long(size_t(count) * n), d.sums.end(), d.sums.begin());
    std::fill(d.sums.end() - long(size_t(count) * n), d.sums.end(), 0.0);
    d.firstRow += count;
}

// The libpng work. The objects it jumps over on an error are those of libpng only: what
// this keeps is in `d`, outside. False with d.message on failure.
bool Run(PngDecode& d, const WantedSizeOf& wanted) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d, OnError, OnWarning);
    if (!png) {
        std::snprintf(d.message, sizeof d.message, "libpng cannot start");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        if (!info) std::snprintf(d.message, sizeof d.message, "libpng cannot start");
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &d, ReadBytes);
    png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_read_info(png, info);
    d.width = int(png_get_image_width(png, info));
    d.height = int(png_get_image_height(png, info));
    if (!ReducedSizeIsValid(uint64_t(d.width), uint64_t(d.height)))
        png_error(png, "picture size out of range");
    const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    // Every kind becomes 8 or 16-bit RGB or RGBA: palettes and grey of fewer bits expanded,
    // a transparent colour or palette entries into alpha, grey into the three colours.
    png_set_expand(png);
    png_set_gray_to_rgb(png);
    png_read_update_info(png, info);
    d.channels = png_get_channels(png, info);
    d.sixteen = png_get_bit_depth(png, info) == 16;
    if ((d.channels != 3 && d.channels != 4) || (png_get_bit_depth(png, info) != 8 && !d.sixteen))
        png_error(png, "unexpected decoded layout");
    const WantedSize least = wanted(d.width, d.height);
    const WantedSize reduced = ReducedPngSize(d.width, d.height, least.width, least.height);
    d.outWidth = reduced.width, d.outHeight = reduced.height;
    d.premultiply = d.channels == 4 && (d.outWidth != d.width || d.outHeight != d.height);
    d.columns.emplace(d.width, d.outWidth);
    d.rows.emplace(d.height, d.outHeight);
    d.row.resize(png_get_rowbytes(png, info));
    d.across.assign(size_t(d.outWidth + 1) * size_t(d.channels), 0.0f);
    d.bandRows = interlaced ? d.outHeight : 2;
    d.sums.assign(size_t(d.outWidth) * size_t(d.bandRows) * size_t(d.channels), 0.0);
    d.picture.width = d.outWidth, d.picture.height = d.outHeight;
    d.picture.pixels.assign(size_t(d.outWidth) * size_t(d.outHeight) * size_t(d.channels), 0);
    const SumFunction sum = PickSum(d);
    if (!interlaced) {
        for (int y = 0; y < d.height; ++y) {
            // the rows above this one's box are whole
            if (const int box = int(d.rows->first[size_t(y)]); box > d.firstRow) Finish(d, box - d.firstRow);
            png_read_row(png, d.row.data(), nullptr);
            sum(d, 0, 1, d.width);
            AddRow(d, y);
        }
        Finish(d, d.outHeight - d.firstRow);
    } else {
        // The seven passes as libpng hands them out without putting them together (it skips
        // the empty ones), each row of a pass to its place in the picture.
        for (int pass = 0; pass < PNG_INTERLACE_ADAM7_PASSES; ++pass) {
            const int columns = int(PNG_PASS_COLS(png_uint_32(d.width), pass));
            const int rows = int(PNG_PASS_ROWS(png_uint_32(d.height), pass));
            if (columns == 0 || rows == 0) continue;
            for (int r = 0; r < rows; ++r) {
                png_read_row(png, d.row.data(), nullptr);
                sum(d, int(PNG_PASS_START_COL(pass)), int(PNG_PASS_COL_OFFSET(pass)), columns);
                AddRow(d, int(PNG_ROW_FROM_PASS_ROW(png_uint_32(r), pass)));
            }
        }
        Finish(d, d.outHeight);
    }
    // the rest of the file, up to its end chunk, whole
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

bool ReadPngSize(std::span<const uint8_t> bytes, int& width, int& height) {
    // the signature, then the header chunk: its length (13), "IHDR", width, height
    static constexpr uint8_t kStart[16] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    if (bytes.size() < 24 || !std::equal(kStart, kStart + 16, bytes.begin())) return false;
    const uint32_t w = BigEndian32(&bytes[16]), h = BigEndian32(&bytes[20]);
    if (w > uint32_t(INT32_MAX) || h > uint32_t(INT32_MAX)) return false;
    width = int(w), height = int(h);
    return true;
}

WantedSize ReducedPngSize(int width, int height, int minWidth, int minHeight) {
    // how many times smaller the picture may be made on each side
    const double scale = std::min(double(width) / (kReducedPngMargin * std::max(minWidth, 1)),
                                  double(height) / (kReducedPngMargin * std::max(minHeight, 1)));
    if (width <= 0 || height <= 0 || scale <= 1) return {width, height};
    return {std::max(1, int(std::lround(width / scale))), std::max(1, int(std::lround(height / scale)))};
}

bool DecodeReducedPng(std::span<const uint8_t> bytes, const WantedSizeOf& wanted, ReducedJpeg& out, std::string& map,
                      std::string* error, const std::string& name) {
    const auto fail = [&](const std::string& why) {
        if (error) *error = name + ": not a readable PNG picture: " + why;
        return false;
    };
    if (bytes.empty()) {
        if (error) *error = name + ": empty PNG picture";
        return false;
    }
    int width = 0, height = 0;
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return fail("it does not start as a PNG file does");
    if (std::string why; ReadPngSize(bytes, width, height) && !ReducedSizeIsValid(uint64_t(width), uint64_t(height), &why))
        return fail(why);
    PngDecode d;
    d.bytes = bytes;
    if (!Run(d, wanted)) return fail(d.message);
    out.picture = std::move(d.picture);
    out.sourceWidth = d.width, out.sourceHeight = d.height;
    map = d.channels == 4 ? "BGRA" : "BGR";
    return true;
}

}  // namespace platform::image
