/*
 * Keeps a process-wide count of live controls in g_live and sweeps the work folders whenever that
 * count crosses zero. The step from 0 to 1 in ControlCreated and the step from 1 to 0 in
 * ControlDestroyed each call DeleteTempWorkFolders. That call removes the prefixed folders of this
 * process's temporary folder, then sweeps the temporary folders of processes that are gone.
 */
#include "exportcontrol/control/WorkFolders.h"

#include <dirent.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "exportcontrol/stages/DeleteFolderTree.h"
#include "platform/io/TempDir.h"

namespace exportcontrol {

namespace {
std::atomic<int> g_live{0};
}

void DeleteTempWorkFolders() {
    std::string own = platform::io::ProcessTempPath();
    if (!own.empty()) {
        if (DIR* dir = ::opendir(own.c_str())) {
            std::vector<std::string> found;
            // Entries are matched on the prefix alone, so "QVMEDIA1f" is taken and "kept" is not.
            while (dirent* e = ::readdir(dir))
                if (std::strncmp(e->d_name, kWorkFolderPrefix, std::strlen(kWorkFolderPrefix)) == 0)
                    found.push_back(own + "/" + e->d_name);
            ::closedir(dir);
            // Paths are gathered first and deleted only after closedir, so no removal changes the
            // folder while readdir is still walking it.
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
