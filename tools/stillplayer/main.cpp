// stillplayer: the player that frame packages launch. It shows the package's picture frame
// as a shaped window with the talking head inside, placed as the package says, and plays
// the script with its voice. On a display a click plays (again), Space pauses, Esc or a
// right-click closes; headless (QV_PRESENTER=headless) it plays once and exits at the end.
//   stillplayer ["/p"] ["/l"] INFO.ini MODEL.tjm SCRIPT.tps [/m<folder of the package>/]
//               [--capture FRAME.png --at MS]
//   stillplayer [OPTIONS] -- INFO.ini MODEL.tjm SCRIPT.tps   (after "--" only file names)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>

#include "frameplayer/StillPlayer.h"
#include "platform/io/DataRootOption.h"
#include "platform/io/FileIO.h"
#include "platform/win/Dialog.h"
#include "platform/win/Gdi.h"
#include "platform/win/Png.h"
#include "platform/win/Presenter.h"
#include "platform/win/Surface.h"
#include "platform/win/User.h"
#include "platform/win/WinKeys.h"
#include "tools/stillplayer/FramePackageInfo.h"

namespace win = platform::win;

namespace {

const char* const kUsage =
    "usage: stillplayer [/p] [/l] INFO.ini MODEL.tjm SCRIPT.tps [/m<folder>/] [--capture FRAME.png --at MS]\n"
    "       stillplayer [/p] [/l] [--capture FRAME.png --at MS] -- INFO.ini MODEL.tjm SCRIPT.tps\n"
    "After \"--\" every argument is a file name, never an option.\n"
    "Plays the script with the model inside the picture frame that INFO.ini's [info] section\n"
    "names (content, rgn, mask: plain names in INFO.ini's folder). /p starts at once, /l loops.\n"
    "On a display a click plays, Space pauses, Esc or a right-click closes; headless\n"
    "(QV_PRESENTER=headless) it plays once. --capture writes the frame at MS milliseconds of\n"
    "the script as a PNG and ends. Settings: QV_PRESENTER, QV_AUDIO.\n";

const char* const kCaption = "Talking frame";

class ProgramPlayer final : public frameplayer::CStillPlayer {
public:
    using CStillPlayer::CStillPlayer;
    int OnPlay() override {
        started = true;
        return 1;
    }
    int OnMouseUp(unsigned, int, int) override {
        if (!IsPlaying()) Play();
        return 1;
    }
    int OnMouseDown(unsigned flags, int, int) override {
        if (flags & win::MK_RBUTTON) closed = true;
        return 1;
    }
    int OnKeyDown(int key) override {
        if (key == int(win::VK_ESCAPE)) closed = true;
        if (key == int(win::VK_SPACE)) IsPlaying() ? Pause() : Play();
        if (key == int(win::VK_RETURN)) Play();
        return 1;
    }
    bool started = false, closed = false;
};

void PumpAll() {
    win::MSG m;
    while (win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE)) {
        win::TranslateMessage(&m);
        win::DispatchMessage(&m);
    }
}

// A file it cannot use: a message box (answered by itself when headless) and stderr.
int Refuse(win::HWND owner, const std::string& what) {
    std::fprintf(stderr, "stillplayer: %s\n", what.c_str());
    win::MessageBox(owner, what.c_str(), kCaption, win::MB_OK | win::MB_ICONERROR);
    return 1;
}

bool EqualsNoCase(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

}  // namespace

