/*
 * Looks up the album's texts, menus, bitmaps and icons first in an optional resource bundle found
 * beside the running program. It falls back to the album's own copies: a menu and a dialog
 * registered from a text description, the default album strings, and the compiled-in picture
 * bytes. Each object loads its bundle in the constructor and frees it in the destructor, while the
 * built-in set is registered once per process.
 */
#include "album/window/ResourceDll.h"

#include <unistd.h>

#include <climits>
#include <span>

#include "album/window/AlbumPictures.h"
#include "platform/io/UserFolders.h"
#include "platform/win/Bmp.h"
#include "platform/win/Controls.h"
#include "platform/win/Resources.h"

namespace album {

namespace {

using namespace platform::win;

// The album's own menu; its texts are those of the album's strings.
const char* const kOwnResources = R"([Menu 13024]
popup=Album
item=53998,,Move Up
item=53999,,Move Down
item=53996,,New Category
separator=
item=54000,,Rename
item=53997,,Cut
item=53995,,Copy
item=53990,,Paste
item=53989,,Delete
separator=
item=53991,,Change Display Mode
separator=
item=53992,,Launch Dovazoz Editor
item=53993,,Launch Expression Editor
item=53994,,Launch Web Editor
end=
[Dialog 13000]
caption=About Album Control
rect=0,0,180,64
style=WS_POPUP|WS_CAPTION|WS_SYSMENU|DS_MODALFRAME
control=STATIC,-1,10,10,160,10,,,Album Control, version 1.0
control=STATIC,-1,10,22,160,10,,,Albums of models, scripts, cards and frames
control=BUTTON,1,65,42,50,14,WS_TABSTOP|BS_DEFPUSHBUTTON,,OK
)";

// Packs a numeric id into a pointer value, the way resource lookups accept an integer in place of
// a name; the id is cut to 16 bits, so 70000 would become 4464.
const char* IdName(int id) { return reinterpret_cast<const char*>(uintptr_t(uint16_t(id))); }

}  // namespace

std::string ProgramFolder() {
    char buf[PATH_MAX];
    // readlink does not null-terminate and may fill the buffer, so one byte is held back and the
    // returned length is used; failure or an empty result gives an empty folder.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string path(buf, size_t(n));
    const size_t slash = path.find_last_of('/');
    // A path with no slash gives an empty string, which the constructor takes to mean no bundle.
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

HINSTANCE CResourceDll::Own() {
    // As a function-local static, the built-in resources are registered on first use and then
    // shared by every instance.
    static const HINSTANCE own = RegisterBuiltinResources(kOwnResources);
    return own;
}

CResourceDll::CResourceDll() : CResourceDll(ProgramFolder()) {}

CResourceDll::CResourceDll(const std::string& programFolder) {
    if (programFolder.empty()) return;
    // If the folder has no "qvzoresource", library_ stays null and every lookup uses the built-in
    // set.
    const std::string folder = platform::io::FindInFolder(programFolder, "qvzoresource");
    if (!folder.empty()) library_ = LoadResourceLibrary(folder);
}

CResourceDll::~CResourceDll() {
    if (library_) FreeResourceLibrary(library_);
}

std::string CResourceDll::Load(int id) const {
    if (library_) {
        auto bundle = ResourceBundleOf(library_);
        const std::string* text = bundle ? bundle->String(uint32_t(id)) : nullptr;
        // The bundle text is returned only when it exists and the StringFallback rule does not
        // reject it; otherwise control falls through to DefaultAlbumText.
        if (!platform::res::UsesOwnString(text, platform::res::StringFallback::MissingOrStarStart)) return *text;
    }
    return DefaultAlbumText(id);
}

HMENU CResourceDll::LoadMenu(int id) const {
    if (library_)
        if (HMENU menu = platform::win::LoadMenu(library_, IdName(id))) return menu;
    // The built-in set is also tried when a bundle is loaded, so a bundle without this menu still
    // yields the album's own.
    return platform::win::LoadMenu(Own(), IdName(id));
}

HBITMAP CResourceDll::LoadBitmap(int id) const {
    if (library_)
        if (HBITMAP bmp = platform::win::LoadBitmap(library_, IdName(id))) return bmp;
    const std::span<const uint8_t> bytes = BuiltinBitmapBytes(id);
    BmpImage image;
    // Missing bytes, or a file that ReadBmp rejects, give null rather than an empty bitmap.
    if (bytes.empty() || !ReadBmp(bytes, image)) return nullptr;
    return BitmapFromSurface(std::move(image.pixels));
}

HICON CResourceDll::LoadIcon(int id) const {
    if (library_)
        if (HICON icon = platform::win::LoadIcon(library_, IdName(id))) return icon;
    const std::span<const uint8_t> bytes = BuiltinIconBytes(id);
    if (bytes.empty()) return nullptr;
    return CreateIconFromFileBytes(bytes, "album icon " + std::to_string(id));
}

}  // namespace album
