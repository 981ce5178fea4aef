#pragma once
// The dialog in which the user types the text the face is to speak (with the markup of
// text scripts, such as "<:)>" for an expression).
#include <string>

#include "platform/win/WinTypes.h"

namespace qvvoice {

inline constexpr int kTypedTextEdit = 401;
inline constexpr const char* kTextDialogTitle = "Type the text to speak";

// True with the text on OK when some text was typed.
bool RunTextDialog(platform::win::HWND owner, std::string* text);

}  // namespace qvvoice
