/*
 * Decodes JPEG pictures through libjpeg at 1/2, 1/4 or 1/8 of each side, and joins that decode
 * with the reduced PNG reader and the image library into one file reader that scales a picture to
 * a wanted size. CheckScans and Decode hold every libjpeg call: each installs an ErrorManager
 * through Report and sets a setjmp point, and a longjmp from ExitWithError becomes a false or
 * Failed result carrying libjpeg's message. DecodeReducedJpeg runs CheckJpegWork before Decode and
 * moves the result into `out` only on success. ReadPictureFileAtSize chooses by extension among a
 * reduced JPEG (after CheckJpegScans), a reduced PNG, or a whole decode, then finishes with
 * ResizePixels.
 */
#include "platform/image/ReducedJpeg.h"
#include "platform/image/JpegHeader.h"
#include "platform/image/ReducedPng.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/io/FileIO.h"
#include "platform/io/Paths.h"

// jpeglib.h wants size_t and FILE declared first
#include <jerror.h>
#include <jpeglib.h>

namespace platform::image {

namespace {

// libjpeg reports fatal errors through error_exit, which must not return: it jumps back
// to the decode with the message kept. No C++ object lives in the frames it leaves.
struct ErrorManager {
    // Must stay the first member: ExitWithError and OnMessage cast libjpeg's err pointer back to
    // ErrorManager, which only works with base at offset zero.
    jpeg_error_mgr base;
    // Set by setjmp in CheckScans or Decode before any libjpeg call that can fail.
    std::jmp_buf jump;
    // Filled by format_message just before the jump. Report empties it so that a decode starts
    // with no message.
    char message[JMSG_LENGTH_MAX];
    bool strict = false;  // every warning is an error
};

[[noreturn]] void ExitWithError(j_common_ptr info) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    info->err->format_message(info, manager->message);
    // Makes that setjmp return 1, so control resumes in the caller's failure branch with the
    // message already written.
    std::longjmp(manager->jump, 1);
}

// Warnings are not printed; running out of data is an error (libjpeg would pad the
// picture with grey), the others libjpeg recovers from.
void OnMessage(j_common_ptr info, int level) {
    // Levels 0 and up are trace messages and are dropped. Only -1, a warning, goes on.
    if (level >= 0) return;
    if (info->err->msg_code == JWRN_JPEG_EOF || reinterpret_cast<ErrorManager*>(info->err)->strict)
        info->err->error_exit(info);
    // Other warnings are only counted, and libjpeg carries on past them.
    ++info->err->num_warnings;
}

// Errors and warnings of a decode go to `errors` (strict: every warning is an error).
void Report(jpeg_decompress_struct& info, ErrorManager& errors, bool strict) {
    // jpeg_std_error installs the default handlers first, and the two lines after it replace
    // exiting and printing. err must be set before jpeg_create_decompress.
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = ExitWithError;
    errors.base.emit_message = OnMessage;
    errors.message[0] = '\0';
    errors.strict = strict;
}

// Reads every scan of `bytes` at 1/8 of each side (the blocks' mean values only), stopping
// at the first warning: false with the decoder's message. Free of objects with destructors
// (see Decode).
bool CheckScans(std::span<const uint8_t> bytes, std::string& why) {
    jpeg_decompress_struct info;
    ErrorManager errors;
    Report(info, errors, true);
    // On the jump, destroying the decompressor frees its memory pools, including the row buffer
    // below.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        why = errors.message;
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    // TRUE makes a stream with tables but no image an error.
    jpeg_read_header(&info, TRUE);
    info.scale_num = 1;
    // At 1/8 libjpeg needs only each block's mean value. Together with the fast DCT and plain
    // upsampling, this keeps the pass cheap, since only whether the data is whole matters, not the
    // pixels.
    info.scale_denom = 8;
    info.dct_method = JDCT_IFAST;
    info.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&info);
    const size_t rowBytes = size_t(info.output_width) * size_t(info.output_components);
    // Taken from libjpeg's image pool, so jpeg_destroy_decompress frees it on both the success
    // path and the jump.
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, JDIMENSION(rowBytes), 1);
    while (info.output_scanline < info.output_height) jpeg_read_scanlines(&info, row, 1);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// Rounds up, as libjpeg sizes a scaled output: Reduced(1001, 8) = (1001 + 7) / 8 = 126.
int Reduced(int side, int divisor) { return (side + divisor - 1) / divisor; }

