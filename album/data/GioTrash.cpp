#include "album/data/GioTrash.h"

#include <gio/gio.h>

namespace album {

bool GioTrash::Available(std::string* why) const {
    // The home trash lives under the user's data folder; GIO makes it on first use.
    const char* data = g_get_user_data_dir();
    if (!data || !*data || !g_file_test(data, G_FILE_TEST_IS_DIR)) {
        if (why) *why = "no trash: the user's data folder is missing";
        return false;
    }
    return true;
}

bool GioTrash::MoveToTrash(const std::string& path, std::string* error) {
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

}  // namespace album
