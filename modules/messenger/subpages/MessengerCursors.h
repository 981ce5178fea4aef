#pragma once
// The messenger's cursors by resource id, and its own pictures of them (drawn by
// tools/cursor-pictures, built in) for when the resource library lacks one.
#include <cstdint>
#include <span>

namespace messenger::subpages {

inline constexpr unsigned kMoveCursor = 5992, kRotateCursor = 5993, kZoomCursor = 5994, kHandCursor = 5997;

// The bytes of the built-in .cur file of an id; empty for an id the module does not have.
std::span<const uint8_t> OwnCursorPicture(unsigned id);

// The cursor an edit mode shows while the head is held: 1 rotate, 2 move, 3 zoom; 0 for
// home (and any other mode), which keeps the cursor.
unsigned EditModeCursor(int mode);

}  // namespace messenger::subpages
