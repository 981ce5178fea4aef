/*
 * A counter control built on ControlBase, used by the automation layer's tests. Two dispatch
 * tables describe it: its own seven members followed by the stock members, and one event.
 * InvokeMember switches on the member id to read or write the four fields, or to run the three
 * methods. WindowProc fires the deferred Bumped event from a posted message, and DoPropExchange
 * persists the fields. Unless TEST_CONTROL_IN_PROCESS is defined, the file also exports the module
 * entry points: class-object lookup over a one-entry class table, and registration of the type
 * library followed by the control class.
 */
#include "platform/dispatch/tests/TestControl.h"

#include "platform/dispatch/ClassFactory.h"
#include "platform/dispatch/Export.h"
#include "platform/dispatch/ServerRegistration.h"
#include "platform/win/User.h"
#include "platform/win/WinMessages.h"

namespace dispatchtest {

namespace {
constexpr platform::win::UINT kBumpLaterMessage = platform::win::WM_APP + 1;
}

// Both tables are function-local statics, so every instance shares one table each, built on first
// use.
TestControl::TestControl() : ControlBase(Table(), &Events()) {}

const DispatchTable& TestControl::Events() {
    static const DispatchTable table({{kBumpedEvent, "Bumped", MemberKind::Method, VarType::Empty, {VarType::Long}}});
    return table;
}

const DispatchTable& TestControl::Table() {
    // The control's own ids 1 to 7 come first and the stock members are appended after them, so
    // member lookups see both sets in one table.
    static const DispatchTable table = [] {
        std::vector<DispatchMember> m = {
            {1, "Count", MemberKind::Property, VarType::Long, {}},
            {2, "Label", MemberKind::Property, VarType::String, {}},
            {3, "Ratio", MemberKind::Property, VarType::Float, {}},
            {4, "Enabled", MemberKind::Property, VarType::Bool, {}},
            {5, "Bump", MemberKind::Method, VarType::Long, {VarType::Short}},
            {6, "Describe", MemberKind::Method, VarType::String, {}},
            {7, "BumpLater", MemberKind::Method, VarType::Empty, {VarType::Short}},
        };
        for (auto& s : ControlBase::StockMembers()) m.push_back(s);
        return DispatchTable(std::move(m));
    }();
    return table;
}

// Properties fall through to the common tail; methods return early.
HRESULT TestControl::InvokeMember(const DispatchMember& member, InvokeKind kind, std::vector<Variant>& args,
                                  Variant* result) {
    bool put = kind == InvokeKind::PropertyPut;
    switch (member.id) {
    case 1:
        // A put takes the new value from args[0]; any other kind writes the field into *result.
        if (put) count = args[0].longValue();
        else *result = Variant::Long(count);
        break;
    case 2:
        if (put) label = args[0].stringValue();
        else *result = Variant::String(label);
        break;
    case 3:
        if (put) ratio = args[0].floatValue();
        else *result = Variant::Float(ratio);
        break;
    case 4:
        if (put) enabled = args[0].boolValue();
        else *result = Variant::Bool(enabled);
        break;
    // Bump(3) with count 7 makes count 10, fires Bumped with 10, and returns 10. It returns before
    // the tail, so it never marks the control modified.
    case 5: {
        count += args[0].shortValue();
        Variant now = Variant::Long(count);
        // The event fires before *result is set, and handlers already see the new count.
        FireEvent(kBumpedEvent, std::span<const Variant>(&now, 1));
        *result = now;
        return S_OK;
    }
    case 6:
        *result = Variant::String(label + ":" + std::to_string(count));
        return S_OK;
    // The short travels in WPARAM. The call fails with E_FAIL when there is no window or the post
    // fails, and nothing changes then.
    case 7:
        // The event comes when the window's queue is served.
        if (!window() || !platform::win::PostMessage(window(), kBumpLaterMessage, args[0].shortValue(), 0))
            return E_FAIL;
        return S_OK;
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
    // Only property puts reach this point with put true, so only they mark the control modified.
    if (put) SetModifiedFlag();
    return S_OK;
}

platform::win::LRESULT TestControl::WindowProc(platform::win::HWND hwnd, platform::win::UINT msg,
                                               platform::win::WPARAM w, platform::win::LPARAM l) {
    if (msg == kBumpLaterMessage) {
        // The cast keeps the low 16 bits, so a posted -3, sign-extended into the unsigned WPARAM,
        // comes back as -3.
        count += static_cast<int16_t>(w);
        Variant now = Variant::Long(count);
        FireEvent(kBumpedEvent, std::span<const Variant>(&now, 1));
        return 0;
    }
    // Every other message goes to the base class unchanged.
    return ControlBase::WindowProc(hwnd, msg, w, l);
}

// The base's stock properties are exchanged first. The defaults match the field initializers (7,
// "hello", 0.5, true).
void TestControl::DoPropExchange(PropExchange& px) {
    ControlBase::DoPropExchange(px);
    px.Exchange("Count", count, int32_t(7));
    px.Exchange("Label", label, std::string("hello"));
    px.Exchange("Ratio", ratio, 0.5f);
    px.Exchange("Enabled", enabled, true);
}

}  // namespace dispatchtest

#ifndef TEST_CONTROL_IN_PROCESS
namespace {

using namespace platform::dispatch;

// The pointer is converted through IControlObject, so the returned IUnknown is that interface's
// base.
platform::dispatch::IUnknown* MakeTestControl() { return static_cast<IControlObject*>(new dispatchtest::TestControl); }

// DllGetClassObject looks requested CLSIDs up in this one-entry table.
const ClassEntry kClasses[] = {{dispatchtest::kTestControlClsid, &MakeTestControl}};

// Type library version 1.0, with one interface GUID named _DCounter.
TypeLibInfo TypeLib() {
    return {dispatchtest::kTestControlLibid, 1, 0, 0x409, "Test counter control module",
            {{GuidFrom("{9C1B0F6E-2F43-4B7E-9A55-0D7E8D1E6C21}"), "_DCounter"}}};
}

ClassInfo Class() {
    ClassInfo c;
    c.clsid = dispatchtest::kTestControlClsid;
    c.helpString = "Test counter";
#ifdef TEST_CONTROL_BAD_PROGID
    c.progId = "1Qv Test!";
#else
    c.progId = dispatchtest::kTestControlProgId;
#endif
    c.typeName = "Counter Control";
    c.libid = dispatchtest::kTestControlLibid;
    c.miscStatus = 0x20091;
    return c;
}

}  // namespace

QV_DISPATCH_EXPORT HRESULT DllGetClassObject(const CLSID* clsid, const IID* iid, void** out) {
    return GetClassObjectOf(kClasses, clsid, iid, out);
}

QV_DISPATCH_EXPORT HRESULT DllRegisterServer() {
    // The address of a function in this module gives the module's own file path, which both
    // registrations record.
    std::string path = ModulePath(reinterpret_cast<const void*>(&DllGetClassObject));
    // The type library is registered before the class, and unregistered in the same order. Each
    // failure has its own SELFREG code.
    if (Failed(RegisterTypeLib(TypeLib(), path))) return SELFREG_E_TYPELIB;
    if (Failed(RegisterControlClass(Class(), path))) return SELFREG_E_CLASS;
    return S_OK;
}

QV_DISPATCH_EXPORT HRESULT DllUnregisterServer() {
    if (Failed(UnregisterTypeLib(TypeLib()))) return SELFREG_E_TYPELIB;
    if (Failed(UnregisterControlClass(Class()))) return SELFREG_E_CLASS;
    return S_OK;
}
#endif
