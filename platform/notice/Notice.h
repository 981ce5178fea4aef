#pragma once
// A message for a program that has no window of its own: a small window on the X display
// that stays until it is clicked, a key is pressed or it is closed.
#include <string>

namespace platform::notice {

// Shows `text` under `title` when $DISPLAY names a display that can be opened; does
// nothing otherwise (the caller writes its message to stderr as well). True when shown.
bool ShowNoticeWindow(const std::string& title, const std::string& text);

}  // namespace platform::notice
