#include "platform/image/ImageLibrary.h"
#include "platform/image/JpegHeader.h"
#include "platform/image/ReducedJpeg.h"

#include <magick/MagickCore.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <tuple>

#include "platform/io/FileIO.h"
#include "platform/io/Paths.h"
#include "platform/io/TempDir.h"

namespace platform::image {
// policy.xml, compiled in
extern const char* const kPolicyXml;

namespace {

// What the image library answers for bytes it makes nothing of without saying why (a
// picture whose data stops early, for one).
constexpr const char* kNoPictureRead = "the image library read no picture from it: its data is cut short or damaged";

struct Exception {
    ExceptionInfo* info = AcquireExceptionInfo();
    ~Exception() { DestroyExceptionInfo(info); }
    Exception() = default;
    Exception(const Exception&) = delete;
    Exception& operator=(const Exception&) = delete;
    bool failed() const { return info->severity >= ErrorException; }
    std::string reason(const char* fallback) const {
        std::string r = info->reason ? info->reason : fallback;
        if (info->description) r += std::string(" (") + info->description + ")";
        return r;
    }
};

struct ImageList {
    Image* image = nullptr;
    explicit ImageList(Image* i = nullptr) : image(i) {}
    ~ImageList() {
        if (image) DestroyImageList(image);
    }
    ImageList(const ImageList&) = delete;
    ImageList& operator=(const ImageList&) = delete;
};

struct Info {
    ImageInfo* info = AcquireImageInfo();
    ~Info() { DestroyImageInfo(info); }
    Info() = default;
    Info(const Info&) = delete;
    Info& operator=(const Info&) = delete;
};

void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

bool MapIsValid(const std::string& map) {
    if (map.empty() || map.size() > 4) return false;
    for (char c : map)
        if (!std::strchr("RGBAP", c)) return false;
    return true;
}

// The coder that made a picture belongs to the format asked for: BMP3 to BMP, PNG24 to PNG,
// GIF87 to GIF; an icon may hold a PNG or BMP picture.
bool MadeBy(const Image* image, PictureFormat format) {
    const std::string magick = image->magick;
    const auto family = [&](const char* name) { return magick.rfind(name, 0) == 0; };
    switch (format) {
        case PictureFormat::Jpeg: return family("JPEG") || family("JPG");
        case PictureFormat::Ico: return family("ICO") || family("CUR") || family("PNG") || family("BMP");
        default: return family(CoderName(format));
    }
}

bool SizeIsValid(uint64_t width, uint64_t height) {
    return width > 0 && height > 0 && width <= MaxPictureSide() && height <= MaxPictureSide() &&
           width * height <= MaxPicturePixels();
}

std::string Limits() {
    return "at most " + std::to_string(MaxPictureSide()) + " a side and " + std::to_string(MaxPicturePixels()) +
           " pixels";
}

}  // namespace

void StartImageLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (IsMagickCoreInstantiated() == MagickFalse) MagickCoreGenesis(nullptr, MagickFalse);
        // The policy can only be set once per process; a second library in the process that
        // starts here finds it in place.
        Exception ex;
        SetMagickSecurityPolicy(kPolicyXml, ex.info);
        // The same limits as the policy, for a library built to ignore policies; a policy of
        // the system that is stricter still wins.
        SetMagickResourceLimit(WidthResource, kMaxPictureSide);
        SetMagickResourceLimit(HeightResource, kMaxPictureSide);
        SetMagickResourceLimit(AreaResource, kMaxPicturePixels);
        SetMagickResourceLimit(MemoryResource, MagickSizeType(256) << 20);
        SetMagickResourceLimit(MapResource, MagickSizeType(512) << 20);
        SetMagickResourceLimit(DiskResource, MagickSizeType(1) << 30);
        // The library's own files (a pixel cache on the disk, for one) go into the process's
        // temporary folder, which a sweep removes once the process is gone, killed or not.
        const std::string temp = platform::io::ProcessTempPath();
        if (!temp.empty()) SetImageRegistry(StringRegistryType, "temporary-path", temp.c_str(), ex.info);
    });
}

