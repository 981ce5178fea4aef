// The install folder, found through the program that opens script files (an editor in the
// install folder's "editor" sub-folder), and the script-preview switch.
#include <strings.h>

#include <cstring>
#include <string>

#include "framework/QVZOProcBase.h"
#include "platform/io/UserFolders.h"
#include "platform/win/registry/FileAssociation.h"

using namespace platform::win;

namespace {

constexpr const char* kPreviewKey = "SOFTWARE\\DORNVAL Inc.\\Parlamo\\1.0";
constexpr const char* kPreviewValue = "TPS preview";

}  // namespace

// size counts the terminator, so the folder may have at most size - 1 characters; no association,
// or one that does not fit, gives 0 with target unwritten.
int CQVZOProcBase::QueryTpsPath(char* target, int size) {
    std::string folder;
    if (!target || !OpenCommandFolder(".tps", &folder) || folder.size() >= size_t(size)) return 0;
    std::memcpy(target, folder.c_str(), folder.size() + 1);
    return 1;
}

// The start is the script editor's folder, else the program folder, else the platform's install
// folder with '/'. Trailing separators and "editor" components are then stripped: "prog/Editor//"
// loses "", "" and "Editor" to become "prog", giving "prog/editor/x" for the name "editor/x".
char* CQVZOProcBase::GetInstallPath(const char* name, char* target, int size) {
    if (!target || size <= 0) return nullptr;
    std::string path;
    char found[kQVZOPathSize * 4] = {};
    if (QueryTpsPath(found, int(sizeof found))) {
        path = found;
    } else {
        path = m_tszModulePath;
        if (path.empty()) path = platform::io::InstallFolder() + "/";
    }
    // Up from a trailing separator or an "editor" folder, as often as they come.
    for (;;) {
        const size_t cut = path.find_last_of("/\\");
        // A path with no separator left is used as it stands.
        if (cut == std::string::npos) break;
        const std::string tail = path.substr(cut + 1);
        if (!tail.empty() && strcasecmp(tail.c_str(), "editor") != 0) break;
        path.erase(cut);
    }
    path += '/';
    path += name ? name : "";
    if (path.size() >= size_t(size)) return nullptr;
    std::memcpy(target, path.c_str(), path.size() + 1);
    return target;
}

// Failure to open or create the key is dropped silently; whatever int is passed is written as a
// DWORD, so any nonzero value reads back as on.
void CQVZOProcBase::SetPreview(int on) {
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, kPreviewKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    const DWORD value = DWORD(on);
    RegSetValueEx(key, kPreviewValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

int CQVZOProcBase::IsPreview() {
    HKEY key = nullptr;
    // A missing key or value reads as off.
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kPreviewKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
    DWORD value = 0, size = sizeof value, type = 0;
    if (RegQueryValueEx(key, kPreviewValue, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS)
        value = 0;
    RegCloseKey(key);
    return int(value);
}
