// Feeds arbitrary bytes to the icon, cursor and animated cursor reader and checks what it
// accepts: frames in bounds, hot spots inside their image, steps naming real frames.
#include <cstddef>
#include <cstdint>

#include "platform/win/CursorFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::win::CursorFileImage img;
    if (!platform::win::ReadCursorFile({data, size}, img)) {
        if (!img.frames.empty()) __builtin_trap();
        return 0;
    }
    if (img.frames.empty() || img.sequence.empty() || img.sequence.size() != img.jiffies.size()) __builtin_trap();
    for (uint32_t s : img.sequence)
        if (s >= img.frames.size()) __builtin_trap();
    for (const auto& f : img.frames) {
        const auto& s = *f.image;
        if (s.width() <= 0 || s.height() <= 0 || s.width() > platform::win::kMaxIconSide || s.height() > platform::win::kMaxIconSide)
            __builtin_trap();
        if (f.hotSpot.x < 0 || f.hotSpot.y < 0 || f.hotSpot.x >= s.width() || f.hotSpot.y >= s.height()) __builtin_trap();
        for (uint32_t p : s.pixels())
            if (((p >> 16) & 0xFF) > (p >> 24) || ((p >> 8) & 0xFF) > (p >> 24) || (p & 0xFF) > (p >> 24)) __builtin_trap();
    }
    return 0;
}
