#pragma once
// The clipboard's text (UTF-8): the desktop's clipboard where the presenter has one (X11's
// CLIPBOARD selection), else a copy kept within the process.
#include <optional>
#include <string>

namespace platform::win {

void SetClipboardText(const std::string& utf8);
// nullopt when the clipboard holds no text.
std::optional<std::string> GetClipboardText();

}  // namespace platform::win
