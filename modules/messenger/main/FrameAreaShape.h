#pragma once
// The shape of the messenger page's frame area: the region of the picture "2_m.bmp" of the
// Content folder, black outside. The region comes from its cache beside the picture while
// that is fresh; otherwise it is built from the pixels and the cache rewritten (a cache that
// cannot be written costs nothing but the rebuild next time).
#include <string>

#include "platform/win/WinTypes.h"

namespace messenger {

inline constexpr const char* kFrameAreaPicture = "2_m.bmp";

// The region for the window `area`; null when the picture cannot be read or is all black.
platform::win::HRGN FrameAreaRegion(const std::string& contentFolder, platform::win::HWND area);

}  // namespace messenger
