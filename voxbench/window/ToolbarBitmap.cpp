#include "voxbench/window/ToolbarBitmap.h"

namespace voxbench::window {

platform::win::HBITMAP LoadToolbarBitmap() { return nullptr; }

}  // namespace voxbench::window