uint32_t MaxPictureSide() {
    StartImageLibrary();
    const MagickSizeType side =
        std::min({MagickSizeType(kMaxPictureSide), GetMagickResourceLimit(WidthResource), GetMagickResourceLimit(HeightResource)});
    return uint32_t(side);
}

uint64_t MaxPicturePixels() {
    StartImageLibrary();
    return std::min<uint64_t>(kMaxPicturePixels, GetMagickResourceLimit(AreaResource));
}

bool DecodePicture(std::span<const uint8_t> bytes, PictureFormat format, const std::string& map, Picture& out,
                   std::string* error, const std::string& name, const WantedSizeOf& scaleTo) {
    StartImageLibrary();
    const char* coder = CoderName(format);
    if (!MapIsValid(map)) {
        SetError(error, name + ": bad pixel layout " + map);
        return false;
    }
    if (bytes.empty()) {
        SetError(error, name + ": empty " + coder + " picture");
        return false;
    }
    // A JPEG's markers bound the decoder's work (its scans, the coefficients it holds at once)
    // before the library reads any of it.
    if (std::string why; format == PictureFormat::Jpeg && !CheckJpegWork(bytes, &why)) {
        SetError(error, name + ": not a readable JPEG picture: " + why);
        return false;
    }
    Info info;
    // the coder is fixed: the name's prefix and magick say it, the bytes are not asked
    CopyMagickString(info.info->magick, coder, MaxTextExtent);
    std::snprintf(info.info->filename, MaxTextExtent, "%s:-", coder);
    info.info->affirm = MagickTrue;
    info.info->number_scenes = 1;  // the first picture of an animation or icon file
    info.info->scene = 0;
    Exception ex;
    // the size first, from the header
    {
        ImageList ping(PingBlob(info.info, bytes.data(), bytes.size(), ex.info));
        if (!ping.image || ex.failed()) {
            SetError(error, name + ": not a readable " + coder + " picture: " + ex.reason(kNoPictureRead));
            return false;
        }
        if (!MadeBy(ping.image, format) || ping.image->columns == 0 || ping.image->rows == 0) {
            SetError(error, name + ": not a readable " + std::string(coder) + " picture");
            return false;
        }
        if (!SizeIsValid(ping.image->columns, ping.image->rows)) {
            SetError(error, name + ": picture of " + std::to_string(ping.image->columns) + " x " +
                                std::to_string(ping.image->rows) + " pixels is out of range (" + Limits() + ")");
            return false;
        }
    }
    // A JPEG's scans are read through cheaply first: one cut short or damaged (a header that
    // claims 8000 x 3373 pixels over a few bytes) is refused before a picture of its size is
    // made and filled.
    if (std::string why; format == PictureFormat::Jpeg && !CheckJpegScans(bytes, &why)) {
        SetError(error, name + ": not a readable JPEG picture: " + why);
        return false;
    }
    ImageList decoded(BlobToImage(info.info, bytes.data(), bytes.size(), ex.info));
    Image* image = decoded.image;
    if (!image || ex.failed() || !MadeBy(image, format)) {
        SetError(error, name + ": not a readable " + coder + " picture: " + ex.reason(kNoPictureRead));
        return false;
    }
    // A picture whose data stops early or is damaged comes back whole, the rest filled in
    // (grey, for a JPEG), with only a warning: it is refused with the decoder's reason.
    if (ex.info->severity == CorruptImageWarning) {
        SetError(error, name + ": not a readable " + coder + " picture: " + ex.reason(kNoPictureRead));
        return false;
    }
    if (!SizeIsValid(image->columns, image->rows)) {
        SetError(error, name + ": picture size out of range");
        return false;
    }
    if (image->colorspace != sRGBColorspace) TransformImageColorspace(image, sRGBColorspace);
    if (scaleTo) {
        const WantedSize size = scaleTo(int(image->columns), int(image->rows));
        if (!SizeIsValid(uint64_t(std::max(size.width, 0)), uint64_t(std::max(size.height, 0)))) {
            SetError(error, name + ": cannot scale the picture to " + std::to_string(size.width) + " x " +
                                std::to_string(size.height) + " pixels (" + Limits() + ")");
            return false;
        }
        if (size_t(size.width) != image->columns || size_t(size.height) != image->rows) {
            // the image's default filter and blur, as ResizePixels scales
            Image* scaled = ResizeImage(image, size_t(size.width), size_t(size.height), image->filter, image->blur, ex.info);
            if (!scaled) {
                SetError(error, name + ": cannot scale the picture: " + ex.reason("image library failure"));
                return false;
            }
            decoded.image = nullptr;
            DestroyImageList(image);
            decoded.image = image = scaled;
        }
    }
    Picture p;
    p.width = int(image->columns), p.height = int(image->rows);
    p.pixels.resize(size_t(p.width) * size_t(p.height) * map.size());
    if (ExportImagePixels(image, 0, 0, image->columns, image->rows, map.c_str(), CharPixel, p.pixels.data(), ex.info) !=
        MagickTrue) {
        SetError(error, name + ": cannot convert the pixels: " + ex.reason("image library failure"));
        return false;
    }
    out = std::move(p);
    return true;
}

