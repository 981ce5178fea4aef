#pragma once
// Icon, cursor and animated cursor files (.ico, .cur, .ani): our own reader. Every count,
// size and offset is checked before use; images are DIBs of 1, 4, 8, 24 or 32 bits with
// their AND mask (PNG entries are refused with a reason).
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/win/Surface.h"
#include "platform/win/WinTypes.h"

namespace platform::win {

struct CursorFrame {
    std::shared_ptr<Surface> image;  // premultiplied ARGB, transparent where the mask says so
    POINT hotSpot;                   // (0, 0) for icons
};

struct CursorFileImage {
    std::vector<CursorFrame> frames;
    // Animation steps (one for a still image): the frame shown and for how long, in
    // 1/60 s ("jiffies").
    std::vector<uint32_t> sequence;
    std::vector<uint32_t> jiffies;
    bool isCursor = false;  // a cursor (hot spots) rather than an icon
};

inline constexpr int kMaxIconSide = 256;
inline constexpr uint32_t kMaxAnimationFrames = 256;
inline constexpr uint32_t kMaxAnimationSteps = 4096;

// Reads a .ico, .cur or .ani file's bytes; for icon and cursor files the largest image is
// taken (more colours first among equals).
bool ReadCursorFile(std::span<const uint8_t> bytes, CursorFileImage& out, std::string* error = nullptr);
bool ReadCursorFilePath(const std::string& path, CursorFileImage& out, std::string* error = nullptr);
// A .ico file of one 32-bit image (with its AND mask: set where the pixel is fully
// transparent) from a premultiplied picture; empty when a side is 0 or over kMaxIconSide.
std::vector<uint8_t> EncodeIconFile(const Surface& image);
// A .cur file of one 32-bit image with its hot spot; empty when a side is 0 or over
// kMaxIconSide, or the hot spot lies outside the picture.
std::vector<uint8_t> EncodeCursorFile(const Surface& image, POINT hotSpot);
// A .ani file (RIFF "ACON": header, then the frames as cursor files in a "fram" list)
// showing the frames in order, each for `jiffies` 1/60 s; empty when a frame cannot be
// encoded, there are none or more than kMaxAnimationFrames, or jiffies is 0.
std::vector<uint8_t> EncodeAnimatedCursorFile(const std::vector<CursorFrame>& frames, uint32_t jiffies);

}  // namespace platform::win
