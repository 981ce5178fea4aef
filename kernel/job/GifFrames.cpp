/*
 * Keeps copies of captured BGR frames in memory and, once all are there, hands them to the image
 * library as one animated GIF, then writes the encoded bytes to the file.
 */
#include "kernel/job/GifFrames.h"

#include <new>
#include <span>

#include "platform/image/ImageLibrary.h"
#include "platform/io/FileIO.h"

namespace kernel {

bool GifFrameList::Append(const uint8_t* bgr, int width, int height, int delay) {
    if (!bgr || width <= 0 || height <= 0) return false;
    // The pixels are copied, so the caller's buffer can be reused for the next capture; running
    // out of memory answers false instead of throwing.
    const size_t bytes = size_t(width) * size_t(height) * 3;
    try {
        frames_.push_back(Frame{std::vector<uint8_t>(bgr, bgr + bytes), width, height, delay});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool GifFrameList::Write(const std::string& path, int colours, std::string* error) {
    const auto fail = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    if (frames_.empty()) return fail("no frames to write");
    std::vector<platform::image::GifFrame> frames;
    frames.reserve(frames_.size());
    // These library frames point into frames_ without copying, so the list must stay unchanged
    // until the encoding ends.
    for (const Frame& f : frames_) frames.push_back({f.bgr.data(), f.width, f.height, f.delay});
    // Encoded in memory, then written by way of a temporary file: a failure (a full disk)
    // leaves the old GIF as it was.
    std::vector<uint8_t> gif;
    std::string why;
    if (!platform::image::EncodeAnimatedGif(frames, colours, gif, &why)) return fail(why);
    if (!platform::io::WriteFileAtomically(path, std::span<const uint8_t>(gif), &why)) {
        if (error) *error = why;
        return false;
    }
    return true;
}

}  // namespace kernel
