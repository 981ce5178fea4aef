// Finds and loads libQvGioTrash.so, and forwards the trash calls to it.
#include "album/data/GioTrash.h"

#include "album/data/GioTrashLibrary.h"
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

}  // namespace

bool GioTrash::Available(std::string* why) const {
    const Loaded& loaded = Load();
    if (loaded.table) return loaded.table->available(why);
    if (why) *why = loaded.error;
    return false;
}

bool GioTrash::MoveToTrash(const std::string& path, std::string* error) {
    const Loaded& loaded = Load();
    if (loaded.table) return loaded.table->moveToTrash(path, error);
    if (error) *error = path + ": cannot move to the trash: " + loaded.error;
    return false;
}

}  // namespace album
