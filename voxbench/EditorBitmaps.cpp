/*
 * Gives the editor's bitmaps as file bytes, taking a file named by the resource bundle in use over
 * the copy built into the library.
 */
#include "voxbench/EditorBitmaps.h"

#include "platform/io/FileIO.h"
#include "platform/res/ResourceBundle.h"
#include "voxbench/EditorStrings.h"

namespace voxbench {

std::span<const uint8_t> ExpressionPicturesBitmap();
std::span<const uint8_t> ToolbarPictureBitmap();

namespace {
// Read limit for a bundle bitmap file, 16 MiB, passed to the file read.
constexpr uint64_t kMaxBitmapBytes = 16u << 20;
}

std::span<const uint8_t> BuiltinBitmap(int number) {
    switch (number) {
    case 104: return ExpressionPicturesBitmap();
    case 106: return ToolbarPictureBitmap();
    default: return {};
    }
}

std::vector<uint8_t> LoadEditorBitmap(int number, std::string* why) {
    const std::string folder = ResourceBundleFolder();
    if (!folder.empty() && number >= 0) {
        if (auto bundle = platform::res::ResourceBundle::Open(folder)) {
            if (auto path = bundle->FilePath(platform::res::FileKind::Bitmap, uint32_t(number))) {
                std::vector<uint8_t> bytes;
                if (platform::io::ReadFileBytes(*path, bytes, why, kMaxBitmapBytes)) return bytes;
                // A bundle file that is named but cannot be read gives empty bytes, not the
                // built-in copy, and `why` holds the read's reason.
                return {};
            }
        }
    }
    const auto builtin = BuiltinBitmap(number);
    // Reached with no bundle in use, a negative number, or a bundle that names no file for it.
    if (builtin.empty() && why) *why = "bitmap " + std::to_string(number) + ": not found";
    return {builtin.begin(), builtin.end()};
}

}  // namespace voxbench
