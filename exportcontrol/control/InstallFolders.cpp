#include "exportcontrol/control/InstallFolders.h"

#include <sys/stat.h>

#include <vector>

#include "platform/io/UserFolders.h"
#include "platform/win/registry/Registry.h"

namespace exportcontrol {

using namespace platform::win;

namespace {

bool ReadString(HKEY root, const std::string& path, const char* name, std::string* out) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD type = 0, size = 0;
    bool ok = RegQueryValueEx(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ;
    std::vector<BYTE> data(size + 1, 0);
    ok = ok && RegQueryValueEx(key, name, nullptr, &type, data.data(), &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    if (ok) *out = reinterpret_cast<const char*>(data.data());
    return ok;
}

bool IsFolder(const std::string& path) {
    struct stat st{};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool ResolveInstallFolder(std::string* out) {
    std::string progId, command;
    if (!ReadString(HKEY_CLASSES_ROOT, ".tps", "", &progId) || progId.empty()) return false;
    if (!ReadString(HKEY_CLASSES_ROOT, progId + "\\shell\\Open\\Command", "", &command)) return false;
    // The command split as one path: everything up to its last separator is the folder.
    size_t cut = command.find_last_of("/\\");
    if (cut == std::string::npos) return false;
    std::string folder = command.substr(0, cut);
    for (char& c : folder)
        if (c == '\\') c = '/';
    if (folder.empty() || !IsFolder(folder)) return false;
    *out = folder + "/";
    return true;
}

std::string InstallFolderPath() {
    std::string folder;
    if (ResolveInstallFolder(&folder)) folder.pop_back();
    else folder = platform::io::InstallFolder();
    return folder;
}

std::string MakeInstallPath(const std::string& name) {
    const std::string folder = InstallFolderPath();
    std::string found = platform::io::FindInFolder(folder, name);
    return found.empty() ? folder + "/" + name : found;
}

void GetDataFolder(std::string* path) {
    std::string value;
    if (!ReadString(HKEY_LOCAL_MACHINE, "Software\\DORNVAL\\Parlamo", "Parlamo Data Directory", &value)) return;
    while (value.size() > 1 && (value.back() == '/' || value.back() == '\\')) value.pop_back();
    *path = value;
}

bool FolderExists(const std::string& path, bool create) {
    if (IsFolder(path)) return true;
    struct stat st{};
    if (create && !path.empty() && ::lstat(path.c_str(), &st) != 0) ::mkdir(path.c_str(), 0777);
    return false;
}

void GetDocumentsFolder(std::string* path) {
    if (IsFolder(*path)) return;
    *path = platform::io::DocumentsFolder();
}

}  // namespace exportcontrol
