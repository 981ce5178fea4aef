// qvdispatch: registers control libraries and drives a control by its dispatch interface.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dispatch/ClassRegistry.h"
#include "platform/dispatch/Interfaces.h"
#include "platform/io/DataRootOption.h"
#include "platform/win/User.h"
#include "tools/qvdispatch/DialogAnswers.h"

namespace {

using namespace platform::dispatch;
namespace win = platform::win;

const char* kUsage =
    "usage: qvdispatch [options] register LIB | unregister LIB\n"
    "       qvdispatch [options] create {CLSID}|PROGID [STEP...]\n"
    "\n"
    "Registers a control library in the registry, or creates a control by its class\n"
    "identifier or ProgID in a hidden \"QvPackWnd\" window and runs the steps in order,\n"
    "printing one result a line:\n"
    "  get NAME             the property's value\n"
    "  put NAME=VALUE       sets a property\n"
    "  call NAME [ARG...]   calls a method (arguments up to the next get, put or call)\n"
    "BOOL results print as 1 or 0. The exit status is 0 only when every step succeeded.\n"
    "\n"
    "The control's dialogs and message boxes are answered without a user:\n"
    "  --save PATH[:W,H,FPS]   the save dialog chooses PATH (its type from the extension)\n"
    "                          and, when given, the frame width, height and rate\n"
    "  --option N[:PAGE,OPEN]  the encoder option dialog chooses entry N and sets the\n"
    "                          make-page and open-page boxes (0 or 1)\n"
    "  --device N              the device dialog chooses entry N of its list; its save\n"
    "                          dialog takes the proposed name unless --save is given\n"
    "  --box ok|cancel|retry|yes|no|default   the button every message box gets\n"
    "                          (the box's default when it has no such button)\n"
    "  --data-root DIR         all program folders (install data, registry) under DIR\n";

int Fail(const std::string& what) {
    std::fprintf(stderr, "qvdispatch: %s\n", what.c_str());
    return 1;
}

bool IsStepWord(const char* s) { return !std::strcmp(s, "get") || !std::strcmp(s, "put") || !std::strcmp(s, "call"); }

// The hidden window that holds the control.
win::HWND MakeHostWindow() {
    win::WNDCLASS wc;
    if (!win::GetClassInfo(nullptr, "QvDispatchHost", &wc)) {
        wc = win::WNDCLASS{};
        wc.lpfnWndProc = win::DefWindowProc;
        wc.lpszClassName = "QvDispatchHost";
        win::RegisterClass(wc);
    }
    return win::CreateWindowEx(0, "QvDispatchHost", "QvPackWnd", win::WS_POPUP, 0, 0, 256, 280, nullptr, nullptr,
                               nullptr, nullptr);
}

int RunSteps(IDispatch* control, int argc, char** argv, int i) {
    while (i < argc) {
        std::string verb = argv[i++];
        if (i >= argc) return Fail(verb + ": a name is missing");
        std::string name = argv[i++];
        std::vector<Variant> args;
        InvokeKind kind = InvokeKind::PropertyGet;
        std::string step = verb + " " + name;
        if (verb == "put") {
            size_t eq = name.find('=');
            if (eq == std::string::npos) return Fail(step + ": expected NAME=VALUE");
            args.push_back(Variant::String(name.substr(eq + 1)));
            name.resize(eq);
            kind = InvokeKind::PropertyPut;
        } else if (verb == "call") {
            kind = InvokeKind::Method;
            while (i < argc && !IsStepWord(argv[i])) args.push_back(Variant::String(argv[i++]));
        } else if (verb != "get") {
            return Fail("unknown step \"" + verb + "\" (get, put or call)");
        }
        DISPID id = 0;
        if (HRESULT hr = control->GetIDOfName(name, &id); Failed(hr)) return Fail(step + ": " + DescribeResult(hr));
        Variant result;
        unsigned argError = 0;
        HRESULT hr = control->Invoke(id, kind, args, &result, &argError);
        if (Failed(hr)) {
            std::string where = (hr == DISP_E_TYPEMISMATCH || hr == DISP_E_OVERFLOW)
                                    ? " (argument " + std::to_string(argError + 1) + ")"
                                    : "";
            return Fail(step + ": " + DescribeResult(hr) + where);
        }
        if (kind != InvokeKind::PropertyPut && !result.empty()) std::printf("%s\n", DisplayText(result).c_str());
        std::fflush(stdout);
    }
    return 0;
}

int Create(const std::string& classText, int argc, char** argv, int i) {
    CLSID clsid;
    if (HRESULT hr = ClassIdFromText(classText, &clsid); Failed(hr))
        return Fail("create " + classText + ": " + DescribeResult(hr));
    std::string error;
    void* object = nullptr;
    if (HRESULT hr = CreateInstance(clsid, IID_IControlObject, &object, &error); Failed(hr))
        return Fail("create " + classText + ": " + (error.empty() ? DescribeResult(hr) : error));
    auto* control = static_cast<IControlObject*>(object);
    win::HWND host = MakeHostWindow();
    win::RECT area{0, 0, 256, 280};
    int rc = 0;
    if (!host || Failed(control->InitNew()) || Failed(control->CreateControlWindow(host, area, nullptr)))
        rc = Fail("create " + classText + ": the control's window cannot be made");
    if (rc == 0) rc = RunSteps(control, argc, argv, i);
    control->Release();
    if (host) win::DestroyWindow(host);
    return rc;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    if (!platform::io::TakeDataRootOption(argc, argv, &error)) return Fail(error);
    qvdispatch::SaveAnswer save;
    qvdispatch::OptionAnswer option;
    qvdispatch::BoxAnswer box = qvdispatch::BoxAnswer::Default;
    qvdispatch::DeviceAnswer device;
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        std::string opt = argv[i];
        if (opt == "--help" || opt == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (i + 1 >= argc) return Fail(opt + " needs a value");
        bool ok = opt == "--save"     ? qvdispatch::ParseSaveAnswer(argv[++i], &save, &error)
                  : opt == "--option" ? qvdispatch::ParseOptionAnswer(argv[++i], &option, &error)
                  : opt == "--box"    ? qvdispatch::ParseBoxAnswer(argv[++i], &box, &error)
                  : opt == "--device" ? qvdispatch::ParseDeviceAnswer(argv[++i], &device, &error)
                                      : (error = "unknown option " + opt, false);
        if (!ok) return Fail(error);
    }
    if (i + 1 >= argc) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string verb = argv[i], target = argv[i + 1];
    if (verb == "register" || verb == "unregister") {
        if (i + 2 != argc) return Fail(verb + " takes one library");
        HRESULT hr = RegisterLibrary(target, verb == "unregister", &error);
        if (Failed(hr)) return Fail(verb + " " + target + ": " + (error.empty() ? DescribeResult(hr) : error));
        return 0;
    }
    if (verb != "create") return Fail("unknown command \"" + verb + "\" (register, unregister or create)");
    qvdispatch::InstallAnswers(save, option, box, device);
    return Create(target, argc, argv, i + 2);
}
