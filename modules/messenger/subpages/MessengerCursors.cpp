/*
 * Maps the messenger's cursor ids to their built-in .cur bytes and each edit mode to its cursor
 * id; unknown ids or modes give empty bytes or 0.
 */
#include "modules/messenger/subpages/MessengerCursors.h"

namespace messenger::subpages {

namespace pictures {
std::span<const uint8_t> Cursor5992();
std::span<const uint8_t> Cursor5993();
std::span<const uint8_t> Cursor5994();
std::span<const uint8_t> Cursor5997();
}  // namespace pictures

std::span<const uint8_t> OwnCursorPicture(unsigned id) {
    switch (id) {
    case kMoveCursor: return pictures::Cursor5992();
    case kRotateCursor: return pictures::Cursor5993();
    case kZoomCursor: return pictures::Cursor5994();
    case kHandCursor: return pictures::Cursor5997();
    // An empty span means the id has no built-in picture.
    default: return {};
    }
}

unsigned EditModeCursor(int mode) {
    switch (mode) {
    case 1: return kRotateCursor;
    case 2: return kMoveCursor;
    case 3: return kZoomCursor;
    default: return 0;
    }
}

}  // namespace messenger::subpages
