// postplayer: the player that talking-message packages launch. It plays the package's
// script with its model in a window, with the voice. On a display the window stays until
// it is closed; headless (QV_PRESENTER=headless) it plays once and exits at the end.
//   postplayer MODEL.tjm SCRIPT.tps [/m<folder of the package>/]
//   postplayer [OPTIONS] -- MODEL.tjm SCRIPT.tps   (after "--" only file names)
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/player/HeadPlayer.h"
#include "kernel/player/WinPlayerWindow.h"
#include "platform/io/DataRootOption.h"
#include "platform/win/Dialog.h"
#include "platform/win/Gdi.h"
#include "platform/win/Presenter.h"
#include "platform/win/User.h"

namespace win = platform::win;

namespace {

const char* const kUsage =
    "usage: postplayer MODEL.tjm SCRIPT.tps [/m<folder>/]\n"
    "       postplayer [--data-root DIR] -- MODEL.tjm SCRIPT.tps\n"
    "Plays the script with the model in a window; closing the window ends it. Headless\n"
    "(QV_PRESENTER=headless) it plays once. Settings: QV_PRESENTER, QV_AUDIO.\n";

kernel::CHeadPlayer* gPlayer = nullptr;
bool gClosed = false;

win::LRESULT WindowProc(win::HWND h, win::UINT msg, win::WPARAM w, win::LPARAM l) {
    if (msg == win::WM_PAINT && gPlayer) {
        win::PAINTSTRUCT ps;
        win::HDC dc = win::BeginPaint(h, &ps);
        gPlayer->Paint(dc);
        win::EndPaint(h, &ps);
        return 0;
    }
    if (msg == win::WM_ERASEBKGND) return 1;
    if (msg == win::WM_KEYDOWN && w == win::VK_ESCAPE) {
        win::PostMessage(h, win::WM_CLOSE, 0, 0);
        return 0;
    }
    if (msg == win::WM_DESTROY) {
        gClosed = true;
        return 0;
    }
    return win::DefWindowProc(h, msg, w, l);
}

void PumpAll() {
    win::MSG m;
    while (win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE)) {
        win::TranslateMessage(&m);
        win::DispatchMessage(&m);
    }
}

class Player final : public kernel::CHeadPlayer {
public:
    Player() : CHeadPlayer(kernel::MakeShowFaceScene()) {}
    int OnPlayerEvent(int event, int) override {
        if (event == kernel::kEventStart) started = true;
        if (event == kernel::kEventEndOfText) ended = true;
        return 1;
    }
    bool started = false, ended = false;
};

// A load failure: a message box (answered by itself when headless) and stderr.
int Refuse(win::HWND owner, const std::string& what) {
    std::fprintf(stderr, "postplayer: %s\n", what.c_str());
    win::MessageBox(owner, what.c_str(), "Talking message", win::MB_OK | win::MB_ICONERROR);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (std::string e; !platform::io::TakeDataRootOption(argc, argv, &e))
        return std::fprintf(stderr, "postplayer: %s\n", e.c_str()), 2;
    std::string model, script;
    bool namesOnly = false;  // after "--" every argument is a file name
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (!namesOnly && a == "--") {
            namesOnly = true;
            continue;
        }
        if (!namesOnly && (a == "--help" || a == "-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // The package's folder comes after the model and the script: accepted, not needed.
        // Before them, "/media/..." or "/mnt/..." is a path like any other.
        if (!namesOnly && !script.empty() && a.rfind("/m", 0) == 0) continue;
        if (model.empty())
            model = a;
        else if (script.empty())
            script = a;
        else
            return std::fprintf(stderr, "postplayer: too many arguments at '%s'\n%s", a.c_str(), kUsage), 2;
    }
    if (script.empty()) return std::fprintf(stderr, "postplayer: a model and a script are needed\n%s", kUsage), 2;

    const bool headless = std::strcmp(win::ActivePresenter().name(), "headless") == 0;
    win::WNDCLASS wc;
    wc.lpfnWndProc = WindowProc;
    wc.lpszClassName = "PostPlayerWindow";
    win::RegisterClass(wc);
    // A 256 x 256 face under a caption with a close box.
    const win::DWORD style = win::WS_OVERLAPPED | win::WS_CAPTION | win::WS_SYSMENU | win::WS_MINIMIZEBOX;
    win::HWND window = win::CreateWindowEx(0, "PostPlayerWindow", "Talking message", style, 60, 60, 262, 282, nullptr,
                                           nullptr, nullptr, nullptr);
    if (!window) return std::fprintf(stderr, "postplayer: cannot create the window\n"), 1;
    Player player;
    gPlayer = &player;
    player.InitPlayer(kernel::EspeakEngineFactory());
    if (!player.SetWindow(kernel::MakeWinPlayerWindow(window, player))) return Refuse(window, "cannot draw into the window");
    if (!player.LoadModel(model.c_str())) return Refuse(window, "cannot load the model \"" + model + "\"");
    player.SetIdleMode(1);
    win::ShowWindow(window, win::SW_SHOW);
    PumpAll();
    if (!player.LoadScript(script.c_str(), 1)) return Refuse(window, "cannot load the script \"" + script + "\"");
    player.Play(0);
    const auto start = std::chrono::steady_clock::now();
    // The loop sleeps until a message, an event of the display or this tick comes; the tick
    // lets it see that the player has stopped.
    win::SetTimer(window, 1, 50, nullptr);
    while (!gClosed) {
        PumpAll();
        if (gClosed) break;
        if (headless && player.started && !player.IsPlaying()) break;
        if (headless && std::chrono::steady_clock::now() - start > std::chrono::minutes(10)) break;
        win::WaitMessage();
    }
    player.Stop();
    gPlayer = nullptr;
    if (!gClosed) win::DestroyWindow(window);
    return headless && !player.ended ? 1 : 0;
}
