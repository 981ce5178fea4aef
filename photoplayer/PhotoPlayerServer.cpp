// The entry points of the photo-player library: class objects and registration.
#include <atomic>

#include "photoplayer/PhotoPlayerCtrl.h"
#include "photoplayer/PhotoPlayerIdentity.h"
#include "platform/dispatch/ClassFactory.h"
#include "platform/dispatch/Export.h"

namespace {

using namespace platform::dispatch;

// Casting through IControlObject picks which base the returned IUnknown pointer is taken from.
IUnknown* MakeControl() { return static_cast<IControlObject*>(new photoplayer::CPhotoPlayerCtrl); }

// GetClassObjectOf looks the requested class identifier up in this one-entry table.
const ClassEntry kClasses[] = {{photoplayer::kPhotoPlayerClsid, &MakeControl}};

}  // namespace

QV_DISPATCH_EXPORT HRESULT DllGetClassObject(const CLSID* clsid, const IID* iid, void** out) {
    return GetClassObjectOf(kClasses, clsid, iid, out);
}

QV_DISPATCH_EXPORT HRESULT DllRegisterServer() {
    // The address of DllGetClassObject locates this library's own module file, and registration
    // records that path.
    std::string path = ModulePath(reinterpret_cast<const void*>(&DllGetClassObject));
    // The type library is registered before the class. The first failure returns its
    // self-registration code and skips the later step.
    if (Failed(RegisterTypeLib(photoplayer::PhotoPlayerTypeLib(), path))) return SELFREG_E_TYPELIB;
    if (Failed(RegisterControlClass(photoplayer::PhotoPlayerClass(), path))) return SELFREG_E_CLASS;
    return S_OK;
}

QV_DISPATCH_EXPORT HRESULT DllUnregisterServer() {
    if (Failed(UnregisterTypeLib(photoplayer::PhotoPlayerTypeLib()))) return SELFREG_E_TYPELIB;
    if (Failed(UnregisterControlClass(photoplayer::PhotoPlayerClass()))) return SELFREG_E_CLASS;
    return S_OK;
}

// Unloading is allowed only while the class factory's lock count is zero.
QV_DISPATCH_EXPORT HRESULT DllCanUnloadNow() { return ClassFactory::Locks() == 0 ? S_OK : S_FALSE; }
