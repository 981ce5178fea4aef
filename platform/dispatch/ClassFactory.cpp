/*
 * Implements one factory type for every class of a library, plus the lookup behind
 * DllGetClassObject. Factories start with one reference. GetClassObjectOf makes a new one per
 * call, lets QueryInterface add the caller's reference and drops its own, so a failed query
 * deletes the factory. CreateInstance uses the same pattern on the new object. LockServer only
 * counts up and down in a process-wide counter.
 */
#include "platform/dispatch/ClassFactory.h"

namespace platform::dispatch {

namespace {
std::atomic<int> g_locks{0};
}

int ClassFactory::Locks() { return g_locks.load(); }

HRESULT ClassFactory::QueryInterface(const IID& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
    *out = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
}

uint32_t ClassFactory::Release() {
    uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
}

HRESULT ClassFactory::CreateInstance(IUnknown* outer, const IID& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    IUnknown* object = create_();
    if (!object) return E_OUTOFMEMORY;
    HRESULT hr = object->QueryInterface(iid, out);
    object->Release();
    return hr;
}

HRESULT ClassFactory::LockServer(bool lock) {
    if (lock) ++g_locks;
    else --g_locks;
    return S_OK;
}

HRESULT GetClassObjectOf(std::span<const ClassEntry> classes, const CLSID* clsid, const IID* iid, void** out) {
    if (!clsid || !iid || !out) return E_POINTER;
    *out = nullptr;
    for (const ClassEntry& c : classes) {
        if (c.clsid != *clsid) continue;
        auto* factory = new ClassFactory(c.create);
        HRESULT hr = factory->QueryInterface(*iid, out);
        factory->Release();
        return hr;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

}  // namespace platform::dispatch
