#pragma once
// The expression pictures of the key track: one 8-bit strip of square pictures side by
// side (the side is the strip's height), picture n at columns n x side to n x side +
// side - 1. Pixels are palette indices of the key track, rows bottom-up and padded to a
// multiple of 4 bytes; index 0 is transparent.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "voxbench/views/KeyTrackPalette.h"

namespace voxbench {

struct ExpressionStrip {
    static constexpr int kFirstEntry = 32;  // the pictures' colours start here
    static constexpr int kMaxColours = 64;

    int width = 0, height = 0, stride = 0;
    int colours = 0;  // palette entries used from kFirstEntry on
    std::vector<uint8_t> pixels;

    bool loaded() const { return height > 0 && !pixels.empty(); }
    int side() const { return height; }
    int count() const { return height > 0 ? width / height : 0; }
    // Pixel (x, y) of picture n, y counted from the top; 0 outside.
    uint8_t at(int n, int x, int y) const;
};

// Reads an 8-bit bitmap file's bytes into `strip` and writes its colours into `palette`:
// pixels of the transparent colour (a COLORREF, low byte red) become index 0, every other
// colour takes the next entry from 32 on in the order the stored rows first use it
// (bottom row first). A bitmap that is not 8-bit or uses more than 64 other colours is
// refused with the reason; `strip` and `palette` are then left as they were. The caller
// derives the layer entries again (DeriveLayerEntries with strip.colours).
bool ReadExpressionStrip(std::span<const uint8_t> bmp, uint32_t transparent, ExpressionStrip& strip,
                         KeyTrackPalette& palette, std::string* why = nullptr);

}  // namespace voxbench
