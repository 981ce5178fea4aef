/*
 * Moves a path into the trash folder under its last name, adding .2, .3 and so on when taken, and
 * records each moved path with the place it would be restored to.
 */
#include "album/data/FolderTrash.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "album/data/RenameNoReplace.h"

namespace album {

bool FolderTrash::Available(std::string* why) const {
    struct stat st {};
    if (folder_.empty() || ::stat(folder_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        ::access(folder_.c_str(), W_OK) != 0) {
        if (why) *why = folder_.empty() ? "no trash" : "trash folder " + folder_ + " cannot be written";
        return false;
    }
    return true;
}

bool FolderTrash::MoveToTrash(const std::string& path, std::string* error, const std::string& restoreTo) {
    if (!Available(error)) return false;
    std::string name = path;
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    name = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
    for (int n = 1; n < 10000; ++n) {
        // The first try keeps the plain name.
        const std::string target = folder_ + "/" + (n == 1 ? name : name + "." + std::to_string(n));
        const int err = RenameNoReplace(path, target);
        if (err == 0) {
            trashed_.push_back(path);
            restoreTo_.push_back(restoreTo.empty() ? path : restoreTo);
            return true;
        }
        // Only a taken name (EEXIST or ENOTEMPTY) moves on to the next number; any other error
        // ends the attempt.
        if (err != EEXIST && err != ENOTEMPTY) {
            if (error) *error = path + ": cannot move to the trash: " + std::strerror(err);
            return false;
        }
    }
    if (error) *error = path + ": no free name in the trash";
    return false;
}

}  // namespace album
