// qvdispatch: registers control libraries and drives a control by its dispatch interface.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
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

// Printed on stdout for --help, and on stderr (with exit status 2) when the command or its target
// is missing.
const char* kUsage =
    "usage: qvdispatch [options] register LIB | unregister LIB\n"
    "       qvdispatch [options] create {CLSID}|PROGID [STEP...]\n"
    "\n"
    "Registers a control library in the registry, or creates a control by its class\n"
    "identifier or ProgID in a hidden \"QvPackWnd\" window and runs the steps in order,\n"
    "printing one result a line:\n"
    "  get NAME             the property's value\n"
    "  put NAME=VALUE       sets a property\n"
    "  call NAME [ARG...]   calls a method (arguments up to the next step)\n"
  "  wait EVENT [MS]      serves the window messages until the control fires the event\n"
  "                       (its name or number; one fired before counts once) and prints\n"
  "                       its arguments, tab-separated; fails after MS ms (10000)\n"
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

// Always returns 1, so callers can write "return Fail(...)" and pass the result on as the exit
// status.
int Fail(const std::string& what) {
    std::fprintf(stderr, "qvdispatch: %s\n", what.c_str());
    return 1;
}

// Marks where a call's arguments and a wait's optional timeout end. An argument spelled "get",
// "put", "call" or "wait" therefore starts a new step instead.
bool IsStepWord(const char* s) {
    return !std::strcmp(s, "get") || !std::strcmp(s, "put") || !std::strcmp(s, "call") || !std::strcmp(s, "wait");
}

// Keeps every event the control fires, in order, for the wait steps.
class EventRecorder final : public IEventSink {
public:
    // The vector owns copies of the event's arguments, so a kept event stays readable after
    // OnEvent returns.
    struct Fired {
        DISPID id;
        std::vector<Variant> args;
    };
    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid == IID_IUnknown || iid == IID_IEventSink) {
            *out = static_cast<IEventSink*>(this);
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    // The reference counts never free the object. Its lifetime is the EventRecorder's scope in
    // Create, which is why Create calls Unadvise before that scope ends.
    uint32_t AddRef() override { return 1; }  // lives on main's stack
    uint32_t Release() override { return 1; }
    // Events are appended in firing order. Any event that no wait step asks for simply stays in
    // the deque.
    void OnEvent(DISPID id, std::span<const Variant> args) override {
        fired.push_back({id, std::vector<Variant>(args.begin(), args.end())});
    }
    // Takes the first kept event of that id.
    bool Take(DISPID id, Fired* out) {
        // The earliest kept event of the id is taken and erased. Two fires of one event therefore
        // satisfy two waits, and a single fire satisfies only one.
        for (auto it = fired.begin(); it != fired.end(); ++it) {
            if (it->id != id) continue;
            *out = std::move(*it);
            fired.erase(it);
            return true;
        }
        return false;
    }
    std::deque<Fired> fired;
};

// The whole text must be a base-10 number. strtol takes a sign, so "-5" parses here and RunSteps
// rejects it. "10ms" fails because *end is not the terminator.
bool ParseNumber(const std::string& text, long* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (*end) return false;
    *out = value;
    return true;
}

// The identifier of an event by number or by the name the control gives it.
HRESULT EventId(IDispatch* control, const std::string& event, DISPID* id) {
    long number = 0;
    // A number is tried first, so an event name made only of digits is read as its id. Names are
    // resolved through the control's IEventNames, and a control without that interface yields
    // DISP_E_UNKNOWNNAME.
    if (ParseNumber(event, &number)) {
        *id = static_cast<DISPID>(number);
        return S_OK;
    }
    void* names = nullptr;
    if (Failed(control->QueryInterface(IID_IEventNames, &names))) return DISP_E_UNKNOWNNAME;
    HRESULT hr = static_cast<IEventNames*>(names)->GetEventIdOfName(event, id);
    static_cast<IEventNames*>(names)->Release();
    return hr;
}

// Serves this thread's messages until the event has come or the time is up.
int Wait(IDispatch* control, EventRecorder& events, const std::string& event, long timeoutMs) {
    const std::string step = "wait " + event;
    DISPID id = 0;
    if (HRESULT hr = EventId(control, event, &id); Failed(hr)) return Fail(step + ": " + DescribeResult(hr));
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // A timer wakes the wait when no message comes.
    const win::UINT_PTR timer = win::SetTimer(nullptr, 0, 20, nullptr);
    EventRecorder::Fired fired;
    bool got = false;
    // The recorder is checked before any message is served. An event fired during earlier steps
    // satisfies the wait at once, even with a timeout of 0.
    while (!(got = events.Take(id, &fired)) && std::chrono::steady_clock::now() < until) {
        win::MSG msg;
        // With an empty queue, WaitMessage blocks until a message arrives. The 20 ms timer
        // guarantees that one comes, so the deadline is rechecked at least that often.
        if (!win::PeekMessage(&msg, nullptr, 0, 0, win::PM_REMOVE)) {
            win::WaitMessage();
            continue;
        }
        // WM_QUIT ends the wait early. With no event taken, it then fails with the timeout
        // message.
        if (msg.message == win::WM_QUIT) break;
        win::TranslateMessage(&msg);
        win::DispatchMessage(&msg);
    }
    // The timer is removed on every way out of the loop, before success or failure is reported.
    win::KillTimer(nullptr, timer);
    if (!got) return Fail(step + ": the event did not come within " + std::to_string(timeoutMs) + " ms");
    std::string line;
    // The arguments are printed in order, separated by tabs. An event without arguments prints an
    // empty line.
    for (size_t i = 0; i < fired.args.size(); ++i) line += (i ? "\t" : "") + DisplayText(fired.args[i]);
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    return 0;
}

