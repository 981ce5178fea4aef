#pragma once
// Messages the custom views send to their parent (the editor window).
#include "platform/win/WinMessages.h"

namespace voxbench::views {

// wParam: the wave-form record; the wave form is about to redraw its data.
inline constexpr platform::win::UINT kMsgWaveRedrawing = platform::win::WM_USER + 1;
// wParam: kSelectionSet or kSelectionChanging.
inline constexpr platform::win::UINT kMsgSelection = platform::win::WM_USER + 3;
inline constexpr platform::win::WPARAM kSelectionSet = 1;
inline constexpr platform::win::WPARAM kSelectionChanging = 2;
// wParam: a scroll command; lParam: the scroll bar's record, or 0 from the other views.
inline constexpr platform::win::UINT kMsgScroll = platform::win::WM_USER + 4;

enum ScrollCommandCode : int {
    kScrollPageLeft = 1,
    kScrollLeftEdge = 2,
    kScrollThumbMoved = 3,
    kScrollRightEdge = 4,
    kScrollPageRight = 5,
    kScrollLeft = 6,   // auto-scroll while dragging left of a view; ScrollCommand: home
    kScrollRight = 7,  // auto-scroll while dragging right of a view; ScrollCommand: end
};

}  // namespace voxbench::views
