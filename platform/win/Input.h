#pragma once
// Input as the presenters (and tests) deliver it: screen coordinates and virtual keys.
// Call on the thread that runs the windows; the events become queued messages for the
// window under the cursor (or the capture window) and for the focus window.
#include <string>
#include <vector>

#include "platform/win/WinTypes.h"

namespace platform::win::input {

enum class Button { Left, Right, Middle };

void MouseMove(int x, int y);
void ButtonDown(Button b, int x, int y);
void ButtonUp(Button b, int x, int y);
// Press and release at one point.
void Click(Button b, int x, int y);
// `ch` is the character the key makes (0: derived from the key for letters, digits, space,
// Enter, Tab, Backspace and Escape).
void KeyDown(UINT vk, char ch = 0);
// A key that makes the character `codepoint` (any Unicode character): TranslateMessage
// turns it into WM_CHAR messages carrying its UTF-8 bytes, lead byte first.
void KeyDownChar(UINT vk, char32_t codepoint);
void KeyUp(UINT vk);
void KeyPress(UINT vk, char ch = 0);
// Files dropped at a screen point: the window under it, or its nearest ancestor that
// accepts files, gets WM_DROPFILES (Drop.h). FALSE, and nothing posted, when no window
// there accepts files or the list is empty.
BOOL DropFiles(int x, int y, const std::vector<std::string>& files);

}  // namespace platform::win::input
