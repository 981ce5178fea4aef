/*
 * Resolves classes through the registry and loads their libraries with dlopen. ClassIdFromText and
 * InprocServerOf read default values of HKEY_CLASSES_ROOT keys through ReadString. GetClassObject
 * takes the InprocServer32 path, loads the library through the handle cache and calls its
 * DllGetClassObject; CreateInstance asks that for IClassFactory and makes one object. Each failure
 * with an error string gets a one-line reason there.
 */
#include "platform/dispatch/ClassRegistry.h"

#include <dlfcn.h>

#include <map>
#include <mutex>
#include <vector>

#include "platform/win/registry/Registry.h"

namespace platform::dispatch {

using namespace platform::win;

namespace {

// Reads the default value of a key, which must be REG_SZ: the first query gets the size, and the
// buffer has one extra zeroed byte so the text ends even when the stored data has no terminator.
bool ReadString(HKEY root, const std::string& path, std::string* out) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD type = 0, size = 0;
    bool ok = RegQueryValueEx(key, "", nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ;
    std::vector<BYTE> data(size + 1, 0);
    ok = ok && RegQueryValueEx(key, "", nullptr, &type, data.data(), &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    if (ok) *out = reinterpret_cast<const char*>(data.data());
    return ok;
}

std::mutex g_libraries_mutex;
// Handles keyed by the exact path string they were loaded with; guarded by g_libraries_mutex.
std::map<std::string, void*> g_libraries;

// The handle of a loaded library (loaded on first use; never unloaded).
void* LoadLibrary(const std::string& path, std::string* error) {
    std::lock_guard lock(g_libraries_mutex);
    auto it = g_libraries.find(path);
    if (it != g_libraries.end()) return it->second;
    // RTLD_NOW resolves every symbol at load, so a missing dependency fails here rather than on a
    // later call.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (error) {
            const char* why = ::dlerror();
            *error = "cannot load " + path + ": " + (why ? why : "unknown reason");
        }
        return nullptr;
    }
    g_libraries[path] = handle;
    return handle;
}

}  // namespace

HRESULT ClassIdFromText(std::string_view text, CLSID* out) {
    if (!out) return E_POINTER;
    if (!text.empty() && text.front() == '{') {
        auto g = ParseGuid(text);
        if (!g) return CO_E_CLASSSTRING;
        *out = *g;
        return S_OK;
    }
    // Otherwise the text is a ProgID: for My.Control the default value of the key My.Control\CLSID
    // must hold the braced identifier, and a backslash is refused so the text can only name a
    // direct subkey.
    std::string clsid;
    if (text.empty() || text.find('\\') != std::string_view::npos ||
        !ReadString(HKEY_CLASSES_ROOT, std::string(text) + "\\CLSID", &clsid))
        return CO_E_CLASSSTRING;
    auto g = ParseGuid(clsid);
    if (!g) return CO_E_CLASSSTRING;
    *out = *g;
    return S_OK;
}

HRESULT InprocServerOf(const CLSID& clsid, std::string* path) {
    // An empty registered path counts as not registered.
    if (!ReadString(HKEY_CLASSES_ROOT, "CLSID\\" + FormatGuid(clsid) + "\\InprocServer32", path) || path->empty())
        return REGDB_E_CLASSNOTREG;
    return S_OK;
}

HRESULT GetClassObject(const CLSID& clsid, const IID& iid, void** out, std::string* error) {
    if (!out) return E_POINTER;
    *out = nullptr;
    std::string path;
    if (HRESULT hr = InprocServerOf(clsid, &path); Failed(hr)) {
        if (error) *error = "class " + FormatGuid(clsid) + " is not registered";
        return hr;
    }
    void* handle = LoadLibrary(path, error);
    // LoadLibrary has already written the reason.
    if (!handle) return CO_E_DLLNOTFOUND;
    auto entry = reinterpret_cast<DllGetClassObjectFn>(::dlsym(handle, "DllGetClassObject"));
    if (!entry) {
        if (error) *error = path + " has no DllGetClassObject";
        return CO_E_ERRORINDLL;
    }
    HRESULT hr = entry(&clsid, &iid, out);
    if (Failed(hr) && error) *error = path + " does not make class " + FormatGuid(clsid) + ": " + DescribeResult(hr);
    return hr;
}

HRESULT CreateInstance(const CLSID& clsid, const IID& iid, void** out, std::string* error) {
    if (!out) return E_POINTER;
    *out = nullptr;
    void* object = nullptr;
    if (HRESULT hr = GetClassObject(clsid, IID_IClassFactory, &object, error); Failed(hr)) return hr;
    auto* factory = static_cast<IClassFactory*>(object);
    HRESULT hr = factory->CreateInstance(nullptr, iid, out);
    // The factory is released whether or not an object came out, so only the new object stays with
    // the caller.
    factory->Release();
    if (Failed(hr) && error) *error = "class " + FormatGuid(clsid) + " made no object: " + DescribeResult(hr);
    return hr;
}

HRESULT RegisterLibrary(const std::string& path, bool unregister, std::string* error) {
    char resolved[4096];
    // A relative path becomes absolute when realpath succeeds, so the library is loaded and cached
    // under that name; otherwise the path is used as given.
    std::string full = ::realpath(path.c_str(), resolved) ? resolved : path;
    void* handle = LoadLibrary(full, error);
    if (!handle) return CO_E_DLLNOTFOUND;
    const char* name = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    auto entry = reinterpret_cast<DllRegisterServerFn>(::dlsym(handle, name));
    if (!entry) {
        if (error) *error = full + " has no " + name;
        return CO_E_ERRORINDLL;
    }
    HRESULT hr = entry();
    if (Failed(hr) && error) *error = std::string(name) + " of " + full + " failed: " + DescribeResult(hr);
    return hr;
}

}  // namespace platform::dispatch
