// A stand-in album control for the wrapper's tests, registered under the album's class
// identifier: every call by identifier is written into a log that method 99 returns, method
// 98 (short id, string argument) fires an event, method 97 (short) sets what IsMultiSelected
// answers, and the selected item is "/albums/sel.tjm".
#include "modules/common/CAlbum.h"
#include "platform/dispatch/ClassFactory.h"
#include "platform/dispatch/ControlBase.h"
#include "platform/dispatch/Export.h"
#include "platform/dispatch/ServerRegistration.h"

namespace {

using namespace platform::dispatch;

// FakeAlbum keeps two pieces of state for its whole life, the text log and the multi-select flag,
// so the log grows across every logged call until the object is destroyed.
class FakeAlbum final : public ControlBase {
public:
    // Every instance is built on the same static table, so all of them answer the same member ids.
    FakeAlbum() : ControlBase(Table()) {}

    static const DispatchTable& Table() {
        // The table is a function-local static: it is built once, on the first call, and then
        // shared by every FakeAlbum.
        static const DispatchTable table = [] {
            constexpr VarType S = VarType::String, B = VarType::Bool, E = VarType::Empty;
            std::vector<DispatchMember> m = {
                {1, "ShowContent", MemberKind::Method, B, {}},
                {2, "SetDisplayType", MemberKind::Method, E, {VarType::Short}},
                {10, "GetSelectedItemPath", MemberKind::Method, S, {}},
                {17, "GetCategoryPath", MemberKind::Method, S, {}},
                {18, "SetPreSelectInfo", MemberKind::Method, E, {S, S}},
                {13, "IsMultiSelected", MemberKind::Method, B, {}},
                {14, "DisableToolbarButton", MemberKind::Method, B, {S}},
                {15, "EnableToolbarButton", MemberKind::Method, B, {S}},
                {22, "RefreshAlbum", MemberKind::Method, E, {}},
                {23, "RefreshThumbnail", MemberKind::Method, E, {}},
                {97, "SetMulti", MemberKind::Method, E, {VarType::Short}},
                {98, "Fire", MemberKind::Method, E, {VarType::Short, S}},
                {99, "Log", MemberKind::Method, S, {}},
            };
            // Members 3 to 9, 11 and 12 get the names "Set3" to "Set12", take one string and
            // answer Bool; nothing in InvokeMember names them, so they fall to the default branch
            // and are logged like the rest.
            for (int id : {3, 4, 5, 6, 7, 8, 9, 11, 12})
                m.push_back({id, "Set" + std::to_string(id), MemberKind::Method, B, {S}});
            // The stock members come after the album's own, so the table answers both sets.
            for (auto& s : ControlBase::StockMembers()) m.push_back(s);
            return DispatchTable(std::move(m));
        }();
        return table;
    }

protected:
    // Ids 99, 97 and 98 return before the log is written, so reading the log, setting the flag or
    // firing an event never appears in it. Any other id adds "id,arg,...;" to the log, for example
    // SetPreSelectInfo("a", "b") adds "18,a,b;" and SetDisplayType(3) adds "2,3;".
    HRESULT InvokeMember(const DispatchMember& member, InvokeKind, std::vector<Variant>& args,
                         Variant* result) override {
        if (member.id == 99) {
            *result = Variant::String(log_);
            return S_OK;
        }
        if (member.id == 97) {
            // Any nonzero short turns the flag on, and 0 turns it off.
            multi_ = args[0].shortValue() != 0;
            return S_OK;
        }
        if (member.id == 98) {
            // The string is copied into a local so the one-element span still points at live
            // storage while FireEvent runs.
            const Variant arg = args[1];
            // An empty string is dropped unless the event id is 1. Fire(1, "") sends one empty
            // string, Fire(2, "") sends no arguments, and Fire(2, "x") sends "x".
            FireEvent(args[0].shortValue(), args[1].stringValue().empty() && args[0].shortValue() != 1
                                                ? std::span<const Variant>()
                                                : std::span<const Variant>(&arg, 1));
            return S_OK;
        }
        log_ += std::to_string(member.id);
        for (const Variant& a : args)
            log_ += "," + (a.type() == VarType::String ? a.stringValue() : std::to_string(a.shortValue()));
        log_ += ";";
        // The members that return nothing leave the result untouched. ShowContent takes no
        // arguments, so args.empty() makes it answer true.
        switch (member.id) {
        case 10: *result = Variant::String("/albums/sel.tjm"); break;
        case 17: *result = Variant::String("/albums/people"); break;
        case 13: *result = Variant::Bool(multi_); break;
        case 2: case 18: case 22: case 23: break;
        // The content file "missing.cnt" is refused, as a real album refuses a missing file.
        default: *result = Variant::Bool(args.empty() || args[0].stringValue() != "missing.cnt"); break;
        }
        return S_OK;
    }

private:
    std::string log_;
    bool multi_ = false;
};

// Each call makes a new FakeAlbum, so separately created controls have separate logs and flags.
IUnknown* MakeFakeAlbum() { return static_cast<IControlObject*>(new FakeAlbum); }
// This is the one class the library serves, and DllGetClassObject looks clsids up in this table.
const ClassEntry kClasses[] = {{modules::kAlbumClsid, &MakeFakeAlbum}};
const GUID kLibid = GuidFrom("{6E1D3A52-0B7C-4F3E-9A1D-2C4B5E6F7081}");

ClassInfo Class() {
    ClassInfo c;
    c.clsid = modules::kAlbumClsid;
    c.helpString = "Fake album";
    c.progId = "QvTest.FakeAlbum.1";
    c.typeName = "Fake album";
    c.libid = kLibid;
    return c;
}

// The type library is version 1.0 with locale 0x409 (US English) and describes one dispatch
// interface, "_DAlbum".
TypeLibInfo TypeLib() {
    return {kLibid, 1, 0, 0x409, "Fake album", {{GuidFrom("{6E1D3A52-0B7C-4F3E-9A1D-2C4B5E6F7082}"), "_DAlbum"}}};
}

}  // namespace

QV_DISPATCH_EXPORT HRESULT DllGetClassObject(const CLSID* clsid, const IID* iid, void** out) {
    return GetClassObjectOf(kClasses, clsid, iid, out);
}

QV_DISPATCH_EXPORT HRESULT DllRegisterServer() {
    // The module's path comes from the address of one of its own functions, so registration names
    // the file that holds this code.
    const std::string path = ModulePath(reinterpret_cast<const void*>(&DllGetClassObject));
    // The type library is registered before the class, and a failure at either step returns its
    // own SELFREG code, so the caller can tell which step failed.
    if (Failed(RegisterTypeLib(TypeLib(), path))) return SELFREG_E_TYPELIB;
    if (Failed(RegisterControlClass(Class(), path))) return SELFREG_E_CLASS;
    return S_OK;
}

// Unregistering does nothing and always reports success.
QV_DISPATCH_EXPORT HRESULT DllUnregisterServer() { return S_OK; }
