// The entry points of the QvPack library: class objects, registration and unloading.
#include <atomic>

#include "exportcontrol/control/QvPackCtrl.h"
#include "exportcontrol/control/QvPackIdentity.h"
#include "exportcontrol/control/WorkFolders.h"
#include "platform/dispatch/ClassFactory.h"
#include "platform/dispatch/Export.h"

namespace {

using namespace platform::dispatch;

// The property page: one "General" page without controls of its own.
class QvPackPropPage final : public IUnknown {
public:
    // Only IID_IUnknown is answered. Any other iid leaves *out null and returns E_NOINTERFACE, and
    // a success hands out a reference the caller must Release.
    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid != IID_IUnknown) return E_NOINTERFACE;
        *out = this;
        AddRef();
        return S_OK;
    }
    uint32_t AddRef() override { return ++refs_; }
    // The count starts at 1 for the creator's reference. The Release that takes it to 0 deletes
    // the page, so nothing may touch the page after that call.
    uint32_t Release() override {
        uint32_t left = --refs_;
        if (!left) delete this;
        return left;
    }

private:
    std::atomic<uint32_t> refs_{1};
};

// Converting through IControlObject first decides which IUnknown base of CQvPackCtrl is handed
// out.
IUnknown* MakeControl() { return static_cast<IControlObject*>(new exportcontrol::CQvPackCtrl); }
IUnknown* MakePropPage() { return new QvPackPropPage; }

const ClassEntry kClasses[] = {
    {exportcontrol::kQvPackClsid, &MakeControl},
    {exportcontrol::kQvPackPropPageClsid, &MakePropPage},
};

}  // namespace

QV_DISPATCH_EXPORT HRESULT DllGetClassObject(const CLSID* clsid, const IID* iid, void** out) {
    return GetClassObjectOf(kClasses, clsid, iid, out);
}

QV_DISPATCH_EXPORT HRESULT DllRegisterServer() {
    // The address of DllGetClassObject lies inside this library, so ModulePath finds the library's
    // own file, and each registration records that path.
    std::string path = ModulePath(reinterpret_cast<const void*>(&DllGetClassObject));
    // The type library goes first and its failure stops everything. For the classes, the || stops
    // at the first failure, so a failed control class leaves the property page unregistered and
    // the type library still registered.
    if (Failed(RegisterTypeLib(exportcontrol::QvPackTypeLib(), path))) return SELFREG_E_TYPELIB;
    if (Failed(RegisterControlClass(exportcontrol::QvPackClass(), path)) ||
        Failed(RegisterControlClass(exportcontrol::QvPackPropPageClass(), path)))
        return SELFREG_E_CLASS;
    return S_OK;
}

QV_DISPATCH_EXPORT HRESULT DllUnregisterServer() {
    if (Failed(UnregisterTypeLib(exportcontrol::QvPackTypeLib()))) return SELFREG_E_TYPELIB;
    if (Failed(UnregisterControlClass(exportcontrol::QvPackClass())) ||
        Failed(UnregisterControlClass(exportcontrol::QvPackPropPageClass())))
        return SELFREG_E_CLASS;
    return S_OK;
}

QV_DISPATCH_EXPORT HRESULT DllCanUnloadNow() {
    // S_FALSE is returned while any control is alive or the class factory holds a lock.
    return exportcontrol::LiveControls() == 0 && ClassFactory::Locks() == 0 ? S_OK : S_FALSE;
}
