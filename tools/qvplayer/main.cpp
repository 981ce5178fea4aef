// qvplayer: plays a model with a script, or with typed text, live in a window of the
// window layer: the voice through the sound layer, the face posed key by key.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "kernel/player/HeadPlayer.h"
#include "kernel/player/WinPlayerWindow.h"
#include "platform/audio/window/SilentPlaybackHint.h"
#include "platform/win/Gdi.h"
#include "platform/win/Png.h"
#include "platform/win/Presenter.h"
#include "platform/win/User.h"
#include "platform/io/DataRootOption.h"
#include "platform/io/FileIO.h"

namespace win = platform::win;

namespace {

// The help text shown for --help, and appended to argument errors.
const char* const kUsage =
    "usage: qvplayer MODEL.tjm SCRIPT.tps [options]\n"
    "       qvplayer MODEL.tjm --say TEXT [options]\n"
    "Plays the script (or speaks the text, \"<...>\" markup allowed) in a 256 x 256 window.\n"
    "  --capture FILE.png   writes the composed screen once MS milliseconds have played\n"
    "  --at MS              when to capture (default 600)\n"
    "  --ready FILE         created (with the presenter's name) once the window shows\n"
    "Settings: QV_PRESENTER (headless or x11), QV_AUDIO (auto, null, alsa[:NAME]).\n";

// The player that paints the window: set once the player exists and cleared before the window is
// destroyed, so a paint before or after just falls through.
kernel::CHeadPlayer* gPlayer = nullptr;

win::LRESULT WindowProc(win::HWND h, win::UINT msg, win::WPARAM w, win::LPARAM l) {
    if (msg == win::WM_PAINT && gPlayer) {
        win::PAINTSTRUCT ps;
        win::HDC dc = win::BeginPaint(h, &ps);
        gPlayer->Paint(dc);
        win::EndPaint(h, &ps);
        return 0;
    }
    // Background erases are reported as done, so nothing is painted over the player's frame
    // between its paints.
    if (msg == win::WM_ERASEBKGND) return 1;
    return win::DefWindowProc(h, msg, w, l);
}

void PumpAll() {
    win::MSG m;
    while (win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE)) {
        win::TranslateMessage(&m);
        win::DispatchMessage(&m);
    }
}

// Counts what playback reports: whether it started, whether the text's end was reached, and how
// many word position events came.
class Player final : public kernel::CHeadPlayer {
public:
    Player() : CHeadPlayer(kernel::MakeShowFaceScene()) {}
    int OnPlayerEvent(int event, int value) override {
        if (event == kernel::kEventStart) started = true;
        if (event == kernel::kEventEndOfText) ended = true;
        if (event == kernel::kEventPosition) ++words;
        (void)value;
        return 1;
    }
    bool started = false, ended = false;
    int words = 0;
};

int Fail(const std::string& what) {
    std::fprintf(stderr, "qvplayer: %s\n", what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // The data root option is taken out of argv before the remaining arguments are parsed.
    if (std::string e; !platform::io::TakeDataRootOption(argc, argv, &e))
        return std::fprintf(stderr, "qvplayer: %s\n", e.c_str()), 2;
    std::string model, script, say, capture, ready;
    int atMs = 600;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument as this option's value; false when the option is the last
        // argument.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string number;
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--say") {
            if (!value(say)) return Fail("--say needs a text");
        } else if (a == "--capture") {
            if (!value(capture)) return Fail("--capture needs a file name");
        } else if (a == "--ready") {
            if (!value(ready)) return Fail("--ready needs a file name");
        } else if (a == "--at") {
            if (!value(number)) return Fail("--at needs milliseconds");
            // A value that is not a number gives 0, so the capture is taken on the first pass of
            // the loop.
            atMs = std::atoi(number.c_str());
        } else if (!a.empty() && a[0] == '-') {
            return Fail("unknown option " + a + "\n" + kUsage);
        } else if (model.empty()) {
            model = a;
        } else if (script.empty()) {
            script = a;
        } else {
            return Fail("too many files\n" + std::string(kUsage));
        }
    }
    // Exactly one of a script and --say is needed: both or neither are refused. An empty --say
    // text counts as none.
    if (model.empty() || (script.empty() == say.empty())) return Fail(std::string("a model and either a script or --say\n") + kUsage);
    // A capture file that is also the model or the script is refused before anything is opened.
    if (const std::string same = platform::io::OutputIsInput(capture, {model, script}); !capture.empty() && !same.empty())
        return Fail(same);

    win::WNDCLASS wc;
    wc.lpfnWndProc = WindowProc;
    wc.lpszClassName = "QvPlayerWindow";
    win::RegisterClass(wc);
    win::HWND window = win::CreateWindowEx(0, "QvPlayerWindow", "qvplayer", win::WS_POPUP, 40, 40, 256, 256, nullptr,
                                           nullptr, nullptr, nullptr);
    if (!window) return Fail("cannot create the window");
    // The order matters: the audio hint before the player, the engine before the window, the
    // window before the model, and the window is shown only once the model is loaded.
    platform::audio::InstallSilentPlaybackHint("qvplayer");
    Player player;
    gPlayer = &player;
    player.InitPlayer(kernel::EspeakEngineFactory());
    if (!player.SetWindow(kernel::MakeWinPlayerWindow(window, player))) return Fail("cannot draw into the window");
    if (!player.LoadModel(model.c_str())) return Fail("cannot load the model '" + model + "'");
    player.SetIdleMode(1);
    win::ShowWindow(window, win::SW_SHOW);
    PumpAll();
    // The ready file is written only after the window is shown and its first messages are handled.
    if (!ready.empty()) {
        if (FILE* f = std::fopen(ready.c_str(), "w")) {
            std::fprintf(f, "%s\n", win::ActivePresenter().name());
            std::fclose(f);
        }
    }
    if (!script.empty()) {
        if (!player.LoadScript(script.c_str(), 1)) return Fail("cannot read the script '" + script + "'");
        player.Play(0);
    } else if (!player.SpeakText(say.c_str())) {
        return Fail("cannot speak: " + player.Engine()->Error());
    }
    // Runs for at most 120 seconds, capturing once at atMs, and stops once the capture is done and
    // playback has started and then stopped. If playback never starts, the loop runs the full two
    // minutes.
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    };
    bool captured = capture.empty();
    while (elapsed() < 120000) {
        PumpAll();
        if (!captured && elapsed() >= atMs) {
            auto screen = win::ComposeScreen(win::RGB(0, 0, 0));
            std::string err;
            if (!win::WritePng(capture, *screen, true, &err)) return Fail(err);
            captured = true;
        }
        if (captured && player.started && !player.IsPlaying()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::printf("played for %lld ms: %d word positions, %s\n", static_cast<long long>(elapsed()), player.words,
                player.ended ? "to the end" : "stopped early");
    // The player is stopped and gPlayer cleared before the window goes, so no late paint reaches a
    // stopped player.
    player.Stop();
    gPlayer = nullptr;
    win::DestroyWindow(window);
    // Success means the end of the text was reached; a stop before it exits with 1.
    return player.ended ? 0 : 1;
}
