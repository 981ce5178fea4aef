// albumview: one album panel in a window of its own over an album root, as a control shows
// it (headless, or on the X display with QV_PRESENTER=x11); prints "listed N" once the
// current category is listed, then saves the window (--capture) and keeps it up (--hold).
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "album/data/FolderTrash.h"
#include "album/window/AlbumContent.h"
#include "platform/win/Png.h"
#include "platform/win/User.h"

namespace {

using namespace platform::win;

const char kUsage[] =
    "usage: albumview --skins DIR --root DIR [--type models|scripts|cards|frames] [--layout FILE.cnt]\n"
    "                 [--toolbar FILE.cnt] [--category DIR] [--select FILE] [--report] [--capture OUT.png]\n"
    "                 [--hold MS]\n"
    "Shows the album of ROOT (its sub-folders are the categories) with the skins of DIR\n"
    "(album-3.cnt and toolbar3.cnt unless told otherwise). Nothing is deleted: the album's\n"
    "trash is the folder .albumview-trash in ROOT's parent folder.\n";

// Maps the --type word to its index in the order models, scripts, cards, frames; that index is
// passed on as the display type. Any other word gives -1.
int TypeOf(const std::string& name) {
    const char* names[] = {"models", "scripts", "cards", "frames"};
    for (int i = 0; i < 4; ++i)
        if (name == names[i]) return i;
    return -1;
}

// Serves the window messages for `ms` milliseconds. Waiting through the message queue (a
// timer wakes it) is what lets the display's mouse and key events in.
void PumpFor(int ms) {
    // A steady clock is used so that changes to the wall clock do not shorten or stretch the wait.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // A thread timer with no window posts a timer message every 10 ms. This makes WaitMessage
    // return at least that often, so the deadline is rechecked even when no display events arrive.
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, nullptr);
    MSG m;
    while (std::chrono::steady_clock::now() < until) {
        if (!PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            WaitMessage();
            continue;
        }
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    KillTimer(nullptr, timer);
}

}  // namespace

int main(int argc, char** argv) {
    // Defaults: the skin files are album-3.cnt and toolbar3.cnt, the type is 0 (models), and there
    // is no hold.
    std::string skins, root, layout = "album-3.cnt", toolbar = "toolbar3.cnt", category, select, capture;
    int type = 0, hold = 0;
    bool report = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument as the option's value and moves i past it. It returns false when
        // the option is the last argument, which sends the option to the bad-argument branch.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--report") {
            report = true;
        } else if ((a == "--skins" && value(skins)) || (a == "--root" && value(root)) ||
                   (a == "--layout" && value(layout)) || (a == "--toolbar" && value(toolbar)) ||
                   (a == "--category" && value(category)) || (a == "--select" && value(select)) ||
                   (a == "--capture" && value(capture))) {
        } else if (a == "--type" && value(v) && TypeOf(v) >= 0) {
            // An unknown type word fails the condition above and ends in the bad-argument error,
            // so type only ever holds 0 to 3.
            type = TypeOf(v);
        } else if (a == "--hold" && value(v)) {
            // atoi gives 0 for non-numeric text, so a malformed --hold value simply means no hold.
            hold = std::atoi(v.c_str());
        } else {
            std::fprintf(stderr, "albumview: bad argument '%s' (see --help)\n", a.c_str());
            return 2;
        }
    }
    if (skins.empty() || root.empty()) {
        std::fprintf(stderr, "albumview: --skins and --root are needed (see --help)\n");
        return 2;
    }
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    // Trailing slashes have already been stripped, so the last slash separates ROOT from its
    // parent. For example, "/data/album/" gives the trash "/data/.albumview-trash". A ROOT with no
    // slash puts the trash in the current folder.
    const size_t slash = root.find_last_of('/');
    album::FolderTrash trash((slash == std::string::npos ? std::string(".") : root.substr(0, slash)) +
                             "/.albumview-trash");

    // A bare popup host, 660 by 440 at the origin, that uses the default window procedure; the
    // album panel is created as its child.
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "AlbumViewHost";
    RegisterClass(wc);
    HWND host = CreateWindowEx(0, "AlbumViewHost", "Album", WS_POPUP | WS_VISIBLE, 0, 0, 660, 440, nullptr, nullptr,
                               nullptr, nullptr);
    // trash is declared before view, so on every return path view is destroyed first and never
    // holds a dangling trash pointer.
    auto view = std::make_unique<album::CAlbumContent>(nullptr, &trash);
    // The layout is loaded from the skins folder. On failure, lastErrorDetail gives the reason,
    // which is printed after the file's path.
    if (!view->Create(host, 0, 0, WS_CHILD, skins.c_str(), layout.c_str(), skins.c_str(), ".bmp",
                      panel::kNoWindowRegion)) {
        std::fprintf(stderr, "albumview: %s/%s: %s\n", skins.c_str(), layout.c_str(), view->lastErrorDetail().c_str());
        return 1;
    }
    view->ShowContent(SW_SHOW);
    view->SetMessageBoxContent(skins, "message.cnt", skins, ".bmp");
    view->SetToolbarContent(skins, toolbar, ".bmp");
    view->SetCategoryBkImage(skins + "/catbg_bg.bmp");
    view->SetThumbnailBkImage(skins + "/thumbbg_bg.bmp");
    view->SetCategoryIniFile(root + "/album.ini");
    view->SetDisplayType(type);
    // A preselection is made only when --category was given; the item to select may be empty.
    if (!category.empty()) view->SetPreSelectInfo(category, select);
    view->SetupSkins();
    // All the skin and file settings above are made before PrepareRoot and FillAlbum run.
    if (!view->PrepareRoot()) {
        std::fprintf(stderr, "albumview: %s: cannot prepare the album root\n", root.c_str());
        return 1;
    }
    if (!view->FillAlbum()) {
        std::fprintf(stderr, "albumview: %s: cannot fill the album (%s)\n", root.c_str(), toolbar.c_str());
        return 1;
    }
    // Polls about every 10 ms. waited counts only the time spent pumping, so the tool gives up
    // after roughly 30 s of listing.
    for (int waited = 0; !view->core().ListingComplete(); waited += 10) {
        if (waited > 30000) {
            std::fprintf(stderr, "albumview: %s: the listing did not end within 30 s\n", root.c_str());
            return 1;
        }
        PumpFor(10);
    }
    // The --report toggle is applied only once the listing is complete.
    if (report) view->core().sink().ToggleView();
    // A further 100 ms of messages lets the toggle and any pending redraws take effect before the
    // count is printed and the window is captured.
    PumpFor(100);
    std::printf("listed %d\n", view->ItemCount() - 1);
    // The flush makes the line reach a reader on a pipe before the hold begins.
    std::fflush(stdout);
    if (!capture.empty()) {
        // UpdateWindow forces any pending paint to run before the window is composed into a
        // picture.
        UpdateWindow(host);
        auto picture = ComposeWindow(host);
        if (!picture || !WritePng(capture, *picture, true)) {
            std::fprintf(stderr, "albumview: %s: cannot write the capture\n", capture.c_str());
            return 1;
        }
    }
    // With a hold of 0, PumpFor returns at once because the deadline is already reached.
    PumpFor(hold);
    // The panel is torn down while its host window still exists; the host is destroyed afterwards.
    view.reset();
    DestroyWindow(host);
    return 0;
}
