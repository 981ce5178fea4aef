// The entry of libQvGioTrash.so: the freedesktop.org trash through GIO.
#include "album/data/GioTrashLibrary.h"

#include <dirent.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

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

std::string AbsolutePath(const std::string& path) {
    GFile* file = g_file_new_for_path(path.c_str());
    char* absolute = g_file_get_path(file);
    std::string out = absolute ? absolute : path;
    g_free(absolute);
    g_object_unref(file);
    return out;
}

std::string Unescaped(const char* value) {
    char* plain = value ? g_uri_unescape_string(value, nullptr) : nullptr;
    std::string out = plain ? plain : "";
    g_free(plain);
    return out;
}

std::string Escaped(const std::string& path) {
    char* escaped = g_uri_escape_string(path.c_str(), "/", FALSE);
    std::string out = escaped;
    g_free(escaped);
    return out;
}

// The trash folders whose records may name `path`, as the desktop's trash lays them out:
// the home trash, and the two trash folders at the top of its mount.
std::vector<std::string> InfoFolders(const std::string& path) {
    std::vector<std::string> folders{std::string(g_get_user_data_dir()) + "/Trash/info"};
    std::string top = path.substr(0, path.find_last_of('/'));
    struct stat st {};
    if (::stat(top.empty() ? "/" : top.c_str(), &st) == 0) {
        for (;;) {
            const size_t cut = top.find_last_of('/');
            if (cut == std::string::npos) break;
            const std::string up = cut == 0 ? "/" : top.substr(0, cut);
            struct stat ust {};
            if (up == top || ::stat(up.c_str(), &ust) != 0 || ust.st_dev != st.st_dev) break;
            top = up;
        }
        const std::string uid = std::to_string(::getuid()), base = top == "/" ? "" : top;
        folders.push_back(base + "/.Trash/" + uid + "/info");
        folders.push_back(base + "/.Trash-" + uid + "/info");
    }
    return folders;
}

// Replaces `path` in `folder` by `size` bytes of `text` as a whole, or leaves it as it was: by
// way of a temporary file of a short name (the record's own name may leave no room for more).
void WriteWhole(const std::string& folder, const std::string& path, const char* text, size_t size) {
    std::string temp = folder + "/.restore-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return;
    bool written = true;
    for (size_t at = 0; written && at < size;) {
        const ssize_t n = ::write(fd, text + at, size - at);
        written = n > 0;
        at += written ? size_t(n) : 0;
    }
    written = written && ::fchmod(fd, 0600) == 0 && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || ::rename(temp.c_str(), path.c_str()) != 0) ::unlink(temp.c_str());
}

// The trash record of a file just trashed from `path` names `restoreTo` instead: Restore puts
// it there. Its record is the one whose Path is `path` (absolute, or relative to the top of
// a mount's trash); the trashed name begins with the name's part before its first dot.
bool RecordRestorePlace(const std::string& path, const std::string& restoreTo) {
    const std::string from = AbsolutePath(path), to = AbsolutePath(restoreTo);
    const std::string name = from.substr(from.find_last_of('/') + 1), stem = name.substr(0, name.find('.'));
    const std::string suffix = ".trashinfo";
    for (const std::string& folder : InfoFolders(from)) {
        DIR* dir = ::opendir(folder.c_str());
        if (!dir) continue;
        std::vector<std::string> candidates;
        while (dirent* e = ::readdir(dir)) {
            const std::string entry = e->d_name;
            if (entry.rfind(stem, 0) == 0 && entry.size() > suffix.size() &&
                entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) == 0)
                candidates.push_back(folder + "/" + entry);
        }
        ::closedir(dir);
        for (const std::string& info : candidates) {
            GKeyFile* record = g_key_file_new();
            bool found = false;
            if (g_key_file_load_from_file(record, info.c_str(), G_KEY_FILE_KEEP_COMMENTS, nullptr)) {
                gchar* value = g_key_file_get_string(record, "Trash Info", "Path", nullptr);
                const std::string named = Unescaped(value);
                g_free(value);
                std::string newValue;
                if (named == from) {
                    newValue = Escaped(to);
                } else if (!named.empty() && named[0] != '/' && from.size() > named.size() &&
                           from.compare(from.size() - named.size(), named.size(), named) == 0 &&
                           from[from.size() - named.size() - 1] == '/') {
                    // Relative to the top of the mount: so is the new place when it lies there.
                    const std::string top = from.substr(0, from.size() - named.size());
                    newValue = Escaped(to.rfind(top, 0) == 0 ? to.substr(top.size()) : to);
                }
                if (!newValue.empty()) {
                    g_key_file_set_string(record, "Trash Info", "Path", newValue.c_str());
                    gsize size = 0;
                    gchar* text = g_key_file_to_data(record, &size, nullptr);
                    if (text) WriteWhole(folder, info, text, size);
                    g_free(text);
                    found = true;
                }
            }
            g_key_file_free(record);
            if (found) return true;
        }
    }
    return false;
}

bool MoveToTrashAs(const std::string& path, const std::string& restoreTo, std::string* error) {
    if (!MoveToTrash(path, error)) return false;
    // The file is in the trash either way; only the place Restore takes it back to differs.
    RecordRestorePlace(path, restoreTo);
    return true;
}

const GioTrashTable kTable = [] {
    GioTrashTable t;
    t.available = Available;
    t.moveToTrash = MoveToTrash;
    t.moveToTrashAs = MoveToTrashAs;
    return t;
}();

}  // namespace
}  // namespace album

extern "C" __attribute__((visibility("default"))) const album::GioTrashTable* QvGioTrashTable() { return &album::kTable; }
