// The entry of libQvGioTrash.so: the freedesktop.org trash through GIO.
#include "album/data/GioTrashLibrary.h"

#include <gio/gio.h>
#include <unistd.h>

namespace album {
namespace {

bool Available(std::string* why) {
    // The home trash lives under the user's data folder, which GIO makes (with its parents)
    // on first use: the nearest folder of that path that exists must be writable.
    const char* data = g_get_user_data_dir();
    std::string path = data ? data : "";
    while (!path.empty() && ::access(path.c_str(), F_OK) != 0) {
        const size_t cut = path.find_last_of('/');
        path = cut == std::string::npos || cut == 0 ? std::string(cut == 0 ? "/" : "") : path.substr(0, cut);
    }
    if (path.empty() || !g_file_test(path.c_str(), G_FILE_TEST_IS_DIR) || ::access(path.c_str(), W_OK) != 0) {
        if (why) *why = std::string("no trash: the user's data folder ") + (data ? data : "") + " cannot be made";
        return false;
    }
    return true;
}

bool MoveToTrash(const std::string& path, std::string* error) {
    GFile* file = g_file_new_for_path(path.c_str());
    GError* failure = nullptr;
    const bool ok = g_file_trash(file, nullptr, &failure);
    if (!ok) {
        if (error) *error = path + ": cannot move to the trash: " + (failure ? failure->message : "unknown reason");
        if (failure) g_error_free(failure);
    }
    g_object_unref(file);
    return ok;
}

const GioTrashTable kTable = [] {
    GioTrashTable t;
    t.available = Available;
    t.moveToTrash = MoveToTrash;
    return t;
}();

}  // namespace
}  // namespace album

extern "C" __attribute__((visibility("default"))) const album::GioTrashTable* QvGioTrashTable() { return &album::kTable; }
