/*
 * Removes every non-directory entry of the folder (links included, never followed) through a
 * descriptor opened with O_NOFOLLOW, then removes the folder; the result is whether rmdir
 * succeeded.
 */
#include "exportcontrol/stages/DeleteFolderTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace exportcontrol {

bool DeleteFolderTree(const std::string& folder) {
    if (folder.empty()) return false;
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return false;
    }
    // Names are collected first and unlinked only after readdir ends, so the directory is not
    // changed while it is being listed.
    std::vector<std::string> files;
    while (dirent* e = readdir(dir)) {
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
        struct stat st {};
        if (fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISDIR(st.st_mode)) files.emplace_back(e->d_name);
    }
    for (const std::string& name : files) unlinkat(fd, name.c_str(), 0);
    closedir(dir);
    return rmdir(folder.c_str()) == 0;
}

}  // namespace exportcontrol
