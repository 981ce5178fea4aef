#pragma once
// The user data of every child window of a content: owner, child index and a tag that
// tells the window procedures the block is theirs.
#include <cstdint>

#include "platform/win/WinTypes.h"

namespace panel {

class CContent;

inline constexpr uint16_t kCntWindowTag = 0xCD80;

struct CntWindowTag {
    CContent* owner;
    int16_t index;
    uint16_t tag;
};

// Gives the window a new tag block (freeing one it had).
void TagChildWindow(platform::win::HWND hwnd, CContent* owner, int index);
// The window's tag block, or null when it has none of ours.
CntWindowTag* ChildWindowTag(platform::win::HWND hwnd);
// Clears the window's user data and frees its tag block.
void UntagChildWindow(platform::win::HWND hwnd);

}  // namespace panel
