/*
 * Reads the toolbar picture's bytes from the editor's bitmap resources, decodes them as BMP and
 * makes a bitmap from the pixels. On any failure it prints the bitmap number and the reason, then
 * returns null.
 */
#include "voxbench/window/ToolbarBitmap.h"

#include <string>

#include "platform/diag/Diagnostics.h"
#include "platform/win/Bmp.h"
#include "platform/win/Gdi.h"
#include "voxbench/EditorBitmaps.h"

namespace voxbench::window {

platform::win::HBITMAP LoadToolbarBitmap() {
    std::string why;
    const std::vector<uint8_t> bytes = LoadEditorBitmap(kToolbarBitmapId, &why);
    platform::win::BmpImage image;
    if (bytes.empty() || !platform::win::ReadBmp(bytes, image, &why) || !image.pixels) {
        platform::diag::Printf("voxbench: toolbar bitmap %d: %s\n", kToolbarBitmapId, why.c_str());
        return nullptr;
    }
    return platform::win::BitmapFromSurface(std::move(image.pixels));
}

}  // namespace voxbench::window
