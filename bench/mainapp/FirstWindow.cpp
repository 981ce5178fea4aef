// first_window: how long a program takes from its launch to its first window on the X display.
// It watches the root window for the first top-level window that is mapped, so that any X
// program (ours or a peer such as xmessage) is timed the same way; with --ready FILE it also
// waits until FILE is not empty (our programs write it at their first paint). It prints the
// milliseconds to the map and, with --ready, to the paint, then ends the program.
//   first_window [--ready FILE] -- PROGRAM [ARG...]
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>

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
    std::fputs("usage: first_window [--ready FILE] -- PROGRAM [ARG...]\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string ready;
    int i = 1;
    for (; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            ++i;
            break;
        }
        if (std::strcmp(argv[i], "--ready") == 0 && i + 1 < argc) {
            ready = argv[++i];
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
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const double start = Now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[i], nullptr, nullptr, argv + i, environ) != 0) {
        std::fprintf(stderr, "first_window: cannot start %s\n", argv[i]);
        return 1;
    }
    double mapped = -1, painted = -1;
    const double limit = start + 20000;
    while ((mapped < 0 || (!ready.empty() && painted < 0)) && Now() < limit) {
        while (mapped < 0 && XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && event.xmap.event == root && !event.xmap.override_redirect) mapped = Now();
        }
        if (!ready.empty() && painted < 0 && NotEmpty(ready)) painted = Now();
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            std::fprintf(stderr, "first_window: %s ended before its window showed\n", argv[i]);
            return 1;
        }
        pollfd p{ConnectionNumber(display), POLLIN, 0};
        ::poll(&p, 1, ready.empty() || mapped < 0 ? 1 : 0);
        if (!ready.empty() && mapped >= 0) {
            const timespec pause{0, 200000};
            nanosleep(&pause, nullptr);
        }
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    XCloseDisplay(display);
    if (mapped < 0 || (!ready.empty() && painted < 0)) {
        std::fprintf(stderr, "first_window: %s showed no window within 20 s\n", argv[i]);
        return 1;
    }
    if (ready.empty())
        std::printf("%.1f\n", mapped - start);
    else
        std::printf("%.1f %.1f\n", mapped - start, painted - start);
    return 0;
}
