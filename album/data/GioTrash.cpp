// Finds and loads libQvGioTrash.so, and forwards the trash calls to it.
#include "album/data/GioTrash.h"

#include <algorithm>
#include <cerrno>

#include "album/data/GioTrashLibrary.h"
#include "album/data/PlaceStaging.h"
#include "album/data/RenameNoReplace.h"
#include "platform/io/OwnLibrary.h"

namespace album {
namespace {

using Loaded = platform::io::OwnLibraryTable<GioTrashTable>;

#ifndef QV_GIO_TRASH_BUILD_PATH
#define QV_GIO_TRASH_BUILD_PATH nullptr
#endif

const Loaded& Load() {
    return platform::io::OwnLibraryTableOnce<GioTrashTable>(
        kGioTrashLibrary, "QvGioTrashTable", reinterpret_cast<const void*>(&Load),
        QV_GIO_TRASH_BUILD_PATH, "trash library", "the desktop trash is not available");
}

// A file in the trash keeps its name, and its record there is that name with ".trashinfo"
// after it, written by way of a temporary file of that name with ".XXXXXX" after it; the trash
// may put a number into the name when it is taken. Longer names are shortened first, in the
// file's own folder, to a free name of at most this many bytes.
constexpr size_t kLongestTrashedName = 255 - 10 - 7 - 8;

// `name` cut to fit with " ~N" before its extension (a short one is kept), at a whole character.
std::string ShortName(const std::string& name, int n) {
    const size_t dot = name.rfind('.');
    const std::string ext = dot != std::string::npos && dot > 0 && name.size() - dot <= 16 ? name.substr(dot) : "";
    const std::string mark = " ~" + std::to_string(n);
    size_t keep = std::min(name.size() - ext.size(), kLongestTrashedName - ext.size() - mark.size());
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    return name.substr(0, keep) + mark + ext;
}

}  // namespace

bool GioTrash::Available(std::string* why) const {
    const Loaded& loaded = Load();
    if (loaded.table) return loaded.table->available(why);
    if (why) *why = loaded.error;
    return false;
}

bool GioTrash::MoveToTrash(const std::string& path, std::string* error, const std::string& restoreTo) {
    const Loaded& loaded = Load();
    if (!loaded.table) {
        if (error) *error = path + ": cannot move to the trash: " + loaded.error;
        return false;
    }
    const std::string name = NameOfPath(path);
    if (name.size() <= kLongestTrashedName) {
        if (restoreTo.empty() || restoreTo == path) return loaded.table->moveToTrash(path, error);
        return loaded.table->moveToTrashAs(path, restoreTo, error);
    }
    // Renamed beside itself to a name that fits, trashed under it (restored under its own
    // name), or back to its own name.
    const std::string folder = FolderOfPath(path);
    for (int n = 1; n < 10000; ++n) {
        const std::string shorter = folder + "/" + ShortName(name, n);
        const int err = RenameNoReplace(path, shorter);
        if (err == EEXIST || err == ENOTEMPTY) continue;
        if (err != 0) break;
        std::string why;
        if (loaded.table->moveToTrashAs(shorter, restoreTo.empty() ? path : restoreTo, &why)) return true;
        RenameNoReplace(shorter, path);
        if (error) *error = path + ": cannot move to the trash: " + why;
        return false;
    }
    return loaded.table->moveToTrash(path, error);
}

}  // namespace album
