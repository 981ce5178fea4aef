/*
 * Shows a blocking notice window on X11 when built with X11 support, and otherwise just returns
 * false. Wrap breaks the text into lines of at most 70 characters, and the window is sized from
 * the metrics of the "fixed" font. The event loop redraws every line on exposure and ends on a key
 * press, a click or the window manager's close request, after which the font, GC, window and
 * connection are all released.
 */
#include "platform/notice/Notice.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#ifdef QV_NOTICE_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace platform::notice {

#ifdef QV_NOTICE_HAVE_X11

namespace {

// The text in lines of at most `width` characters, broken at blanks where possible.
std::vector<std::string> Wrap(const std::string& text, size_t width) {
    std::vector<std::string> lines;
    std::string rest = text;
    // rfind looks for the last blank at or before position width; for "aaa bbbb" with width 5 it
    // finds 3, giving "aaa" and then "bbbb".
    while (rest.size() > width) {
        size_t cut = rest.rfind(' ', width);
        // With no usable blank the line is cut hard at width characters.
        if (cut == std::string::npos || cut == 0) cut = width;
        lines.push_back(rest.substr(0, cut));
        rest = rest.substr(cut == width ? cut : cut + 1);
    }
    // The remainder is always pushed, so empty text still yields one empty line.
    lines.push_back(rest);
    return lines;
}

}  // namespace

bool ShowNoticeWindow(const std::string& title, const std::string& text) {
    const char* name = std::getenv("DISPLAY");
    // An unset or empty DISPLAY returns false before any X call is made.
    if (!name || !*name) return false;
    Display* display = XOpenDisplay(name);
    if (!display) return false;
    const int screen = DefaultScreen(display);
    XFontStruct* font = XLoadQueryFont(display, "fixed");
    // Without the fixed font, cells of 6 by 14 pixels are assumed.
    const int charWidth = font ? font->max_bounds.width : 6;
    const int lineHeight = font ? font->ascent + font->descent + 2 : 14;
    std::vector<std::string> lines = Wrap(text, 70);
    lines.push_back("");
    lines.push_back("(click or press a key to close)");
    size_t widest = 0;
    for (const auto& l : lines) widest = std::max(widest, l.size());
    // The extra 32 pixels give a 16-pixel margin on each side.
    const int width = static_cast<int>(widest) * charWidth + 32;
    const int height = static_cast<int>(lines.size()) * lineHeight + 32;
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 100, 100, static_cast<unsigned>(width),
                                              static_cast<unsigned>(height), 1, BlackPixel(display, screen),
                                              WhitePixel(display, screen));
    XStoreName(display, window, title.c_str());
    // Registering WM_DELETE_WINDOW makes the window manager's close button arrive as a
    // ClientMessage instead of dropping the connection.
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &deleteWindow, 1);
    XSelectInput(display, window, ExposureMask | KeyPressMask | ButtonPressMask);
    GC gc = XCreateGC(display, window, 0, nullptr);
    XSetForeground(display, gc, BlackPixel(display, screen));
    if (font) XSetFont(display, gc, font->fid);
    XMapRaised(display, window);
    // The loop blocks in XNextEvent until the window is dismissed, so the call does not return
    // before then.
    for (bool open = true; open;) {
        XEvent event;
        XNextEvent(display, &event);
        // Only the last Expose of a series (count 0) redraws, so the full text is painted once per
        // exposure.
        if (event.type == Expose && event.xexpose.count == 0) {
            // The first baseline sits 16 pixels down plus the font ascent, which is 10 when no
            // font is loaded.
            int y = 16 + (font ? font->ascent : 10);
            for (const auto& l : lines) {
                XDrawString(display, window, gc, 16, y, l.c_str(), static_cast<int>(l.size()));
                y += lineHeight;
            }
        } else if (event.type == KeyPress || event.type == ButtonPress) {
            open = false;
        } else if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow) {
            open = false;
        }
    }
    if (font) XFreeFont(display, font);
    XFreeGC(display, gc);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return true;
}

#else

// Without X11 support nothing is shown and false is returned.
bool ShowNoticeWindow(const std::string&, const std::string&) { return false; }

#endif

}  // namespace platform::notice
