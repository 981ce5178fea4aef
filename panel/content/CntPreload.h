#pragma once
// A content file read without windows.
#include <cstdint>

#include "panel/content/CntBlockHeader.h"
#include "panel/content/CntChild.h"
#include "panel/content/CntFileHeader.h"
#include "platform/win/WinTypes.h"

namespace panel {

struct CCntPreload {
    CNTFILEHEADER header{};
    CNTBTNBLOCK block{};
    CNTCHILD* children = nullptr;  // count entries, zero-initialised but for the record
    int32_t count = 0;
    platform::win::HBITMAP background = nullptr;
    platform::win::HBITMAP face = nullptr;
    platform::win::HRGN region = nullptr;
};

}  // namespace panel
