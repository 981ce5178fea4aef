// first_window: how long a program takes from its launch to its first window on the X display,
// and to the first picture in it. It watches the root window for the first top-level window
// that is mapped, so that any X program (ours or a peer such as xmessage) is timed the same way
// (on a display without a window manager, where that window is the program's own). With
// --picture it then reads the window back every 2 ms until it holds a picture: more than one
// colour, where a window whose program has not drawn yet is all its background (timed at the
// start of the read that finds it: a busy server takes long to hand a big window over). With --look it
// reads the window once, right after the map, and says whether it held a picture then
// ("picture") or not yet ("blank"). With --ready FILE it also waits until FILE is not empty
// (our programs write it at their first paint). With --title WORDS only a window whose title
// holds WORDS counts (the one a person waits for, not a box or helper shown before it). With
// --box X,Y,W,H the picture looked for is that rectangle of the window (a picture's own box in
// it, such as a face): it holds a picture when it shows more than one colour and is not mostly
// white, the blank of a box not drawn yet. It prints the milliseconds to the map, with
// --ready to the paint, with --picture to the picture (in that order; --look's word last), then
// ends the program.
//   first_window [--ready FILE] [--title WORDS] [--box X,Y,W,H] [--picture] [--look] -- PROGRAM [ARG...]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

extern char** environ;

namespace {

double Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

bool NotEmpty(const std::string& path) {
    struct stat s{};
    return ::stat(path.c_str(), &s) == 0 && s.st_size > 0;
}

int Usage() {
    std::fputs("usage: first_window [--ready FILE] [--title WORDS] [--box X,Y,W,H] [--picture] [--look] -- PROGRAM [ARG...]\n",
               stderr);
    return 2;
}

// A window that went away meanwhile is read as no picture.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

struct Box {
    int x = 0, y = 0, width = 0, height = 0;  // width 0: the whole window
};

// True when the box holds a picture: the whole box read at once, its white pixels counted.
bool BoxHoldsPicture(Display* display, Window window, const Box& box) {
    XImage* image = XGetImage(display, window, box.x, box.y, unsigned(box.width), unsigned(box.height), AllPlanes, ZPixmap);
    if (!image) return false;
    const unsigned long first = XGetPixel(image, 0, 0);
    const unsigned long white = image->red_mask | image->green_mask | image->blue_mask;
    bool more = false;
    long whites = 0;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            const unsigned long p = XGetPixel(image, x, y) & white;
            more = more || p != (first & white);
            whites += p == white;
        }
    XDestroyImage(image);
    return more && whites * 2 < long(box.width) * long(box.height);
}

// True when the window shows more than one colour (or, with a box, the box a picture). It is
// read in bands from the top, so that a window with a picture is known after a small read:
// the whole of a large window takes the server tens of milliseconds to hand over on a busy
// machine.
bool HoldsPicture(Display* display, Window window, const Box& box) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display, window, &a) || a.map_state != IsViewable || a.width <= 0 || a.height <= 0)
        return false;
    if (box.width > 0)
        return box.x >= 0 && box.y >= 0 && box.height > 0 && box.x + box.width <= a.width &&
               box.y + box.height <= a.height && BoxHoldsPicture(display, window, box);
    constexpr int kBand = 16;
    bool known = false, more = false;
    unsigned long first = 0;
    for (int top = 0; top < a.height && !more; top += kBand) {
        const int rows = a.height - top < kBand ? a.height - top : kBand;
        XImage* image = XGetImage(display, window, 0, top, unsigned(a.width), unsigned(rows), AllPlanes, ZPixmap);
        if (!image) return false;
        if (!known) first = XGetPixel(image, 0, 0), known = true;
        if (image->bits_per_pixel == 32) {  // (the usual depth, read straight)
            const uint32_t mask = uint32_t(image->red_mask | image->green_mask | image->blue_mask);
            for (int y = 0; y < image->height && !more; ++y) {
                const auto* row = reinterpret_cast<const uint32_t*>(image->data + size_t(y) * size_t(image->bytes_per_line));
                for (int x = 0; x < image->width && !more; ++x) more = ((row[x] ^ uint32_t(first)) & mask) != 0;
            }
        } else {
            for (int y = 0; y < image->height && !more; ++y)
                for (int x = 0; x < image->width && !more; ++x) more = XGetPixel(image, x, y) != first;
        }
        XDestroyImage(image);
    }
    return more;
}