int main(int argc, char** argv) {
    if (std::string e; !platform::io::TakeDataRootOption(argc, argv, &e))
        return std::fprintf(stderr, "stillplayer: %s\n", e.c_str()), 2;
    std::string ini, model, script, capture;
    bool autoPlay = false, loop = false;
    int atMs = -1;
    bool namesOnly = false;  // after "--" every argument is a file name
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (namesOnly) {
            if (ini.empty())
                ini = a;
            else if (model.empty())
                model = a;
            else if (script.empty())
                script = a;
            else
                return std::fprintf(stderr, "stillplayer: too many arguments at '%s'\n%s", a.c_str(), kUsage), 2;
            continue;
        }
        if (a == "--") {
            namesOnly = true;
            continue;
        }
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "--capture" || a == "--at") {
            if (i + 1 >= argc) return std::fprintf(stderr, "stillplayer: %s needs a value\n", a.c_str()), 2;
            const std::string v = argv[++i];
            if (a == "--capture") {
                capture = v;
            } else {
                char* end = nullptr;
                const long ms = std::strtol(v.c_str(), &end, 10);
                if (v.empty() || *end || ms < 0 || ms > 24L * 3600 * 1000)
                    return std::fprintf(stderr, "stillplayer: --at '%s' is not a time in milliseconds\n", v.c_str()), 2;
                atMs = int(ms);
            }
            continue;
        }
        if (EqualsNoCase(a, "/p")) {
            autoPlay = true;
        } else if (EqualsNoCase(a, "/l")) {
            loop = true;
        } else if (!script.empty() && a.size() >= 2 && (a.compare(0, 2, "/m") == 0 || a.compare(0, 2, "/M") == 0)) {
            // The package's folder comes after the three files: accepted, not needed. Before
            // them, "/media/..." or "/mnt/..." is a path like any other.
        } else if (ini.empty()) {
            ini = a;
        } else if (model.empty()) {
            model = a;
        } else if (script.empty()) {
            script = a;
        } else {
            return std::fprintf(stderr, "stillplayer: too many arguments at '%s'\n%s", a.c_str(), kUsage), 2;
        }
    }
    if (script.empty()) return std::fprintf(stderr, "stillplayer: a frame ini, a model and a script are needed\n%s", kUsage), 2;
    if (capture.empty() != (atMs < 0)) return std::fprintf(stderr, "stillplayer: --capture and --at go together\n"), 2;
    if (const std::string same = platform::io::OutputIsInput(capture, {ini, model, script}); !capture.empty() && !same.empty())
        return std::fprintf(stderr, "stillplayer: %s\n", same.c_str()), 1;

    const bool headless = std::strcmp(win::ActivePresenter().name(), "headless") == 0;
    stillplayer::FramePackageInfo frame;
    std::string why;
    if (!stillplayer::ReadFramePackageInfo(ini, frame, &why)) return Refuse(nullptr, why);
    frame.player.loop = loop && !headless && capture.empty();
    frame.player.autoPlay = 0;

    ProgramPlayer player(&frame.player, nullptr);
    if (!player.Create(nullptr, win::WS_POPUP)) return Refuse(nullptr, "the frame cannot be shown: " + player.LastError());
    player.SetEditInfo(&frame.edit);
    // In the middle of the screen.
    const int w = player.Layout().Width(), h = player.Layout().Height();
    const int sw = win::GetSystemMetrics(win::SM_CXSCREEN), sh = win::GetSystemMetrics(win::SM_CYSCREEN);
    win::SetWindowPos(player.Window(), nullptr, sw > w ? (sw - w) / 2 : 0, sh > h ? (sh - h) / 2 : 0, 0, 0,
                      win::SWP_NOSIZE | win::SWP_NOZORDER);
    if (capture.empty()) {
        player.Show(win::SW_SHOW);
        PumpAll();
    }
    if (!player.LoadTJM(model.c_str(), 1)) return Refuse(player.Window(), "cannot load the model \"" + model + "\"");
    if (!player.LoadTPS(script.c_str(), 1)) return Refuse(player.Window(), "cannot load the script \"" + script + "\"");

    if (!capture.empty()) {
        frameplayer::PixelPlane shot;
        if (!player.RenderFrameAt(atMs, shot)) return Refuse(nullptr, "cannot draw the frame");
        win::Surface surface(shot.width, shot.height);
        surface.pixels() = shot.pixels;
        if (!win::WritePng(capture, surface, true, &why))
            return std::fprintf(stderr, "stillplayer: %s: %s\n", capture.c_str(), why.c_str()), 1;
        return 0;
    }
    if (autoPlay || headless) player.Play();
    // Headless: until the end of the script; a play that stopped without reaching it, or
    // never started, ends with an error.
    const auto start = std::chrono::steady_clock::now();
    auto silentSince = start;
    // The loop sleeps until a message, an event of the display or the tick of this timer
    // comes; the tick lets it see that the play has ended.
    const win::UINT_PTR tick = win::SetTimer(nullptr, 0, 50, nullptr);
    while (!player.closed && win::IsWindow(player.Window())) {
        PumpAll();
        const auto now = std::chrono::steady_clock::now();
        if (player.IsPlaying()) silentSince = now;
        if (headless && player.ReachedEnd()) break;
        if (headless && now - silentSince > std::chrono::seconds(player.started ? 3 : 30)) break;
        if (headless && now - start > std::chrono::minutes(10)) break;
        win::WaitMessage();
    }
    win::KillTimer(nullptr, tick);
    player.Stop();
    if (headless && !player.ReachedEnd()) return std::fprintf(stderr, "stillplayer: the script did not play to its end\n"), 1;
    return 0;
}
