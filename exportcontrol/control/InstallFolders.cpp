/*
 * Finds the install, data and documents folders from the registry and the file system, and makes a
 * missing folder on request.
 */
#include "exportcontrol/control/InstallFolders.h"

#include <sys/stat.h>

#include "platform/io/UserFolders.h"
#include "platform/win/registry/FileAssociation.h"

namespace exportcontrol {

using namespace platform::win;

namespace {

bool IsFolder(const std::string& path) {
    struct stat st{};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool ResolveInstallFolder(std::string* out) { return OpenCommandFolder(".tps", out); }

std::string InstallFolderPath() {
    std::string folder;
    // Drops the trailing '/' that the resolved folder ends with.
    if (ResolveInstallFolder(&folder)) folder.pop_back();
    else folder = platform::io::InstallFolder();
    return folder;
}

std::string MakeInstallPath(const std::string& name) {
    const std::string folder = InstallFolderPath();
    std::string found = platform::io::FindInFolder(folder, name);
    // When no entry matches, the path is built from the folder and the name as given.
    return found.empty() ? folder + "/" + name : found;
}

void GetDataFolder(std::string* path) {
    std::string value;
    if (!ReadRegistryString(HKEY_LOCAL_MACHINE, "Software\\DORNVAL\\Parlamo", "Parlamo Data Directory", &value)) return;
    while (value.size() > 1 && (value.back() == '/' || value.back() == '\\')) value.pop_back();
    *path = value;
}

bool FolderExists(const std::string& path, bool create) {
    if (IsFolder(path)) return true;
    struct stat st{};
    // lstat keeps an existing file or link at the path from being replaced; mkdir makes a single
    // level, and the answer stays false even after the folder is made.
    if (create && !path.empty() && ::lstat(path.c_str(), &st) != 0) ::mkdir(path.c_str(), 0777);
    return false;
}

void GetDocumentsFolder(std::string* path) {
    // An existing folder is kept; anything else, including an empty path, becomes the documents
    // folder.
    if (IsFolder(*path)) return;
    *path = platform::io::DocumentsFolder();
}

}  // namespace exportcontrol
