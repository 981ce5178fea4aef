// The entry points of the album control library: class objects and registration.
#include "album/control/AlbumCtrl.h"
#include "album/control/AlbumIdentity.h"
#include "platform/dispatch/ClassFactory.h"
#include "platform/dispatch/Export.h"

namespace {

using namespace platform::dispatch;

// The cast picks the IControlObject base of the new control before converting to IUnknown, so
// callers get that base's pointer.
IUnknown* MakeControl() { return static_cast<IControlObject*>(new album::CAlbumCtrl); }

const ClassEntry kClasses[] = {{album::kAlbumClsid, &MakeControl}};

}  // namespace

// Looks up the requested class in kClasses, whose one entry is the album control.
QV_DISPATCH_EXPORT HRESULT DllGetClassObject(const CLSID* clsid, const IID* iid, void** out) {
    return GetClassObjectOf(kClasses, clsid, iid, out);
}

QV_DISPATCH_EXPORT HRESULT DllRegisterServer() {
    // The path of the module holding DllGetClassObject, this library, goes into both
    // registrations.
    std::string path = ModulePath(reinterpret_cast<const void*>(&DllGetClassObject));
    // The type library registers first, and a failure returns before the class is registered.
    if (Failed(RegisterTypeLib(album::AlbumTypeLib(), path))) return SELFREG_E_TYPELIB;
    if (Failed(RegisterControlClass(album::AlbumClass(), path))) return SELFREG_E_CLASS;
    return S_OK;
}

QV_DISPATCH_EXPORT HRESULT DllUnregisterServer() {
    if (Failed(UnregisterTypeLib(album::AlbumTypeLib()))) return SELFREG_E_TYPELIB;
    if (Failed(UnregisterControlClass(album::AlbumClass()))) return SELFREG_E_CLASS;
    return S_OK;
}

QV_DISPATCH_EXPORT HRESULT DllCanUnloadNow() { return ClassFactory::Locks() == 0 ? S_OK : S_FALSE; }