// All libjpeg work, kept free of objects with destructors so that a jump out of libjpeg
// skips none. `out` is filled only on success.
ReducedJpegResult Decode(std::span<const uint8_t> bytes, const WantedSizeOf& wanted, ReducedJpeg& out,
                         std::string& why) {
    jpeg_decompress_struct info;
    ErrorManager errors;
    Report(info, errors, false);
    ReducedJpeg* volatile result = &out;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        why = errors.message;
        return ReducedJpegResult::Failed;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // The size is checked from the header, before jpeg_start_decompress allocates anything for the
    // picture.
    if (!ReducedSizeIsValid(info.image_width, info.image_height, &why)) {
        jpeg_destroy_decompress(&info);
        return ReducedJpegResult::Failed;
    }
    // Only these source models are converted to JCS_EXT_BGR here. Others return Unsupported so
    // that the caller can fall back to a whole decode, as ReadPictureFileAtSize does.
    if (info.jpeg_color_space != JCS_GRAYSCALE && info.jpeg_color_space != JCS_YCbCr &&
        info.jpeg_color_space != JCS_RGB) {
        why = "colour model read only at full size";
        jpeg_destroy_decompress(&info);
        return ReducedJpegResult::Unsupported;
    }
    const int width = int(info.image_width), height = int(info.image_height);
    info.scale_num = 1;
    // The wanted size is asked for only now, from the header's size. For example, 4000 x 3000 with
    // a least size of 500 x 375 gives divisor 8.
    const WantedSize least = wanted(width, height);
    info.scale_denom = unsigned(ReducedJpegDivisor(width, height, least.width, least.height));
    info.out_color_space = JCS_EXT_BGR;
    info.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&info);
    const int w = int(info.output_width), h = int(info.output_height);
    // The pixel buffer below is sized w * h * 3, so any other channel count or rounding would make
    // the scanline writes run past it.
    if (info.output_components != 3 || w != Reduced(width, int(info.scale_denom)) ||
        h != Reduced(height, int(info.scale_denom))) {
        why = "unexpected decoded layout";
        jpeg_destroy_decompress(&info);
        return ReducedJpegResult::Failed;
    }
    Picture& picture = result->picture;
    picture.width = w;
    picture.height = h;
    picture.pixels.assign(size_t(w) * size_t(h) * 3, 0);
    while (info.output_scanline < info.output_height) {
        // Each scanline is decoded straight into its place in the picture, rows top-down.
        JSAMPROW row = picture.pixels.data() + size_t(info.output_scanline) * size_t(w) * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    result->sourceWidth = width;
    result->sourceHeight = height;
    return ReducedJpegResult::Decoded;
}

}  // namespace

bool ReducedSizeIsValid(uint64_t width, uint64_t height, std::string* why) {
    if (width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
        width * height <= kMaxPicturePixels)
        return true;
    if (why)
        *why = "picture of " + std::to_string(width) + " x " + std::to_string(height) +
               " pixels is out of range (at most " + std::to_string(kMaxPictureSide) + " a side and " +
               std::to_string(kMaxPicturePixels) + " pixels)";
    return false;
}

bool CheckJpegScans(std::span<const uint8_t> bytes, std::string* error) {
    std::string why;
    if (bytes.empty()) why = "empty";
    else if (CheckJpegWork(bytes, &why) && CheckScans(bytes, why)) return true;
    if (error) *error = why;
    return false;
}

int ReducedJpegDivisor(int width, int height, int minWidth, int minHeight) {
    if (width <= 0 || height <= 0) return 1;
    // Tries the largest divisor first, to get the smallest picture. For 4000 x 3000 with a minimum
    // of 600 x 400: 8 gives 500 x 375, which is too small, so 4 is chosen, giving 1000 x 750.
    for (int divisor : {8, 4, 2})
        if (Reduced(width, divisor) >= minWidth && Reduced(height, divisor) >= minHeight) return divisor;
    // Also returned when even half would fall below the minimum.
    return 1;
}

ReducedJpegResult DecodeReducedJpeg(std::span<const uint8_t> bytes, int minWidth, int minHeight, ReducedJpeg& out,
                                    std::string* error, const std::string& name) {
    // The fixed minimum ignores the picture's own size.
    return DecodeReducedJpeg(
        bytes, [&](int, int) { return WantedSize{minWidth, minHeight}; }, out, error, name);
}

ReducedJpegResult DecodeReducedJpeg(std::span<const uint8_t> bytes, const WantedSizeOf& wanted, ReducedJpeg& out,
                                    std::string* error, const std::string& name) {
    if (bytes.empty()) {
        if (error) *error = name + ": empty JPEG picture";
        return ReducedJpegResult::Failed;
    }
    // Decoding into a local leaves `out` untouched on Failed or Unsupported, even when a jump
    // leaves the local picture partly written.
    ReducedJpeg decoded;
    std::string why;
    const ReducedJpegResult result =
        CheckJpegWork(bytes, &why) ? Decode(bytes, wanted, decoded, why) : ReducedJpegResult::Failed;
    if (result != ReducedJpegResult::Decoded) {
        if (error) *error = name + ": not a readable JPEG picture: " + why;
        return result;
    }
    out = std::move(decoded);
    return result;
}

