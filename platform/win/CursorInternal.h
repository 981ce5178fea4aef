#pragma once
// What the cursor code shares with the rest of the layer. Only the layer's sources include this.
#include <optional>
#include <string>

#include "platform/res/ResourceBundle.h"
#include "platform/win/Cursor.h"

namespace platform::win::detail {

HCURSOR SystemCursor(unsigned id);
// The default answer to WM_SETCURSOR.
LRESULT DefSetCursor(HWND hwnd, WPARAM w, LPARAM l);
// The path of a bundle file of the instance's resources (Resources.cpp).
std::optional<std::string> BundleFilePath(HINSTANCE instance, res::FileKind kind, unsigned id);

}  // namespace platform::win::detail