// The hidden window that holds the control.
win::HWND MakeHostWindow() {
    win::WNDCLASS wc;
    // The class is registered only the first time, and the window is sized to match the area
    // Create gives the control.
    if (!win::GetClassInfo(nullptr, "QvDispatchHost", &wc)) {
        wc = win::WNDCLASS{};
        wc.lpfnWndProc = win::DefWindowProc;
        wc.lpszClassName = "QvDispatchHost";
        win::RegisterClass(wc);
    }
    return win::CreateWindowEx(0, "QvDispatchHost", "QvPackWnd", win::WS_POPUP, 0, 0, 256, 280, nullptr, nullptr,
                               nullptr, nullptr);
}

// i indexes the first step word. Each step takes its verb and name, and the first failing step
// ends the run with 1. For example, "call Export a b get Status" calls Export with "a" and "b",
// then reads Status.
int RunSteps(IDispatch* control, EventRecorder& events, int argc, char** argv, int i) {
    while (i < argc) {
        std::string verb = argv[i++];
        if (i >= argc) return Fail(verb + ": a name is missing");
        std::string name = argv[i++];
        if (verb == "wait") {
            long timeoutMs = 10000;
            if (i < argc && !IsStepWord(argv[i])) {
                if (!ParseNumber(argv[i], &timeoutMs) || timeoutMs < 0)
                    return Fail("wait " + name + ": \"" + argv[i] + "\" is no time in ms");
                ++i;
            }
            if (int rc = Wait(control, events, name, timeoutMs)) return rc;
            continue;
        }
        std::vector<Variant> args;
        InvokeKind kind = InvokeKind::PropertyGet;
        std::string step = verb + " " + name;
        if (verb == "put") {
            // The name is split at its first '=', so "Title=a=b" sets Title to "a=b". The value is
            // always passed as a string.
            size_t eq = name.find('=');
            if (eq == std::string::npos) return Fail(step + ": expected NAME=VALUE");
            args.push_back(Variant::String(name.substr(eq + 1)));
            name.resize(eq);
            kind = InvokeKind::PropertyPut;
        } else if (verb == "call") {
            kind = InvokeKind::Method;
            while (i < argc && !IsStepWord(argv[i])) args.push_back(Variant::String(argv[i++]));
        } else if (verb != "get") {
            return Fail("unknown step \"" + verb + "\" (get, put, call or wait)");
        }
        DISPID id = 0;
        if (HRESULT hr = control->GetIDOfName(name, &id); Failed(hr)) return Fail(step + ": " + DescribeResult(hr));
        Variant result;
        unsigned argError = 0;
        HRESULT hr = control->Invoke(id, kind, args, &result, &argError);
        if (Failed(hr)) {
            // The control reports argument positions from 0, so the number is shown 1-based for
            // these two kinds of error only.
            std::string where = (hr == DISP_E_TYPEMISMATCH || hr == DISP_E_OVERFLOW)
                                    ? " (argument " + std::to_string(argError + 1) + ")"
                                    : "";
            return Fail(step + ": " + DescribeResult(hr) + where);
        }
        // Puts print nothing, and neither does an empty result, so the number of output lines can
        // be smaller than the number of steps.
        if (kind != InvokeKind::PropertyPut && !result.empty()) std::printf("%s\n", DisplayText(result).c_str());
        std::fflush(stdout);
    }
    return 0;
}

// The steps run in order: class id, instance, host window, InitNew, control window, then Advise. A
// failed Advise does not stop the run; with cookie left at 0 no events are recorded, so wait steps
// then time out. Unadvise, Release and DestroyWindow run whatever rc is.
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
    EventRecorder events;
    uint32_t cookie = 0;
    if (!host || Failed(control->InitNew()) || Failed(control->CreateControlWindow(host, area, nullptr)))
        rc = Fail("create " + classText + ": the control's window cannot be made");
    else if (Failed(control->Advise(&events, &cookie)))
        cookie = 0;
    if (rc == 0) rc = RunSteps(control, events, argc, argv, i);
    if (cookie) control->Unadvise(cookie);
    control->Release();
    if (host) win::DestroyWindow(host);
    return rc;
}

}  // namespace

// Options must come before the command: the loop stops at the first argument not starting with
// '-'. Every option except --help takes a value, and a repeated option overwrites the earlier one.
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
    // Both a command and its target are required, or the usage is shown with status 2.
    if (i + 1 >= argc) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string verb = argv[i], target = argv[i + 1];
    if (verb == "register" || verb == "unregister") {
        // Exactly one library may follow, for example "register a.dll b.dll" fails.
        if (i + 2 != argc) return Fail(verb + " takes one library");
        HRESULT hr = RegisterLibrary(target, verb == "unregister", &error);
        if (Failed(hr)) return Fail(verb + " " + target + ": " + (error.empty() ? DescribeResult(hr) : error));
        return 0;
    }
    if (verb != "create") return Fail("unknown command \"" + verb + "\" (register, unregister or create)");
    // The answers are installed only for create, and before the control exists, so dialogs shown
    // during creation are answered too.
    qvdispatch::InstallAnswers(save, option, box, device);
    return Create(target, argc, argv, i + 2);
}