bool ReadPictureFile(const std::string& path, const std::string& map, Picture& out, std::string* error) {
    const std::optional<PictureFormat> format = FormatFromName(path);
    if (!format) {
        SetError(error, path + ": not a picture name (.jpg, .jpeg, .bmp, .gif, .png, .tga or .ico)");
        return false;
    }
    std::vector<uint8_t> bytes;
    std::string why;
    if (!platform::io::ReadFileBytes(path, bytes, &why, kMaxPictureFileBytes)) {
        SetError(error, platform::io::AboutFile(path, why));
        return false;
    }
    return DecodePicture(bytes, *format, map, out, error, path);
}

bool EncodePicture(const uint8_t* pixels, int width, int height, const std::string& map, PictureFormat format,
                   std::vector<uint8_t>& out, std::string* error, int quality) {
    StartImageLibrary();
    if (!pixels || !MapIsValid(map) || !SizeIsValid(uint64_t(width > 0 ? width : 0), uint64_t(height > 0 ? height : 0))) {
        SetError(error, "cannot encode a picture of that size or layout");
        return false;
    }
    if (format != PictureFormat::Jpeg && format != PictureFormat::Png && format != PictureFormat::Bmp &&
        format != PictureFormat::Gif) {
        SetError(error, std::string("cannot encode ") + CoderName(format));
        return false;
    }
    Exception ex;
    ImageList image(ConstituteImage(size_t(width), size_t(height), map.c_str(), CharPixel, pixels, ex.info));
    if (!image.image) {
        SetError(error, ex.reason("cannot make the picture"));
        return false;
    }
    Info info;
    const char* coder = CoderName(format);
    CopyMagickString(image.image->magick, coder, MaxTextExtent);
    CopyMagickString(info.info->magick, coder, MaxTextExtent);
    if (quality > 0) {
        info.info->quality = size_t(quality);
        image.image->quality = size_t(quality);
    }
    if (format == PictureFormat::Jpeg) image.image->compression = JPEGCompression;
    size_t length = 0;
    void* blob = ImageToBlob(info.info, image.image, &length, ex.info);
    if (!blob) {
        SetError(error, std::string("cannot encode ") + coder + ": " + ex.reason("image library failure"));
        return false;
    }
    const auto* b = static_cast<const uint8_t*>(blob);
    out.assign(b, b + length);
    RelinquishMagickMemory(blob);
    return true;
}

