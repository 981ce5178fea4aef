#pragma once
// The object interfaces of the automation layer: reference-counted objects found by
// interface identifier, late-bound calls by dispatch identifier, class factories, and the
// control interface a host uses to place, persist and listen to a control. The interfaces
// are plain C++ abstract classes shared by hosts and control libraries built with the
// same compiler; arguments travel in their natural order (first argument first).
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/dispatch/Guid.h"
#include "platform/dispatch/HResult.h"
#include "platform/dispatch/Variant.h"
#include "platform/win/WinTypes.h"

namespace platform::dispatch {

class PropertyBag;

enum class InvokeKind : uint16_t {
    Method = 1,       // DISPATCH_METHOD
    PropertyGet = 2,  // DISPATCH_PROPERTYGET
    PropertyPut = 4,  // DISPATCH_PROPERTYPUT
};

inline const IID IID_IUnknown = GuidFrom("{00000000-0000-0000-C000-000000000046}");
inline const IID IID_IClassFactory = GuidFrom("{00000001-0000-0000-C000-000000000046}");
inline const IID IID_IDispatch = GuidFrom("{00020400-0000-0000-C000-000000000046}");
// Our own: the control interface and the event sink.
inline const IID IID_IControlObject = GuidFrom("{15A04E08-25A0-44D5-8907-2F9D9BEE9305}");
inline const IID IID_IEventSink = GuidFrom("{BD906808-47FE-4A31-AFE5-285E147D136E}");
inline const IID IID_IEventNames = GuidFrom("{6E0B3C52-7A1D-4F6B-9E37-2C85D14A90B1}");

class IUnknown {
public:
    virtual HRESULT QueryInterface(const IID& iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    ~IUnknown() = default;
};

class IDispatch : public IUnknown {
public:
    // The identifier of a member, its name matched without regard to case;
    // DISP_E_UNKNOWNNAME when there is none.
    virtual HRESULT GetIDOfName(std::string_view name, DISPID* id) = 0;
    // Calls a member. A wrong identifier, kind, count or type gives its code and changes
    // nothing; `argError` (may be null) then names the argument at fault.
    virtual HRESULT Invoke(DISPID id, InvokeKind kind, std::span<const Variant> args, Variant* result,
                           unsigned* argError) = 0;

protected:
    ~IDispatch() = default;
};

// Receives a control's events by identifier.
class IEventSink : public IUnknown {
public:
    virtual void OnEvent(DISPID id, std::span<const Variant> args) = 0;

protected:
    ~IEventSink() = default;
};

// The names of a control's events, for hosts that wait for an event by name. Controls
// that name their events answer it from QueryInterface.
class IEventNames : public IUnknown {
public:
    // DISP_E_UNKNOWNNAME when no event has that name (matched without regard to case).
    virtual HRESULT GetEventIdOfName(std::string_view name, DISPID* id) = 0;

protected:
    ~IEventNames() = default;
};

// What a host does with a control besides calling it.
class IControlObject : public IDispatch {
public:
    // The control's window, a child of `parent` over `rect`; made once.
    virtual HRESULT CreateControlWindow(platform::win::HWND parent, const platform::win::RECT& rect,
                                        platform::win::HWND* out) = 0;
    virtual platform::win::HWND ControlWindow() = 0;
    // Persistence: a fresh control, a saved set, saving.
    virtual HRESULT InitNew() = 0;
    virtual HRESULT Load(const PropertyBag& bag) = 0;
    virtual HRESULT Save(PropertyBag* bag) = 0;
    // Every persisted property back to its default.
    virtual HRESULT ResetState() = 0;
    virtual HRESULT Advise(IEventSink* sink, uint32_t* cookie) = 0;
    virtual HRESULT Unadvise(uint32_t cookie) = 0;
    // The OLEMISC bits of the class.
    virtual uint32_t MiscStatus() = 0;

protected:
    ~IControlObject() = default;
};

class IClassFactory : public IUnknown {
public:
    virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) = 0;
    virtual HRESULT LockServer(bool lock) = 0;

protected:
    ~IClassFactory() = default;
};

// The entry points every control library exports (C linkage).
using DllGetClassObjectFn = HRESULT (*)(const CLSID* clsid, const IID* iid, void** out);
using DllRegisterServerFn = HRESULT (*)();
using DllUnregisterServerFn = HRESULT (*)();
using DllCanUnloadNowFn = HRESULT (*)();

}  // namespace platform::dispatch
