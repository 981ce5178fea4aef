/*
 * Writes and removes the HKEY_CLASSES_ROOT keys that register a control library: a type library
 * with its interfaces, and classes linked to their ProgID, library path and type library. Every
 * write goes through SetString or MakeKey. Each register call chains them with &&, so it stops at
 * the first refused write, and keys already written stay. Removal goes through DeleteTree, which
 * counts a key that cannot be opened as gone, so unregistering twice still succeeds.
 */
#include "platform/dispatch/ServerRegistration.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>

#include "platform/win/registry/Registry.h"

namespace platform::dispatch {

using namespace platform::win;

namespace {

bool SetString(HKEY root, const std::string& path, const char* name, const std::string& value) {
    HKEY key = nullptr;
    if (RegCreateKeyEx(root, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    LSTATUS s = RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                              DWORD(value.size() + 1));
    RegCloseKey(key);
    return s == ERROR_SUCCESS;
}

bool MakeKey(HKEY root, const std::string& path) {
    HKEY key = nullptr;
    if (RegCreateKeyEx(root, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// Deletes a key with everything below it; a missing key is no failure.
bool DeleteTree(HKEY root, const std::string& path) {
    HKEY key = nullptr;
    // A key that cannot be opened counts as already deleted.
    if (RegOpenKeyEx(root, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return true;
    std::vector<std::string> children;
    // Child names are collected and the handle is closed before any child is deleted, so the
    // enumeration indexes never shift under the loop; children go depth first, before their
    // parent.
    for (DWORD i = 0;; ++i) {
        char name[256];
        DWORD size = sizeof name;
        if (RegEnumKeyEx(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        children.emplace_back(name);
    }
    RegCloseKey(key);
    for (const std::string& c : children)
        if (!DeleteTree(root, path + "\\" + c)) return false;
    LSTATUS s = RegDeleteKey(root, path.c_str());
    return s == ERROR_SUCCESS || s == ERROR_FILE_NOT_FOUND;
}

// Major 1 and minor 0 give "1.0", the version key under the library's key.
std::string VersionText(uint16_t major, uint16_t minor) {
    char b[16];
    std::snprintf(b, sizeof b, "%u.%u", major, minor);
    return b;
}

// Lower-case hex without a prefix: the default lcid 0x409 gives the "409" key.
std::string HexText(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "%x", v);
    return b;
}

}  // namespace

std::string ModulePath(const void* address) {
    Dl_info info{};
    // dladdr finds the loaded object that holds the address; realpath resolves links and relative
    // parts, and when it fails the unresolved name is returned.
    if (!dladdr(address, &info) || !info.dli_fname) return {};
    char resolved[4096];
    if (::realpath(info.dli_fname, resolved)) return resolved;
    return info.dli_fname;
}

bool IsValidProgId(std::string_view progId) {
    // "QvTest.Counter.1" passes; "1Counter", "Qv_Test" and any 40-character name fail.
    if (progId.empty() || progId.size() > 39) return false;
    if (progId[0] >= '0' && progId[0] <= '9') return false;
    for (char c : progId)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.')) return false;
    return true;
}

HRESULT RegisterTypeLib(const TypeLibInfo& info, const std::string& libraryPath) {
    struct stat st{};
    // Nothing is written when the libid equals GUID{}, when the path is empty, or when it names no
    // regular file.
    if (info.libid == GUID{} || libraryPath.empty() || ::stat(libraryPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return SELFREG_E_TYPELIB;
    std::string lib = "TypeLib\\" + FormatGuid(info.libid) + "\\" + VersionText(info.major, info.minor);
    std::string libid = FormatGuid(info.libid);
    bool ok = SetString(HKEY_CLASSES_ROOT, lib, "", info.helpString) &&
              SetString(HKEY_CLASSES_ROOT, lib + "\\" + HexText(info.lcid) + "\\linux", "", libraryPath) &&
              SetString(HKEY_CLASSES_ROOT, lib + "\\FLAGS", "", "0") &&
              SetString(HKEY_CLASSES_ROOT, lib + "\\HELPDIR", "", libraryPath.substr(0, libraryPath.rfind('/')));
    for (const InterfaceInfo& i : info.interfaces) {
        std::string key = "Interface\\" + FormatGuid(i.iid);
        // Each interface points back to the library by libid and version; once ok is false, the
        // remaining interfaces are skipped.
        ok = ok && SetString(HKEY_CLASSES_ROOT, key, "", i.name) &&
             SetString(HKEY_CLASSES_ROOT, key + "\\TypeLib", "", libid) &&
             SetString(HKEY_CLASSES_ROOT, key + "\\TypeLib", "Version", VersionText(info.major, info.minor));
    }
    return ok ? S_OK : SELFREG_E_TYPELIB;
}

HRESULT RegisterControlClass(const ClassInfo& info, const std::string& libraryPath) {
    if (info.clsid == CLSID{} || !IsValidProgId(info.progId) || libraryPath.empty()) return SELFREG_E_CLASS;
    std::string clsid = FormatGuid(info.clsid);
    std::string cls = "CLSID\\" + clsid;
    // The class key and the ProgID key point at each other, so a lookup can start from either one.
    bool ok = SetString(HKEY_CLASSES_ROOT, cls, "", info.helpString) &&
              SetString(HKEY_CLASSES_ROOT, cls + "\\InprocServer32", "", libraryPath) &&
              SetString(HKEY_CLASSES_ROOT, cls + "\\InprocServer32", "ThreadingModel", info.threadingModel) &&
              SetString(HKEY_CLASSES_ROOT, cls + "\\ProgID", "", info.progId) &&
              SetString(HKEY_CLASSES_ROOT, info.progId, "", info.typeName) &&
              SetString(HKEY_CLASSES_ROOT, info.progId + "\\CLSID", "", clsid);
    // TypeLib and Version keys are written only for a class that names a library.
    if (ok && info.libid != GUID{}) {
        ok = SetString(HKEY_CLASSES_ROOT, cls + "\\TypeLib", "", FormatGuid(info.libid)) &&
             SetString(HKEY_CLASSES_ROOT, cls + "\\Version", "", info.version);
    }
    if (ok && info.control) {
        // Control is an empty key. MiscStatus\1 holds miscStatus in decimal, and ToolboxBitmap32
        // holds the path, a comma and the bitmap number, which is 1 by default.
        ok = MakeKey(HKEY_CLASSES_ROOT, cls + "\\Control") &&
             SetString(HKEY_CLASSES_ROOT, cls + "\\MiscStatus", "", "0") &&
             SetString(HKEY_CLASSES_ROOT, cls + "\\MiscStatus\\1", "", std::to_string(info.miscStatus)) &&
             SetString(HKEY_CLASSES_ROOT, cls + "\\ToolboxBitmap32", "",
                       libraryPath + ", " + std::to_string(info.toolboxBitmap));
    }
    if (ok && info.insertable)
        ok = MakeKey(HKEY_CLASSES_ROOT, cls + "\\Insertable") && MakeKey(HKEY_CLASSES_ROOT, info.progId + "\\Insertable");
    return ok ? S_OK : SELFREG_E_CLASS;
}

HRESULT UnregisterTypeLib(const TypeLibInfo& info) {
    bool ok = true;
    // The deletion sits before "&& ok", so every key is still tried after a failure, and the
    // failure only changes the result.
    for (const InterfaceInfo& i : info.interfaces) ok = DeleteTree(HKEY_CLASSES_ROOT, "Interface\\" + FormatGuid(i.iid)) && ok;
    std::string lib = "TypeLib\\" + FormatGuid(info.libid);
    ok = DeleteTree(HKEY_CLASSES_ROOT, lib + "\\" + VersionText(info.major, info.minor)) && ok;
    // The library's key goes when no other version is left in it.
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, lib.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
        char name[256];
        DWORD size = sizeof name;
        // Only index 0 is asked for: ERROR_NO_MORE_ITEMS there means no version key is left.
        bool empty = RegEnumKeyEx(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr) == ERROR_NO_MORE_ITEMS;
        RegCloseKey(key);
        if (empty) ok = DeleteTree(HKEY_CLASSES_ROOT, lib) && ok;
    }
    return ok ? S_OK : SELFREG_E_TYPELIB;
}

HRESULT UnregisterControlClass(const ClassInfo& info) {
    // A malformed ProgID returns before anything is deleted.
    if (!IsValidProgId(info.progId)) return SELFREG_E_CLASS;
    bool ok = DeleteTree(HKEY_CLASSES_ROOT, "CLSID\\" + FormatGuid(info.clsid));
    // The ProgID key is removed even when the CLSID key could not be.
    ok = DeleteTree(HKEY_CLASSES_ROOT, info.progId) && ok;
    return ok ? S_OK : SELFREG_E_CLASS;
}

}  // namespace platform::dispatch