bool EncodeAnimatedGif(std::span<const GifFrame> frames, int colours, std::vector<uint8_t>& out, std::string* error) {
    StartImageLibrary();
    if (frames.empty()) {
        SetError(error, "no frames to write");
        return false;
    }
    ImageList list;
    Image* last = nullptr;
    for (const GifFrame& frame : frames) {
        if (!frame.bgr) {
            SetError(error, "a frame has no pixels");
            return false;
        }
        if (!SizeIsValid(uint64_t(frame.width > 0 ? frame.width : 0), uint64_t(frame.height > 0 ? frame.height : 0))) {
            SetError(error, "a frame of " + std::to_string(frame.width) + " x " + std::to_string(frame.height) +
                                " pixels is out of range (" + Limits() + ")");
            return false;
        }
        Exception ex;
        Image* image = ConstituteImage(size_t(frame.width), size_t(frame.height), "BGR", CharPixel, frame.bgr, ex.info);
        if (!image) {
            SetError(error, ex.reason("a frame cannot be made"));
            return false;
        }
        image->delay = size_t(frame.delay > 0 ? frame.delay : 0);
        image->dispose = BackgroundDispose;
        if (!list.image) list.image = image;
        else AppendImageToList(&last, image);
        last = image;
    }
    QuantizeInfo quantize;
    GetQuantizeInfo(&quantize);
    quantize.number_colors = size_t(colours > 1 && colours <= 256 ? colours : 256);
    quantize.dither = MagickFalse;
    quantize.dither_method = NoDitherMethod;
    if (QuantizeImages(&quantize, list.image) == MagickFalse) {
        SetError(error, "the frames cannot be reduced to a palette");
        return false;
    }
    list.image->iterations = 1;
    Info info;
    info.info->adjoin = MagickTrue;
    CopyMagickString(info.info->magick, "GIF", MaxTextExtent);
    Exception ex;
    size_t length = 0;
    void* blob = ImagesToBlob(info.info, list.image, &length, ex.info);
    const bool encoded = blob && !ex.failed() && length > 0;
    if (encoded) {
        const auto* b = static_cast<const uint8_t*>(blob);
        out.assign(b, b + length);
    }
    if (blob) RelinquishMagickMemory(blob);
    if (!encoded) SetError(error, "the GIF cannot be encoded");
    return encoded;
}

bool ResizePixels(const uint8_t* pixels, int width, int height, const std::string& inMap, int toWidth, int toHeight,
                  const std::string& outMap, uint8_t* out, std::string* error) {
    StartImageLibrary();
    if (!pixels || !out || !MapIsValid(inMap) || !MapIsValid(outMap)) {
        SetError(error, "cannot scale a picture of that layout");
        return false;
    }
    // The library's limits hold for both pictures: past them it does not fail, it aborts.
    for (const auto& [w, h, which] : {std::tuple{width, height, "picture"}, std::tuple{toWidth, toHeight, "scaled picture"}}) {
        if (!SizeIsValid(uint64_t(w > 0 ? w : 0), uint64_t(h > 0 ? h : 0))) {
            SetError(error, std::string("cannot scale: the ") + which + " of " + std::to_string(w) + " x " +
                                std::to_string(h) + " pixels is out of range (" + Limits() + ")");
            return false;
        }
    }
    Exception ex;
    ImageList picture(ConstituteImage(size_t(width), size_t(height), inMap.c_str(), CharPixel, pixels, ex.info));
    if (!picture.image) {
        SetError(error, ex.reason("image library failure"));
        return false;
    }
    SetImageColorspace(picture.image, sRGBColorspace);
    // the image's default filter and blur
    ImageList scaled(ResizeImage(picture.image, size_t(toWidth), size_t(toHeight), picture.image->filter,
                                 picture.image->blur, ex.info));
    if (!scaled.image || ExportImagePixels(scaled.image, 0, 0, size_t(toWidth), size_t(toHeight), outMap.c_str(),
                                           CharPixel, out, ex.info) != MagickTrue) {
        SetError(error, ex.reason("image library failure"));
        return false;
    }
    return true;
}

}  // namespace platform::image
