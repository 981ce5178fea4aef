/*
 * Reads REG_SZ values from the registry API and follows a file extension to the folder of its
 * opening program: extension key, then its program identifier, then that identifier's
 * "shell\Open\Command" value, cut at the last path separator and checked on disk.
 */
#include "platform/win/registry/FileAssociation.h"

#include <sys/stat.h>

#include <vector>

namespace platform::win {

// Asks for the size first, then reads into a buffer one byte larger, zero-filled, so the result is
// NUL-terminated even when the stored bytes are not.
bool ReadRegistryString(HKEY root, const std::string& path, const char* name, std::string* out) {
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

bool OpenCommandFolder(const char* extension, std::string* out) {
    std::string progId, command;
    // An empty identifier is treated like a missing one.
    if (!ReadRegistryString(HKEY_CLASSES_ROOT, extension, "", &progId) || progId.empty()) return false;
    if (!ReadRegistryString(HKEY_CLASSES_ROOT, progId + "\\shell\\Open\\Command", "", &command)) return false;
    // The command split as one path: everything up to its last separator is the folder.
    size_t cut = command.find_last_of("/\\");
    if (cut == std::string::npos) return false;
    std::string folder = command.substr(0, cut);
    for (char& c : folder)
        if (c == '\\') c = '/';
    struct stat st{};
    if (folder.empty() || ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    *out = folder + "/";
    return true;
}

}  // namespace platform::win
