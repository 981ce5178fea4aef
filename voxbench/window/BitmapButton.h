#pragma once
// The toolbar's bitmap button (class "YKWaveButton"): four looks of one image from a
// picture strip, hover followed by a 100 ms timer on the window's own thread, mouse
// messages relayed to the editor's tooltip window, WM_COMMAND to the parent on a click
// that ends on the button.
#include "platform/win/WinTypes.h"

namespace voxbench::window {

inline constexpr const char* kButtonClass = "YKWaveButton";

enum ButtonLook { kLookDisabled = 0, kLookNormal = 1, kLookHover = 2, kLookPressed = 3 };

// The button's hover poll: timer id and period.
inline constexpr platform::win::UINT_PTR kHoverTimer = 1;
inline constexpr platform::win::UINT kHoverPeriodMs = 100;

platform::win::LRESULT BitmapButtonProc(platform::win::HWND h, platform::win::UINT msg,
                                                 platform::win::WPARAM w, platform::win::LPARAM l);

// The picture strip (not owned) holds each image as four looks side by side: look l of
// image i starts at x = (l + 4 i) x frame width.
void SetButtonImage(platform::win::HWND button, platform::win::HBITMAP picture, int imageIndex, int width,
                    int frameWidth);
// Only a change of state does anything: enabling shows the normal look, disabling look 0.
void EnableButton(platform::win::HWND button, bool enable);
// The look shown (kLookDisabled for a window that is no button).
int GetButtonLook(platform::win::HWND button);
bool IsButtonEnabled(platform::win::HWND button);
// Whether the hover poll runs.
bool IsButtonPolling(platform::win::HWND button);

}  // namespace voxbench::window
