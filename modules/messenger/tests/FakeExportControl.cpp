// A stand-in export control for the messenger page's tests, registered under the export
// control's class identifier. Every property put and method call of every instance goes
// into one log ("Name=value;"), which method 99 returns and method 97 clears; method 98
// (dispatch id, answer) sets what a method answers (true unless told); after method 96
// no new control makes its window. ExportFrame and
// ExportPreviewMail write a small file at their path, PackCAB a cabinet (a cut one when
// it is to fail).
#include <fstream>
#include <map>
#include <sstream>

#include "exportcontrol/control/QvPackDispatch.h"
#include "exportcontrol/control/QvPackIdentity.h"
#include "platform/dispatch/ClassFactory.h"
#include "platform/dispatch/ControlBase.h"
#include "platform/dispatch/Export.h"
#include "platform/dispatch/ServerRegistration.h"

namespace {

using namespace platform::dispatch;
namespace id = exportcontrol;

// One log is shared by every FakeExport in the process, so what any control was told can be read
// back through another. The static is made on first call and is emptied only by method 97.
std::string& Log() {
    static std::string log;
    return log;
}

// Set: no new control can make its window (as when the control cannot be created).
bool& Vanished() {
    // Read by CreateControlWindow of each new control. Method 96 sets it and only method 97 clears
    // it.
    static bool vanished = false;
    return vanished;
}

// Maps a method's dispatch id to the answer it gives. A method with no entry answers true.
std::map<int, bool>& Answers() {
    static std::map<int, bool> answers;
    return answers;
}

// Renders a value for the log. Floats go through a stream, so 1.5 logs as "1.5" rather than
// to_string's "1.500000". Types not listed log as "?".
std::string Text(const Variant& v) {
    std::ostringstream out;
    switch (v.type()) {
    case VarType::String: return v.stringValue();
    case VarType::Bool: return v.boolValue() ? "true" : "false";
    case VarType::Short: return std::to_string(v.shortValue());
    case VarType::Long: return std::to_string(v.longValue());
    case VarType::Float: out << v.floatValue(); return out.str();
    case VarType::Color: return std::to_string(v.colorValue());
    default: return "?";
    }
}

class FakeExport final : public ControlBase {
public:
    FakeExport() : ControlBase(Table()) {}

    // Built once on first use and shared by all instances. It lists the export control's
    // properties and methods under their dispatch ids, then the test-only methods 96 to 99, then
    // the base's stock members.
    static const DispatchTable& Table() {
        static const DispatchTable table = [] {
            constexpr VarType S = VarType::String, L = VarType::Long, I = VarType::Short, B = VarType::Bool,
                              F = VarType::Float;
            auto prop = [](DISPID d, const char* name, VarType t) {
                return DispatchMember{d, name, MemberKind::Property, t, {}};
            };
            auto method = [](DISPID d, const char* name, VarType result, std::vector<VarType> params) {
                return DispatchMember{d, name, MemberKind::Method, result, std::move(params)};
            };
            std::vector<DispatchMember> m = {
                prop(id::kTjmName, "TjmName", S), prop(id::kTpsName, "TpsName", S),
                prop(id::kAutoPlay, "AutoPlay", L), prop(id::kFontName, "FontName", S),
                prop(id::kFontSize, "FontSize", L), prop(id::kFontStyle, "FontStyle", L),
                prop(id::kContentName, "ContentName", S), prop(id::kRegionName, "RegionName", S),
                prop(id::kMaskName, "MaskName", S), prop(id::kImageType, "ImageType", S),
                prop(id::kTransparent, "Transparent", B), prop(id::kLink, "Link", S),
                prop(id::kAutoLoop, "AutoLoop", B), prop(id::kPackType, "PackType", I),
                prop(id::kFPRotate, "FPRotate", F), prop(id::kFPScale, "FPScale", F),
                prop(id::kFPTranslateX, "FPTranslateX", F), prop(id::kFPTranslateY, "FPTranslateY", F),
                method(id::kSendMail, "SendMail", B, {I}), method(id::kExportFrame, "ExportFrame", B, {S}),
                method(id::kExportPreviewMail, "ExportPreviewMail", B, {I, S}),
                method(id::kPackCAB, "PackCAB", B, {S, S, S}),
                method(96, "Vanish", VarType::Empty, {}), method(97, "Clear", VarType::Empty, {}), method(98, "Answer", VarType::Empty, {I, B}),
                method(99, "Log", S, {}),
            };
            // Stock members come after the control's own. BackColor and ForeColor puts among them
            // are logged in Invoke, not in InvokeMember.
            for (auto& s : ControlBase::StockMembers()) m.push_back(s);
            return DispatchTable(std::move(m));
        }();
        return table;
    }

    HRESULT CreateControlWindow(platform::win::HWND parent, const platform::win::RECT& rect,
                                platform::win::HWND* out) override {
        // While Vanished is set, window creation fails with E_FAIL; otherwise the base makes the
        // window.
        if (Vanished()) return E_FAIL;
        return ControlBase::CreateControlWindow(parent, rect, out);
    }

