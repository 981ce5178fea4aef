/*
 * Keeps one process-wide presenter behind a mutex, created on the first ActivePresenter call
 * unless SetPresenter installed one first. The choice is QV_PRESENTER when set and non-empty,
 * otherwise an X11 presenter when built with X11 and DISPLAY is non-empty, and a headless
 * presenter whenever that yields none. The headless screen size and depth come from QV_SCREEN.
 */
#include "platform/win/Presenter.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/diag/Diagnostics.h"
#include "platform/win/headless/HeadlessPresenter.h"

namespace platform::win {

#ifdef QV_WIN_HAVE_X11
std::unique_ptr<Presenter> MakeX11Presenter();
#endif

namespace {
std::mutex g_m;
std::unique_ptr<Presenter> g_presenter;

std::unique_ptr<Presenter> MakeHeadless() {
    int w = 1024, h = 768, bpp = 32;
    if (const char* s = std::getenv("QV_SCREEN")) {
        int a = 0, b = 0, c = 32;
        // QV_SCREEN is "WxH" or "WxHxBPP": "800x600" gives 800x600 at 32 bpp. Sides outside
        // 1..16384 keep 1024x768, and only depths 8, 16, 24 or 32 replace 32.
        int n = std::sscanf(s, "%dx%dx%d", &a, &b, &c);
        if (n >= 2 && a > 0 && b > 0 && a <= 16384 && b <= 16384) w = a, h = b;
        if (n == 3 && (c == 8 || c == 16 || c == 24 || c == 32)) bpp = c;
    }
    return std::make_unique<HeadlessPresenter>(w, h, bpp);
}
}  // namespace

std::unique_ptr<Presenter> MakePresenter(const std::string& name) {
#ifdef QV_WIN_HAVE_X11
    if (name == "x11") {
        // A failed X11 presenter, and any name other than "x11", yields headless.
        if (auto p = MakeX11Presenter()) return p;
        platform::diag::Print("x11 presenter unavailable (no display?); using headless\n");
    }
#endif
    (void)name;
    return MakeHeadless();
}

Presenter& ActivePresenter() {
    // The lock is held through construction, so concurrent first callers create only one
    // presenter.
    std::lock_guard lock(g_m);
    if (!g_presenter) {
        const char* s = std::getenv("QV_PRESENTER");
        if (s && *s) {
            g_presenter = MakePresenter(s);
        } else {
#ifdef QV_WIN_HAVE_X11
            // On a desktop the windows show without being asked; a display that does not
            // answer leaves the program headless, as without one.
            const char* display = std::getenv("DISPLAY");
            if (display && *display) g_presenter = MakeX11Presenter();
#endif
            if (!g_presenter) g_presenter = MakeHeadless();
        }
    }
    return *g_presenter;
}

Presenter* ExistingPresenter() {
    std::lock_guard lock(g_m);
    return g_presenter.get();
}

void SetPresenter(std::unique_ptr<Presenter> presenter) {
    std::lock_guard lock(g_m);
    g_presenter = std::move(presenter);
}

}  // namespace platform::win
