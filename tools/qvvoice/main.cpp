// qvvoice: the script editor the main program starts as editor/talkwriter.exe. Opens the
// voice or voice script it is given, else carries out the main program's request; saves
// voice scripts and tells the main program. One instance per user: a second start hands
// its file (or the news of a new request) to the first and exits.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/io/DataRootOption.h"
#include "platform/io/Paths.h"
#include "platform/win/User.h"
#include "platform/win/ipc/Rendezvous.h"
#include "tools/qvvoice/VoiceWindow.h"
#include "voxbench/window/WindowCapture.h"

using namespace platform::win;

namespace {

constexpr const char* kUsage =
    "usage: qvvoice [FILE.wav|FILE.tps] [--capture SHOT.png --at MS] [--data-root DIR]\n"
    "  Opens the voice (imported with lip-sync) or voice script; without a file, carries out\n"
    "  the main program's request in qvcomm.ini. --capture saves the window MS ms after the\n"
    "  file is ready, then exits.\n";

int Fail(const std::string& text) {
    std::fprintf(stderr, "qvvoice: %s\n", text.c_str());
    return 1;
}

// The running first instance gets the file (or nothing: read the request again).
int HandOver(const std::string& file) {
    if (file.size() >= qvvoice::kMaxHandedBytes)
        return Fail(file.substr(0, 60) + "...: the path is too long to hand to the running qvvoice");
    ipc::RemoteWindow first;
    if (!ipc::FindRemoteWindow(qvvoice::kWindowClass, nullptr, &first, 5000))
        return Fail("another qvvoice runs but its window cannot be reached");
    ipc::RestoreRemoteWindow(first);
    LRESULT answer = 0;
    if (!ipc::SendRemoteCopyData(first, 0, qvvoice::kHandOverCode, file.c_str(), uint32_t(file.size() + 1), &answer) || !answer)
        return Fail("the running qvvoice did not take the request");
    return 0;
}

// Serves what is waiting. The end of the program (the window destroyed from outside while a
// box ran its loop, which hands the quit on) stays in the queue for the main loop.
void Pump(qvvoice::VoiceWindow& window) {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            PostQuitMessage(int(m.wParam));
            return;
        }
        if (window.TranslateShortcut(&m)) continue;
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (std::string e; !platform::io::TakeDataRootOption(argc, argv, &e)) return Fail(e);
    std::string file, shot;
    long at = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help") return std::fputs(kUsage, stdout), 0;
        if (a == "--capture" && i + 1 < argc) {
            shot = argv[++i];
        } else if (a == "--at" && i + 1 < argc) {
            char* end = nullptr;
            at = std::strtol(argv[++i], &end, 10);
            if (!end || *end || at < 0 || at > 600000) return Fail(std::string("--at: '") + argv[i] + "' is not 0 to 600000 ms");
        } else if (a.rfind("--", 0) != 0 && file.empty()) {
            file = a;
        } else {
            return std::fputs(kUsage, stderr), 1;
        }
    }
    if (!shot.empty() && at < 0) at = 0;
    if (shot.empty() && at >= 0) return Fail("--at needs --capture");
    if (!file.empty() && file.find('/') != 0) file = std::filesystem::absolute(file).string();

    ipc::SingleInstance instance("qvvoice");
    if (!instance.first() && shot.empty()) return HandOver(file);
    std::string error;
    if (!ipc::StartWindowServer(&error)) std::fprintf(stderr, "qvvoice: not published: %s\n", error.c_str());

    qvvoice::VoiceWindow window;
    // A start with a file of its own leaves the main program's request alone, also when the
    // window's first activation looks for one.
    if (!file.empty()) window.IgnoreCurrentRequest();
    if (!window.Create(20, 20, 980, 500, &error)) return Fail(error);
    window.QuitOnDestroy();
    Pump(window);
    int status = 0;
    if (!file.empty()) {
        if (!window.OpenFile(file)) {
            if (!shot.empty()) return ipc::StopWindowServer(), 1;
            status = 1;
        }
    } else {
        window.FollowRequest();
    }
    if (!shot.empty()) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(at);
        do {
            Pump(window);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (std::chrono::steady_clock::now() < end);
        Pump(window);
        if (!voxbench::window::CaptureWindow(window.hwnd(), shot, &error)) status = Fail(platform::io::AboutFile(shot, "cannot write: " + error));
        ipc::StopWindowServer();
        return status;
    }
    MSG m;
    while (GetMessage(&m, nullptr, 0, 0) > 0) {
        if (window.TranslateShortcut(&m)) continue;
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    ipc::StopWindowServer();
    return 0;
}
