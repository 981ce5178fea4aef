/*
 * Loads a content's pictures from a folder. Each loader builds the stored path with
 * MakeBitmapPath, resolves it with ResolveDataPath, and hands the file to the bitmap reader or to
 * the image library. LoadContentImage also checks the extension and can report in `why` which of
 * these steps failed.
 */
#include "panel/draw/PictureFiles.h"

#include <algorithm>
#include <cctype>

#include "panel/content/BitmapPath.h"
#include "platform/win/Bmp.h"
#include "platform/win/Cursor.h"
#include "platform/win/ImageFile.h"

namespace panel {

using namespace platform::win;

namespace {

std::string FilePath(const std::string& folder, const std::string& name, std::string* why) {
    const std::string stored = MakeBitmapPath(folder, name);
    // An empty stored path from MakeBitmapPath is reported as a path over the length limit.
    if (stored.empty()) {
        if (why) *why = "picture path longer than 260 characters: " + folder + "\\" + name;
        return {};
    }
    std::string found = ResolveDataPath(stored);
    if (found.empty() && why) *why = "picture not found: " + stored;
    return found;
}

}  // namespace

HBITMAP LoadBitmapFile(const std::string& folder, const std::string& name) {
    const std::string path = FilePath(folder, name, nullptr);
    return path.empty() ? nullptr : LoadBitmapFromFile(path);
}

HBITMAP LoadImageFile(const std::string& folder, const std::string& name) {
    const std::string path = FilePath(folder, name, nullptr);
    if (path.empty()) return nullptr;
    HBITMAP bitmap = LoadImageAsBitmap(path);
    // Whatever cursor was up while reading (the wait cursor) goes; the next mouse move sets
    // the window's own.
    SetCursor(nullptr);
    return bitmap;
}

HBITMAP LoadContentImage(const std::string& folder, const std::string& name, const std::string& ext,
                         std::string* why) {
    std::string upper = ext;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    // The comparison is made on an upper-cased copy, so "jpg", ".Jpg" and "JPG" all match.
    const bool jpg = upper == ".JPG" || upper == "JPG";
    const bool bmp = upper == ".BMP" || upper == "BMP";
    // An empty extension passes this check and is read through the image library, as for JPG.
    if (!ext.empty() && !jpg && !bmp) {
        if (why) *why = "unsupported image extension \"" + ext + "\"";
        return nullptr;
    }
    const std::string path = FilePath(folder, JoinImageExtension(name, ext), why);
    if (path.empty()) return nullptr;
    std::string error;
    // Only BMP goes through the bitmap reader. The reader's error text is put after the resolved
    // path in `why`.
    HBITMAP bitmap = bmp ? LoadBitmapFromFile(path, &error) : LoadImageAsBitmap(path, &error);
    if (!bitmap && why) *why = path + ": " + error;
    return bitmap;
}

}  // namespace panel
