#pragma once
// Captured frames kept for an animated GIF, encoded when the whole list is there.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kernel/job/JobWork.h"

namespace kernel {

class GifFrameList final : public JobWork::FrameList {
public:
    GifFrameList() = default;
    GifFrameList(const GifFrameList&) = delete;
    GifFrameList& operator=(const GifFrameList&) = delete;

    // Appends a frame of 24-bit BGR pixels (rows top-down) shown for `delay` hundredths of a
    // second, replaced by the background before the next one. False for a frame of no size.
    bool Append(const uint8_t* bgr, int width, int height, int delay);
    // Quantises the list to `colours` without dithering and writes it as a GIF that plays once.
    // False with the reason (naming the file) in `error`.
    bool Write(const std::string& path, int colours, std::string* error = nullptr);
    size_t Count() const { return frames_.size(); }

private:
    struct Frame {
        std::vector<uint8_t> bgr;
        int width = 0, height = 0, delay = 0;
    };
    std::vector<Frame> frames_;
};

}  // namespace kernel