    // The stock colours are the base's; their puts are logged here.
    HRESULT Invoke(DISPID d, InvokeKind kind, std::span<const Variant> args, Variant* result,
                   unsigned* argError) override {
        // Only colour puts that carry an argument are logged, taking the last argument as the
        // value, as property puts do in InvokeMember. The call then goes on to the base either
        // way.
        if (kind == InvokeKind::PropertyPut && !args.empty() && (d == DISPID_BACKCOLOR || d == DISPID_FORECOLOR))
            Log() += std::string(d == DISPID_BACKCOLOR ? "BackColor=" : "ForeColor=") + Text(args.back()) + ";";
        return ControlBase::Invoke(d, kind, args, result, argError);
    }

protected:
    HRESULT InvokeMember(const DispatchMember& member, InvokeKind, std::vector<Variant>& args,
                         Variant* result) override {
        // Methods 96 to 99 act on the shared state and are never logged themselves, so reading the
        // log with 99 leaves it unchanged.
        switch (member.id) {
        case 99: *result = Variant::String(Log()); return S_OK;
        // One call resets all three pieces of shared state: an empty log, every method answering
        // true, and windows made again.
        case 97:
            Log().clear();
            Answers().clear();
            Vanished() = false;
            return S_OK;
        case 96: Vanished() = true; return S_OK;
        // For example, Answer(kExportFrame, false) makes later ExportFrame calls answer false and
        // write no file.
        case 98: Answers()[args[0].shortValue()] = args[1].boolValue(); return S_OK;
        default: break;
        }
        // A property put logs "Name=value;" from its last argument, or an empty value when there
        // is none. A method logs its arguments in order: ExportPreviewMail called with 2 and path
        // p logs "ExportPreviewMail(2,p);".
        std::string entry = member.name;
        if (member.kind == MemberKind::Property) {
            entry += "=" + (args.empty() ? std::string() : Text(args.back()));
        } else {
            entry += "(";
            for (size_t i = 0; i < args.size(); ++i) entry += (i ? "," : "") + Text(args[i]);
            entry += ")";
        }
        Log() += entry + ";";
        // Property puts stop here with no result. Only methods take an answer from Answers().
        if (member.kind != MemberKind::Method) return S_OK;
        auto it = Answers().find(int(member.id));
        const bool answer = it == Answers().end() || it->second;
        if (member.id == id::kExportFrame || member.id == id::kExportPreviewMail) {
            // The two exports write to their last argument's path only when answering true, so a
            // refused export leaves no file.
            if (answer) std::ofstream(args.back().stringValue()) << "written by " << member.name;
        } else if (member.id == id::kPackCAB) {
            // PackCAB writes to its third argument whatever it answers. A refused pack leaves only
            // the four characters "MSCF" there, shorter than the text a successful pack writes.
            std::ofstream(args[2].stringValue()) << (answer ? "MSCF whole cabinet" : "MSCF");
        }
        *result = Variant::Bool(answer);
        return S_OK;
    }
};

// Each call makes a new control. The cast picks the IControlObject base, through which it is
// handed out as IUnknown.
IUnknown* MakeFakeExport() { return static_cast<IControlObject*>(new FakeExport); }
// Maps the export control's class id to the factory, so creating that class through this library
// yields a FakeExport.
const ClassEntry kClasses[] = {{exportcontrol::kQvPackClsid, &MakeFakeExport}};
// The same library id is used by both Class() and TypeLib().
const GUID kLibid = GuidFrom("{0C41D0E2-7B7A-4B59-8E55-6E2A1F3B9C11}");

ClassInfo Class() {
    ClassInfo c;
    c.clsid = exportcontrol::kQvPackClsid;
    c.helpString = "Fake export control";
    c.progId = "QvTest.FakeExport.1";
    c.typeName = "Fake export control";
    c.libid = kLibid;
    return c;
}

// Type library version 1.0 with locale 0x409 and a single dispatch interface, "_DQvPack".
TypeLibInfo TypeLib() {
    return {kLibid, 1, 0, 0x409, "Fake export control", {{GuidFrom("{0C41D0E2-7B7A-4B59-8E55-6E2A1F3B9C12}"), "_DQvPack"}}};
}

}  // namespace

QV_DISPATCH_EXPORT HRESULT DllGetClassObject(const CLSID* clsid, const IID* iid, void** out) {
    return GetClassObjectOf(kClasses, clsid, iid, out);
}

QV_DISPATCH_EXPORT HRESULT DllRegisterServer() {
    // Registers against the path of the module that holds DllGetClassObject, that is, this
    // library.
    const std::string path = ModulePath(reinterpret_cast<const void*>(&DllGetClassObject));
    // The type library is registered first. If it fails, the class is never registered, and each
    // failure returns its own SELFREG code.
    if (Failed(RegisterTypeLib(TypeLib(), path))) return SELFREG_E_TYPELIB;
    if (Failed(RegisterControlClass(Class(), path))) return SELFREG_E_CLASS;
    return S_OK;
}

// Unregistering does nothing and always reports success.
QV_DISPATCH_EXPORT HRESULT DllUnregisterServer() { return S_OK; }
