#pragma once
// What a control library writes into the registry stand-in when it is registered, and
// takes out again: its type library (with its dispatch interfaces) and its classes
// (InprocServer32 = the library's path, ProgID, TypeLib, control flags).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dispatch/Guid.h"
#include "platform/dispatch/HResult.h"

namespace platform::dispatch {

struct InterfaceInfo {
    IID iid;
    std::string name;
};

struct TypeLibInfo {
    GUID libid;
    uint16_t major = 1, minor = 0;
    uint32_t lcid = 0x409;
    std::string helpString;
    std::vector<InterfaceInfo> interfaces;
};

struct ClassInfo {
    CLSID clsid;
    std::string helpString;  // the class key's default value
    std::string progId;
    std::string typeName;    // the ProgID key's default value
    GUID libid;
    std::string version = "1.0";
    uint32_t miscStatus = 0;
    bool control = true;
    bool insertable = true;
    std::string threadingModel = "Apartment";
    int toolboxBitmap = 1;
};

// The path of the library (or program) whose code holds `address`; empty when unknown.
std::string ModulePath(const void* address);
// A ProgID as the registry takes it: 1 to 39 characters, letters, digits and periods,
// not beginning with a digit.
bool IsValidProgId(std::string_view progId);

// S_OK, or SELFREG_E_TYPELIB when the library file is missing or the registry refuses.
HRESULT RegisterTypeLib(const TypeLibInfo& info, const std::string& libraryPath);
// S_OK, or SELFREG_E_CLASS when the class is malformed (ProgID) or the registry refuses.
HRESULT RegisterControlClass(const ClassInfo& info, const std::string& libraryPath);
// Remove what the two above wrote (missing keys are no failure); the same codes.
HRESULT UnregisterTypeLib(const TypeLibInfo& info);
HRESULT UnregisterControlClass(const ClassInfo& info);

}  // namespace platform::dispatch