bool TitleHolds(Display* display, Window window, const std::string& words) {
    char* name = nullptr;
    if (!XFetchName(display, window, &name) || !name) return false;
    const bool holds = std::strstr(name, words.c_str()) != nullptr;
    XFree(name);
    return holds;
}

}  // namespace

int main(int argc, char** argv) {
    std::string ready, title;
    bool picture = false, look = false;
    Box box;
    int i = 1;
    for (; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            ++i;
            break;
        }
        if (std::strcmp(argv[i], "--ready") == 0 && i + 1 < argc) {
            ready = argv[++i];
        } else if (std::strcmp(argv[i], "--picture") == 0) {
            picture = true;
        } else if (std::strcmp(argv[i], "--title") == 0 && i + 1 < argc) {
            title = argv[++i];
        } else if (std::strcmp(argv[i], "--box") == 0 && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%d,%d,%d,%d", &box.x, &box.y, &box.width, &box.height) != 4 || box.width <= 0 ||
                box.height <= 0)
                return Usage();
        } else if (std::strcmp(argv[i], "--look") == 0) {
            look = true;
        } else {
            return Usage();
        }
    }
    if (i >= argc) return Usage();
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("first_window: cannot open the X display\n", stderr);
        return 1;
    }
    XSetErrorHandler(IgnoreErrors);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const double start = Now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[i], nullptr, nullptr, argv + i, environ) != 0) {
        std::fprintf(stderr, "first_window: cannot start %s\n", argv[i]);
        return 1;
    }
    double mapped = -1, painted = -1, pictured = -1;
    Window window = 0;
    bool lookedPicture = false, looked = false;
    const auto done = [&] {
        return mapped >= 0 && (ready.empty() || painted >= 0) && (!picture || pictured >= 0) && (!look || looked);
    };
    const double limit = start + 20000;
    while (!done() && Now() < limit) {
        while (mapped < 0 && XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && event.xmap.event == root && !event.xmap.override_redirect) {
                mapped = Now();
                window = event.xmap.window;
                // What a person sees in the moment the window appears: read before its title,
                // whose asking would delay the first look.
                if (look) lookedPicture = HoldsPicture(display, window, box), looked = true;
                if (const double asked = Now(); picture && HoldsPicture(display, window, box)) pictured = asked;
                if (!title.empty() && !TitleHolds(display, window, title)) mapped = pictured = -1, looked = false;
            }
        }
        if (!ready.empty() && painted < 0 && NotEmpty(ready)) painted = Now();
        // (the time the read began: the window held the picture when the server answered it)
        if (picture && mapped >= 0 && pictured < 0) {
            const double asked = Now();
            if (HoldsPicture(display, window, box)) pictured = asked;
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            std::fprintf(stderr, "first_window: %s ended before its window showed\n", argv[i]);
            return 1;
        }
        if (mapped < 0) {
            pollfd p{ConnectionNumber(display), POLLIN, 0};
            ::poll(&p, 1, 1);
        } else {
            const timespec pause{0, picture && pictured < 0 ? 2000000 : 200000};
            nanosleep(&pause, nullptr);
        }
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    XCloseDisplay(display);
    if (!done()) {
        std::fprintf(stderr, "first_window: %s showed no window%s within 20 s\n", argv[i],
                     picture ? " with a picture" : "");
        return 1;
    }
    std::printf("%.1f", mapped - start);
    if (!ready.empty()) std::printf(" %.1f", painted - start);
    if (picture) std::printf(" %.1f", pictured - start);
    if (look) std::printf(" %s", lookedPicture ? "picture" : "blank");
    std::printf("\n");
    return 0;
}
