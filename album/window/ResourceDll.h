#pragma once
// The album's resources: the resource bundle "qvzoresource" in the folder of the program
// that hosts the album first, the album's own compiled-in texts, menu and pictures when the
// bundle is missing or lacks one. A bundle text that is missing or begins with "*" gives
// way to the album's own.
#include <string>

#include "album/logic/AlbumStrings.h"
#include "platform/win/Cursor.h"
#include "platform/win/Gdi.h"
#include "platform/win/WinTypes.h"

namespace album {

class CResourceDll : public AlbumStrings {
public:
    // The bundle of the folder of the process's own executable.
    CResourceDll();
    // The bundle of `programFolder` (none when empty or absent).
    explicit CResourceDll(const std::string& programFolder);
    ~CResourceDll() override;
    CResourceDll(const CResourceDll&) = delete;
    CResourceDll& operator=(const CResourceDll&) = delete;

    std::string Load(int id) const override;
    // Each a new object the caller frees (DestroyMenu, DeleteObject, DestroyIcon); NULL when
    // neither the bundle nor the album has it.
    platform::win::HMENU LoadMenu(int id) const;
    platform::win::HBITMAP LoadBitmap(int id) const;
    platform::win::HICON LoadIcon(int id) const;

    bool hasLibrary() const { return library_ != nullptr; }
    platform::win::HINSTANCE library() const { return library_; }
    // The album's own resources (texts, menu 13024; pictures are looked up by id).
    static platform::win::HINSTANCE Own();

private:
    platform::win::HINSTANCE library_ = nullptr;
};

// The folder of the running program (empty when it cannot be told).
std::string ProgramFolder();

}  // namespace album
