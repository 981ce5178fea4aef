#pragma once
// A window as it shows on the screen (composed with whatever covers it), as a PNG file.
#include <string>

#include "platform/win/WinTypes.h"
#include "voxbench/VoxBenchApi.h"

namespace voxbench::window {

// False, and why in `error`, when the window does not exist or the file cannot be written.
VOXBENCH_API bool CaptureWindow(platform::win::HWND window, const std::string& path, std::string* error);

}  // namespace voxbench::window
