// Feeds arbitrary bytes to the region-cache reader; an accepted cache becomes a region and
// is written back to the same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "panel/region/RgnFile.h"
#include "platform/win/Gdi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    panel::RgnFile file;
    if (!panel::ParseRgnFile({data, size}, file)) return 0;
    const auto again = panel::EncodeRgnFile(file);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) __builtin_trap();
    platform::win::HRGN rgn =
        platform::win::ExtCreateRegion(nullptr, platform::win::DWORD(file.regionData.size()), file.regionData.data());
    if (!rgn) __builtin_trap();
    platform::win::RECT box{};
    platform::win::GetRgnBox(rgn, &box);
    platform::win::DeleteObject(rgn);
    return 0;
}
