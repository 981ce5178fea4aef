#pragma once
// The host's side of the class registry: class identifiers from their text or from a
// ProgID, the library registered for a class (InprocServer32 in the registry stand-in)
// loaded with dlopen and asked for its factory, and the registration of a library.
// Libraries stay loaded until the process ends.
#include <string>
#include <string_view>

#include "platform/dispatch/Interfaces.h"

namespace platform::dispatch {

// "{...}" or a registered ProgID; CO_E_CLASSSTRING for anything else.
HRESULT ClassIdFromText(std::string_view text, CLSID* out);
// The library path registered for a class; REGDB_E_CLASSNOTREG when there is none.
HRESULT InprocServerOf(const CLSID& clsid, std::string* path);
// The class object of a registered class. `error` (may be null) gets a one-line reason.
HRESULT GetClassObject(const CLSID& clsid, const IID& iid, void** out, std::string* error = nullptr);
// A new object of a registered class.
HRESULT CreateInstance(const CLSID& clsid, const IID& iid, void** out, std::string* error = nullptr);
// Loads a library and runs its DllRegisterServer (or DllUnregisterServer): the library's
// answer, CO_E_DLLNOTFOUND when it cannot be loaded, CO_E_ERRORINDLL when the entry point
// is missing.
HRESULT RegisterLibrary(const std::string& path, bool unregister, std::string* error = nullptr);

}  // namespace platform::dispatch
