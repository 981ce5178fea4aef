#pragma once
// The program's own cursors, drawn with integer geometry (byte-identical on every run):
// the animated busy cursor "waiting.ani" (an hourglass whose sand runs down) and the
// messenger's hand, move, rotate and zoom cursors, each 32 x 32, white with a black rim.
#include <cstdint>
#include <vector>

namespace cursor_pictures {

struct CursorPicture {
    const char* file;  // "waiting.ani", "cursor5997.cur", ...
    std::vector<uint8_t> (*encode)();
};

// Every picture, in file-name order.
const std::vector<CursorPicture>& AllCursorPictures();

inline constexpr int kCursorSide = 32;
inline constexpr int kBusyFrames = 8;
inline constexpr uint32_t kBusyJiffies = 8;  // each frame for 8/60 s

}  // namespace cursor_pictures
