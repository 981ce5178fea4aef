#include "exportcontrol/control/WorkFolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "platform/io/TempDir.h"

namespace exportcontrol {

namespace {
std::atomic<int> g_live{0};
}

void DeleteFolderTree(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    std::vector<std::string> files;
    while (dirent* e = ::readdir(dir)) {
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
        struct stat st{};
        if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode)) continue;
        files.emplace_back(e->d_name);
    }
    for (const std::string& name : files) ::unlinkat(fd, name.c_str(), 0);
    ::closedir(dir);
    ::rmdir(folder.c_str());
}

void DeleteTempWorkFolders() {
    std::string own = platform::io::ProcessTempPath();
    if (!own.empty()) {
        if (DIR* dir = ::opendir(own.c_str())) {
            std::vector<std::string> found;
            while (dirent* e = ::readdir(dir))
                if (std::strncmp(e->d_name, kWorkFolderPrefix, std::strlen(kWorkFolderPrefix)) == 0)
                    found.push_back(own + "/" + e->d_name);
            ::closedir(dir);
            for (const std::string& f : found) DeleteFolderTree(f);
        }
    }
    platform::io::SweepDeadTempDirs(platform::io::SystemTempPath(), platform::io::kProcessTempPrefix);
}

void ControlCreated() {
    if (++g_live == 1) DeleteTempWorkFolders();
}

void ControlDestroyed() {
    if (--g_live == 0) DeleteTempWorkFolders();
}

int LiveControls() { return g_live.load(); }

}  // namespace exportcontrol