WantedSize SizeWithin(int width, int height, int maxSide) {
    if (width <= maxSide && height <= maxSide) return {width, height};
    // For example, 4000 x 3000 within 1000 gives a scale of 0.25 and a size of 1000 x 750. For 1 x
    // 5000 within 100, the width rounds to 0 and is raised to 1.
    const double scale = double(maxSide) / double(std::max(width, height));
    return {std::max(1, int(std::lround(width * scale))), std::max(1, int(std::lround(height * scale)))};
}

bool ReadPictureFileAtSize(const std::string& path, const WantedSizeOf& size, ReducedJpeg& out, std::string* error) {
    const std::optional<PictureFormat> format = FormatFromName(path);
    if (!format) {
        // the same refusal as a whole read
        Picture none;
        // An unknown extension goes to ReadPictureFile, so the refusal reads the same as it does
        // for a whole read.
        return ReadPictureFile(path, "BGR", none, error);
    }
    std::vector<uint8_t> bytes;
    std::string why;
    if (!platform::io::ReadFileBytes(path, bytes, &why, kMaxPictureFileBytes)) {
        if (error) *error = platform::io::AboutFile(path, why);
        return false;
    }
    ReducedJpeg read;
    // decoded whole and scaled by the image library, the picture's own size kept
    const auto decodeScaled = [&] {
        const auto scaleTo = [&](int width, int height) {
            // Records the full size the library reports before asking for the wanted size, so that
            // sourceWidth and sourceHeight hold the file's own size on this path too.
            read.sourceWidth = width, read.sourceHeight = height;
            return size(width, height);
        };
        if (!DecodePicture(bytes, *format, "BGR", read.picture, error, path, scaleTo)) return false;
        out = std::move(read);
        return true;
    };
    // Only JPEG and PNG have reduced decoders.
    if (format != PictureFormat::Jpeg && format != PictureFormat::Png) return decodeScaled();
    // the limits of a full decode, from the header
    if (int width = 0, height = 0;
        (format == PictureFormat::Jpeg ? ReadJpegSize(bytes, width, height) : ReadPngSize(bytes, width, height)) &&
        (uint64_t(width) > MaxPictureSide() || uint64_t(height) > MaxPictureSide() ||
         uint64_t(width) * uint64_t(height) > MaxPicturePixels())) {
        if (error)
            *error = path + ": picture of " + std::to_string(width) + " x " + std::to_string(height) +
                     " pixels is out of range (at most " + std::to_string(MaxPictureSide()) + " a side and " +
                     std::to_string(MaxPicturePixels()) + " pixels)";
        return false;
    }
    std::string map = "BGR";  // of the reduced picture
    if (format == PictureFormat::Png) {
        // `map` becomes "BGRA" when the PNG has alpha, which the step below removes.
        if (!DecodeReducedPng(bytes, size, read, map, error, path)) return false;
    } else {
        // every scan whole first, as a full decode checks it
        if (!CheckJpegScans(bytes, &why)) {
            if (error) *error = path + ": not a readable JPEG picture: " + why;
            return false;
        }
        switch (DecodeReducedJpeg(bytes, size, read, error, path)) {
            case ReducedJpegResult::Decoded: break;
            case ReducedJpegResult::Failed: return false;
            // CMYK and similar models go to the whole decode instead.
            case ReducedJpegResult::Unsupported: return decodeScaled();
        }
    }
    // the rest of the way
    const WantedSize kept = size(read.sourceWidth, read.sourceHeight);
    if (kept.width <= 0 || kept.height <= 0) {
        if (error) *error = path + ": no size to scale the picture to";
        return false;
    }
    // Also entered at equal size when the map is "BGRA", since the alpha channel still has to be
    // dropped.
    if (kept.width != read.picture.width || kept.height != read.picture.height || map != "BGR") {
        Picture scaled{kept.width, kept.height, std::vector<uint8_t>(size_t(kept.width) * size_t(kept.height) * 3)};
        // With equal sizes, pixel i is read from byte i * 4 of the BGRA pixels and its first three
        // bytes are written to byte i * 3.
        if (kept.width == read.picture.width && kept.height == read.picture.height) {
            // only the alpha left out
            for (size_t i = 0, n = size_t(kept.width) * size_t(kept.height); i < n; ++i)
                std::copy_n(&read.picture.pixels[i * map.size()], 3, &scaled.pixels[i * 3]);
        } else if (!ResizePixels(read.picture.pixels.data(), read.picture.width, read.picture.height, map, kept.width,
                                 kept.height, "BGR", scaled.pixels.data(), &why)) {
            if (error) *error = path + ": " + why;
            return false;
        }
        // Replaces the reduced picture, while its source size stays as the file's own.
        read.picture = std::move(scaled);
    }
    out = std::move(read);
    return true;
}

}  // namespace platform::image
