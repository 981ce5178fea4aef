#pragma once
// Captured frames kept as a list of ImageMagick images for an animated GIF.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kernel/job/JobWork.h"

namespace kernel {

class GifFrameList final : public JobWork::FrameList {
public:
    GifFrameList() = default;
    ~GifFrameList() override;
    GifFrameList(const GifFrameList&) = delete;
    GifFrameList& operator=(const GifFrameList&) = delete;

    // Appends a frame of 24-bit BGR pixels (rows top-down) shown for `delay` hundredths of a
    // second, replaced by the background before the next one. False when ImageMagick refuses.
    bool Append(const uint8_t* bgr, int width, int height, int delay);
    // Quantises the list to `colours` without dithering and writes it as a GIF that plays once.
    // False with the reason (naming the file) in `error`.
    bool Write(const std::string& path, int colours, std::string* error = nullptr);
    size_t Count() const { return count_; }

private:
    void* images_ = nullptr;  // the head of the image list
    void* last_ = nullptr;
    size_t count_ = 0;
};

}  // namespace kernel
