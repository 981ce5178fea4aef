#pragma once
// The class objects a control library hands out from DllGetClassObject: one factory per
// class, making a new object on each CreateInstance.
#include <atomic>
#include <span>

#include "platform/dispatch/Interfaces.h"

namespace platform::dispatch {

// One class of a library: its identifier and how to make an object (reference count 1).
struct ClassEntry {
    CLSID clsid;
    IUnknown* (*create)();
};

class ClassFactory final : public IClassFactory {
public:
    explicit ClassFactory(IUnknown* (*create)()) : create_(create) {}
    HRESULT QueryInterface(const IID& iid, void** out) override;
    uint32_t AddRef() override { return ++refs_; }
    uint32_t Release() override;
    // No aggregation: an outer object gives CLASS_E_NOAGGREGATION.
    HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) override;
    HRESULT LockServer(bool lock) override;

    // Locks taken by hosts and factories alive (DllCanUnloadNow).
    static int Locks();

private:
    ~ClassFactory() = default;
    IUnknown* (*create_)();
    std::atomic<uint32_t> refs_{1};
};

// DllGetClassObject over a library's classes: CLASS_E_CLASSNOTAVAILABLE for another class.
HRESULT GetClassObjectOf(std::span<const ClassEntry> classes, const CLSID* clsid, const IID* iid, void** out);

}  // namespace platform::dispatch
