#pragma once
// The expression pictures of the key track: one 8-bit strip of square pictures side by
// side (the side is the strip's height), picture n at columns n x side to n x side +
// side - 1. Pixels are palette indices of the key track, bottom row first; index 0 is
// transparent.
#include <cstdint>
#include <span>
#include <string>

#include "voxbench/views/ViewPicture.h"

namespace voxbench::views {

struct ExpressionStrip {
    static constexpr int kFirstEntry = 32;  // the pictures' colours start here
    static constexpr int kMaxColours = 64;

    ViewPicture pixels;
    int colours = 0;  // palette entries used from kFirstEntry on

    bool loaded() const { return !pixels.empty(); }
    int side() const { return pixels.height(); }
    int count() const { return side() > 0 ? pixels.width() / side() : 0; }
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
                         ViewPalette& palette, std::string* why = nullptr);

}  // namespace voxbench::views
