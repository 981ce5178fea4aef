#pragma once
// The text of a child and its style (made on demand, freed with the child).
#include <cstdint>

#include "platform/win/WinTypes.h"

namespace panel {

struct CntTextOffset {
    int32_t x = 0, y = 0;
};

struct CntTextStyle {
    platform::win::COLORREF normalColor = 0;
    platform::win::COLORREF clickColor = 0;    // while a '_' image child is shown
    platform::win::COLORREF rollColor = 0;     // while only hovered
    platform::win::COLORREF disableColor = 0;  // while the response window is disabled
    platform::win::RECT rect;                  // relative to the child's response window
    CntTextOffset normalOffset;                // read, not applied
    CntTextOffset clickOffset;
    CntTextOffset rollOffset;
    CntTextOffset disableOffset;               // read, not applied
    uint32_t align = 0;                        // DT_* flags
    int32_t fontNumber = 0;                    // 0..6 a content font; other values keep the current one
};

inline constexpr int kCntTextMax = 512;  // 511 characters and the NUL
// A control's field keeps its text this many pixels off its left edge, as its list's lines.
inline constexpr int kCntFieldInset = 4;

struct CntTextBlock {
    CntTextStyle style;
    char text[kCntTextMax] = {};
    // The font of a control's field, borrowed from the control: the text is drawn in it as
    // one line centred vertically. Null: the font number and the alignment decide.
    platform::win::HFONT font = nullptr;
};

}  // namespace panel
