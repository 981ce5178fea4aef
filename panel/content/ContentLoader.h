#pragma once
// Reading a content file and its two pictures, shared by Create and the preloads.
#include <string>

#include "panel/content/ContentFile.h"
#include "platform/win/WinTypes.h"

namespace panel {

struct LoadedContent {
    ContentFile file;
    platform::win::HBITMAP background = nullptr;
    platform::win::HBITMAP face = nullptr;
    platform::win::HRGN region = nullptr;
    std::string detail;  // what failed, for the caller's message

    // Deletes the GDI objects still held.
    void Free();
};

struct CCntPreload;

// A preload of the file's children alone (no bitmaps, no region): names trimmed, no windows.
CCntPreload* PreloadFromFile(const ContentFile& file);

// The content file's path: the content path, a backslash unless it ends with one, the name.
std::string ContentFilePath(const char* contentPath, const char* contentFile);

// Reads everything; throws CContentError (after freeing what it read). `regionWindow`
// only gives the region's origin. `flags` -2: no region.
void ReadContent(const char* contentPath, const char* contentFile, const char* imagePath, const char* imageExt,
                 platform::win::DWORD flags, platform::win::HWND regionWindow, LoadedContent& out);

}  // namespace panel
