#include "kernel/job/GifFrames.h"

#include <magick/MagickCore.h>

#include <cstdio>
#include <cstring>
#include <span>

#include "platform/image/ImageLibrary.h"
#include "platform/io/FileIO.h"

namespace kernel {
namespace {

struct Exception {
    ExceptionInfo* info = AcquireExceptionInfo();
    ~Exception() { DestroyExceptionInfo(info); }
};

}  // namespace

GifFrameList::~GifFrameList() {
    if (images_) DestroyImageList(static_cast<Image*>(images_));
}

bool GifFrameList::Append(const uint8_t* bgr, int width, int height, int delay) {
    platform::image::StartImageLibrary();
    Exception ex;
    Image* image = ConstituteImage(size_t(width), size_t(height), "BGR", CharPixel, bgr, ex.info);
    if (!image) return false;
    image->delay = size_t(delay);
    image->dispose = BackgroundDispose;
    if (!images_) images_ = image;
    else AppendImageToList(reinterpret_cast<Image**>(&last_), image);
    last_ = image;
    ++count_;
    return true;
}

bool GifFrameList::Write(const std::string& path, int colours, std::string* error) {
    const auto fail = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    if (!images_) return fail("no frames to write");
    platform::image::StartImageLibrary();
    Image* list = static_cast<Image*>(images_);
    QuantizeInfo quantize;
    GetQuantizeInfo(&quantize);
    quantize.number_colors = size_t(colours > 1 && colours <= 256 ? colours : 256);
    quantize.dither = MagickFalse;
    quantize.dither_method = NoDitherMethod;
    if (QuantizeImages(&quantize, list) == MagickFalse) return fail("the frames cannot be reduced to a palette");
    list->iterations = 1;
    ImageInfo* info = AcquireImageInfo();
    if (!info) return fail("out of memory");
    info->adjoin = MagickTrue;
    std::snprintf(info->magick, sizeof info->magick, "%s", "GIF");
    Exception ex;
    // Encoded in memory, then written by way of a temporary file: a failure (a full disk)
    // leaves the old GIF as it was.
    size_t length = 0;
    void* blob = ImagesToBlob(info, list, &length, ex.info);
    DestroyImageInfo(info);
    const bool encoded = blob && ex.info->severity < ErrorException && length > 0;
    std::string why;
    const bool written =
        encoded && platform::io::WriteFileAtomically(path, std::span(static_cast<const uint8_t*>(blob), length), &why);
    if (blob) RelinquishMagickMemory(blob);
    if (!encoded) return fail("the GIF cannot be encoded");
    if (!written) {
        if (error) *error = why;
        return false;
    }
    return true;
}

}  // namespace kernel
