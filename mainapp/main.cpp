// QVZOMain: the program the user starts. One copy runs; a second start hands its request
// to the first and ends. The machine's minimum is checked, then the main host window runs.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "mainapp/InstanceGate.h"
#include "mainapp/MainHostDlg.h"
#include "mainapp/MainOptions.h"
#include "mainapp/MainStrings.h"
#include "mainapp/RequirementCheck.h"
#include "mainapp/uiscript/UiScriptRunner.h"
#include "platform/io/DataRootOption.h"
#include "platform/io/LargeBlockHeap.h"
#include "platform/io/UserFolders.h"
#include "platform/win/Dialog.h"
#include "platform/win/User.h"

namespace win = platform::win;

// Exits with 2 for bad arguments or a bad UI script, 1 when the instance gate or the hand-over
// fails, 0 after a hand-over, and otherwise with the host's status.
int main(int argc, char** argv) {
    platform::io::PrepareHeapForLargeBlocks();
    std::string error;
    if (!platform::io::TakeDataRootOption(argc, argv, &error)) {
        std::fprintf(stderr, "QVZOMain: %s\n", error.c_str());
        return 2;
    }
    mainapp::MainOptions options;
    if (!mainapp::ParseMainOptions(argc, argv, &options, &error)) {
        std::fprintf(stderr, "QVZOMain: %s\n%s", error.c_str(), mainapp::kMainUsage);
        return 2;
    }
    if (options.help) {
        std::fputs(mainapp::kMainUsage, stdout);
        return 0;
    }
    // Captures options by reference and writes only when the trace option is set.
    auto trace = [&options](const std::string& line) {
        if (options.trace) std::fprintf(stderr, "%s\n", line.c_str());
    };
    const mainapp::MainStrings strings(platform::io::InstallFolder());
    std::vector<mainapp::uiscript::UiCommand> script;
    // The UI script is loaded before the instance gate, so a broken script fails with status 2
    // even when another copy is running.
    if (!options.uiScript.empty()) {
        auto commands = mainapp::uiscript::LoadUiScript(options.uiScript, &error);
        if (!commands) {
            std::fprintf(stderr, "QVZOMain: %s\n", error.c_str());
            return 2;
        }
        script = std::move(*commands);
    }

    mainapp::InstanceGate gate;
    if (gate.unusable()) {
        std::fprintf(stderr, "QVZOMain: cannot start: %s (the rendezvous folder must be yours, mode 0700)\n",
                     gate.error().c_str());
        return 1;
    }
    if (!gate.first()) {
        // A model or script is passed on only when the file manager is not requested. The trace
        // line records which of the three request kinds is handed over.
        const bool files = !options.openFileManager && (!options.model.empty() || !options.script.empty());
        trace(std::string("hand over ") + (options.openFileManager ? "3" : files ? "4" : "2"));
        if (!mainapp::InstanceGate::HandOver(options.openFileManager, options.model, options.script, &error)) {
            std::fprintf(stderr, "QVZOMain: another copy runs, but %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    // A nonzero result is the failed requirement, and the same number serves as the string id of
    // the message shown.
    if (const uint32_t failed = mainapp::FailedRequirement(mainapp::SystemProbe())) {
        trace("box " + strings.Get(failed));
        win::MessageBox(nullptr, strings.Get(failed).c_str(), strings.Get(1011).c_str(),
                        win::MB_OK | win::MB_SETFOREGROUND);
        return mainapp::CMainHostDlg::kFatalStatus;
    }
    mainapp::HostServices services;
    services.trace = trace;
    int status = 0;
    {
        mainapp::CMainHostDlg host(options, services);
        std::unique_ptr<mainapp::uiscript::UiScriptRunner> runner;
        if (!options.uiScript.empty()) {
            runner = std::make_unique<mainapp::uiscript::UiScriptRunner>(options.uiScript, std::move(script), host, trace);
            runner->Install();
        }
        const win::INT_PTR result = host.RunModal();
        // A negative dialog result is reported as status 1.
        status = result < 0 ? 1 : int(result);
    }
    trace("exit " + std::to_string(status));
    return status;
}
