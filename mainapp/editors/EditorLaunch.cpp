/*
 * Turns a QVZOLAUNCHINFO request into keys of the shared request file, then starts the matching
 * editor or brings a running one forward. Each Launch function first refuses overlong or
 * multi-line fields through Fits. It then builds a list of Change callbacks and applies them in
 * one UpdateProfile call through WriteRequest. Only after that does it activate or start the
 * program, so the request is already there when the editor looks. A started process is waited for
 * on a detached thread.
 */
#include "mainapp/editors/EditorLaunch.h"

#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "framework/QVZOProcBase.h"
#include "mainapp/editors/EditorFiles.h"
#include "platform/diag/Diagnostics.h"
#include "platform/io/IniFile.h"
#include "platform/win/User.h"
#include "platform/win/WinStyles.h"
#include "platform/win/ipc/Rendezvous.h"
#include "platform/win/process/ProcessLauncher.h"

namespace mainapp::editors {

using namespace platform::win;

namespace {

using Change = std::function<void(platform::io::IniFile&)>;

std::string Text(const char* s) { return s ? std::string(s) : std::string(); }
// A null or empty field becomes "-", so the key is always written with a value.
std::string OrDash(const char* s) { return s && *s ? std::string(s) : std::string("-"); }

// Writes the request's keys in one locked, atomic change of the request file.
void WriteRequest(const std::vector<Change>& changes) {
    // A failed write is only logged; the caller still goes on to launch the editor.
    std::string error;
    const std::string file = RequestFilePath(&error);
    if (file.empty() || !platform::io::UpdateProfile(
                            file,
                            [&](platform::io::IniFile& ini) {
                                for (const Change& c : changes) c(ini);
                            },
                            &error))
        platform::diag::Print("editor request not written: " + error + "\n");
}

Change Set(const char* section, const char* key, const std::string& value) {
    // The lambda copies the pointers and the string. Every caller passes string literals for
    // section and key, so the pointers outlive the deferred call.
    return [=](platform::io::IniFile& ini) { ini.SetString(section, key, value); };
}
Change Remove(const char* section, const char* key) {
    return [=](platform::io::IniFile& ini) { ini.DeleteKey(section, key); };
}

std::string InstallFile(const char* name) {
    // A path that does not fit the buffer or cannot be found gives an empty string, which Start
    // refuses.
    char path[4096];
    return CQVZOProcBase::GetInstallPath(name, path, int(sizeof path)) ? std::string(path) : std::string();
}

bool Start(const std::string& program, std::vector<std::string> args, bool inEditorFolder) {
    if (program.empty()) return false;
    LaunchRequest request;
    request.argv.push_back(program);
    for (std::string& a : args) request.argv.push_back(std::move(a));
    if (inEditorFolder) request.workingDir = program.substr(0, program.find_last_of('/'));
    std::string error;
    int pid = 0;
    if (StartProcess(request, &pid, &error)) {
        // The detached thread waits on the child so this call returns at once.
        if (pid > 0) std::thread([pid] { WaitProcess(pid); }).detach();
        return true;
    }
    platform::diag::Print("editor not started: " + program + ": " + error + "\n");
    return false;
}

// Brings a running editor of this process or of another one to the front.
bool ActivateRunning(const char* className, const char* title) {
    // A window of this process is looked for first, then one in another process through the window
    // server, with a limit of 500.
    if (HWND local = FindWindow(className, title)) {
        if (IsIconic(local)) ShowWindow(local, SW_RESTORE);
        SetForegroundWindow(local);
        return true;
    }
    ipc::RemoteWindow remote;
    if (!ipc::FindRemoteWindow(className, title, &remote, 500)) return false;
    ipc::RestoreRemoteWindow(remote);
    return true;
}

// A request field the request file can hold on one line: shorter than 1024 characters,
// without line breaks. Longer or broken ones are refused whole, never cut.
bool Fits(const char* s) {
    // A null field fits, as nothing is written for it.
    if (!s) return true;
    const size_t n = std::strlen(s);
    return n < 1024 && std::strpbrk(s, "\r\n") == nullptr;
}
bool Fits(const QVZOLAUNCHINFO& info) {
    return Fits(info.lpszModel) && Fits(info.lpszScript) && Fits(info.lpszImport) && Fits(info.lpszCategory);
}

}  // namespace

int LaunchDovazoz(QVZOLAUNCHINFO* info) {
    if (!info || !Fits(*info)) return 0;
    // Category is written for every call. Because WriteRequest runs before the `handled` check, an
    // unknown function still writes it and then answers 0.
    std::vector<Change> request{Set(kScriptSection, "Category", OrDash(info->lpszCategory))};
    std::string file;
    bool handled = true;
    switch (info->nFunction) {
        case kLaunchNewModel:
            request.push_back(Set(kFittingSection, "Function", "new"));
            break;
        case kLaunchOpenModel:
            file = Text(info->lpszModel);
            // Opening a model without a file name becomes a request for a new model.
            if (file.empty()) request.push_back(Set(kFittingSection, "Function", "new"));
            break;
        case kLaunchImportPicture:
            file = Text(info->lpszImport);
            break;
        case kLaunchCamera:
            request.push_back(Set(kFittingSection, "Function", "dc"));
            break;
        case kLaunchScanner:
            request.push_back(Set(kFittingSection, "Function", "twain"));
            break;
        default:
            handled = false;
            break;
    }
    WriteRequest(request);
    if (!handled) return 0;
    const std::string program = InstallFile(kFittingProgram);
    // With a file, a new process is always started with the file as its argument, without looking
    // for a running editor.
    if (!file.empty()) return Start(program, {file}, true) ? 1 : 0;
    // Without a file, a running editor is brought forward, and one is started only when none is
    // found.
    if (ActivateRunning(kFittingClass, nullptr)) return 1;
    return Start(program, {}, true) ? 1 : 0;
}

int LaunchExpression(QVZOLAUNCHINFO* info) {
    if (!info || !Fits(*info)) return 0;
    std::vector<Change> request{Set(kScriptSection, "TjmName", OrDash(info->lpszModel)),
                                Set(kScriptSection, "Category", OrDash(info->lpszCategory))};
    const char* function = nullptr;
    switch (info->nFunction) {
        case kLaunchNewScript:
            function = "new";
            break;
        case kLaunchOpenScript:
            if (info->lpszScript && *info->lpszScript) {
                request.push_back(Set(kScriptSection, "TpsName", info->lpszScript));
                function = "tps";
            } else {
                function = "new";
            }
            break;
        case kLaunchRecord:
            function = "rec";
            break;
        case kLaunchImportWave:
            // A null import name removes any ImportName left from an earlier request.
            request.push_back(info->lpszImport ? Set(kScriptSection, "ImportName", info->lpszImport)
                                               : Remove(kScriptSection, "ImportName"));
            function = "wav";
            break;
        case kLaunchText:
            function = "text";
            break;
        case kLaunchCamera:
            function = "dc";
            break;
        default:
            break;
    }
    // An unknown function writes no Function key, but TjmName and Category are still written, and
    // the call answers 0.
    if (function) request.push_back(Set(kScriptSection, "Function", function));
    WriteRequest(request);
    if (!function) return 0;
    if (ActivateRunning(kScriptClass, nullptr)) return 1;
    return Start(InstallFile(kScriptProgram), {}, true) ? 1 : 0;
}

int LaunchWeb(QVZOLAUNCHINFO* info, std::string* refusal) {
    if (refusal) refusal->clear();
    const std::string program = InstallFile(kWebProgram);
    struct stat st{};
    // A program path that is missing, or that names a folder, counts as not installed.
    if (program.empty() || ::stat(program.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
        if (refusal)
            *refusal = "The web page editor is not installed, so the model and the script cannot be published on the "
                       "web from here (" + (program.empty() ? std::string(kWebProgram) : program) + " is missing).";
        return 0;
    }
    if (info && !Fits(*info)) {
        if (refusal)
            *refusal = "The web page editor cannot be asked: a file name of the request is too long or holds a "
                       "line break.";
        return 0;
    }
    const char* model = info ? info->lpszModel : nullptr;
    const char* script = info ? info->lpszScript : nullptr;
    // Empty names remove the keys, so a name from an earlier request cannot be picked up again.
    WriteRequest({model && *model ? Set(kWebSection, "LoadTjmName", model) : Remove(kWebSection, "LoadTjmName"),
                  script && *script ? Set(kWebSection, "LoadTpsName", script) : Remove(kWebSection, "LoadTpsName"),
                  Set(kWebSection, "Revoke PageSmith", "1")});
    // The program is started only when no window with the title is found locally or in another
    // process; whether Start succeeds does not change the result.
    if (!FindWindow(nullptr, kWebTitle)) {
        ipc::RemoteWindow remote;
        if (!ipc::FindRemoteWindow(nullptr, kWebTitle, &remote, 500)) Start(program, {}, false);
    }
    // Time for the editor to pick the request up.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    return 0;
}

}  // namespace mainapp::editors
