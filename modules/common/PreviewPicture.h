#pragma once
// A picture made small for the image-preview box: scaled to fit a square box of a given
// side, keeping its proportions, with the file's size and the picture's own dimensions.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace modules {

struct PreviewSize {
    int width = 0, height = 0;
    bool operator==(const PreviewSize&) const = default;
};

// The size of a width x height picture fitted into a side x side box: the longer side
// (the height when they are equal) becomes side, the other follows in integer arithmetic,
// each at least 1. Zero for a picture or box without area.
PreviewSize FitIntoBox(int width, int height, int side);

struct PreviewPicture {
    int width = 0, height = 0;              // scaled
    int sourceWidth = 0, sourceHeight = 0;  // as the file holds it
    uint64_t fileBytes = 0;
    std::vector<uint8_t> bgr;  // rows top-down, three bytes a pixel
};

// The screen bitmap of a width x height preview is made as large as the screen device
// allows: the percentage of the size at which `canMake` first accepts it, trying 100 and
// halving, given up below 10 (then 0).
int BitmapPercent(int width, int height, const std::function<bool(int width, int height)>& canMake);
// A width x height size at `percent` (integer arithmetic), each side at least 1.
PreviewSize AtPercent(int width, int height, int percent);
// Pixels of a width x height picture (three bytes each) shrunk to `to`, which is no larger:
// each pixel the average of those it covers.
std::vector<uint8_t> ShrinkPixels(const std::vector<uint8_t>& bgr, int width, int height, PreviewSize to);

// Reads a picture file (its format by its extension) and scales it into the box; false
// with a one-line reason for a file that cannot be read or scaled.
bool DecodePreview(const std::string& path, int side, PreviewPicture& out, std::string* error = nullptr);

}  // namespace modules
