#pragma once
// The registry stand-in: keys and values with the semantics the programs use (names
// compare without case; REG_SZ, REG_DWORD, REG_BINARY; the default value has the empty
// name), kept in text files: per user in the user config folder (platform/io/UserFolders.h),
// install-wide under the install prefix (under <data root>/etc when a data root is set).
// Every change rewrites the file atomically under an exclusive lock. QV_REGISTRY_DIR
// (tests) puts both files in one folder.
#include <cstdint>
#include <string>

#include "platform/win/WinTypes.h"

namespace platform::win {

struct HKEY__;
using HKEY = HKEY__*;
inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(uintptr_t(0x80000000));
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(uintptr_t(0x80000001));
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(uintptr_t(0x80000002));

using LSTATUS = LONG;
inline constexpr LSTATUS ERROR_SUCCESS = 0;
inline constexpr LSTATUS ERROR_FILE_NOT_FOUND = 2;
inline constexpr LSTATUS ERROR_ACCESS_DENIED = 5;
inline constexpr LSTATUS ERROR_INVALID_HANDLE = 6;
inline constexpr LSTATUS ERROR_INVALID_PARAMETER = 87;
inline constexpr LSTATUS ERROR_MORE_DATA = 234;
inline constexpr LSTATUS ERROR_NO_MORE_ITEMS = 259;
inline constexpr DWORD REG_NONE = 0, REG_SZ = 1, REG_BINARY = 3, REG_DWORD = 4;
inline constexpr DWORD KEY_READ = 0x20019, KEY_WRITE = 0x20006, KEY_ALL_ACCESS = 0xF003F;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1, REG_OPENED_EXISTING_KEY = 2;

LSTATUS RegOpenKeyEx(HKEY root, const char* subKey, DWORD options, DWORD access, HKEY* out);
LSTATUS RegCreateKeyEx(HKEY root, const char* subKey, DWORD reserved, char* cls, DWORD options, DWORD access,
                       void* security, HKEY* out, DWORD* disposition);
LSTATUS RegCloseKey(HKEY key);
// With data NULL only the type and size are reported; a short buffer gives ERROR_MORE_DATA
// and the size needed. REG_SZ sizes count the closing NUL.
LSTATUS RegQueryValueEx(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
LSTATUS RegSetValueEx(HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LSTATUS RegDeleteValue(HKEY key, const char* name);
// Deletes a key without subkeys.
LSTATUS RegDeleteKey(HKEY key, const char* subKey);
LSTATUS RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved, char* cls, DWORD* clsSize,
                     void* lastWrite);

// The files behind the two roots (for diagnostics and tests).
std::string RegistryFile(HKEY root);

}  // namespace platform::win
