#pragma once
// The size limits of sizable top-level windows: WM_GETMINMAXINFO, which SetWindowPos asks
// before it sizes one, and what the window manager is told of them.
#include "platform/win/WinTypes.h"

namespace platform::win {

// A sizable top-level window may raise ptMinTrackSize (the smallest size the user or
// SetWindowPos can give it) or lower ptMaxTrackSize.
struct MINMAXINFO {
    POINT ptReserved{}, ptMaxSize{}, ptMaxPosition{}, ptMinTrackSize{}, ptMaxTrackSize{};
};

// What the window answers to WM_GETMINMAXINFO (asked only of a window with WS_THICKFRAME).
MINMAXINFO TrackLimits(HWND hwnd);
// The smallest size the window said it takes when it was last sized (asks nothing; 0 x 0
// before that or for a window without limits).
SIZE MinTrackSize(HWND hwnd);

}  // namespace platform::win
