#pragma once
// The registry stand-in: keys and values with the semantics the programs use (names
// compare without case; REG_SZ, REG_DWORD, REG_BINARY; the default value has the empty
// name), kept in text files.
//
// Every change a user makes lands in that user's own files in the user config folder
// (platform/io/UserFolders.h): user.reg for HKEY_CURRENT_USER, and machine.reg and
// classes.reg for what a program writes under HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT.
// Reading those two roots looks, value by value, in the user's file first, then in the
// machine's file (<prefix>/etc/qv of the install prefix the install folder lies under,
// <data root>/etc when a data root is set), then in the
// defaults the install ships (<install folder>/registry, where "${prefix}" in a string stands
// for the install prefix, so that the install's own controls are found wherever the prefix
// is). The machine's and the install's files are only read, so nothing needs write access
// outside the user's folders. Every change rewrites the user's file atomically under an
// exclusive lock; folders made for it get the user's umask. QV_REGISTRY_DIR (tests) puts the
// user's three files in one folder and leaves out the machine's file unless a data root is set.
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

// The user's file of a root: where changes to it go (for diagnostics and tests).
std::string RegistryFile(HKEY root);
// The machine's file of HKEY_LOCAL_MACHINE or HKEY_CLASSES_ROOT (read only); empty when none.
std::string MachineRegistryFile(HKEY root);
// The install's defaults of HKEY_LOCAL_MACHINE or HKEY_CLASSES_ROOT (read only).
std::string ShippedRegistryFile(HKEY root);

}  // namespace platform::win
