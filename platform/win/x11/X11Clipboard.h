#pragma once
// The CLIPBOARD selection as UTF-8 text: owned through a window of its own, answered to
// other programs (UTF8_STRING, STRING, TARGETS), fetched from them with a bounded wait.
// Needs the X headers; only the X11 presenter's sources include it.
#include <X11/Xlib.h>

#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace platform::win::x11 {

class X11Clipboard {
public:
    // The window is the connection's: it goes when the display is closed (or lost), which
    // may be before this object goes, so the destructor makes no request.
    explicit X11Clipboard(Display* dpy);
    X11Clipboard(const X11Clipboard&) = delete;
    X11Clipboard& operator=(const X11Clipboard&) = delete;

    void set(const std::string& utf8);
    // `pump` reads and handles pending X events (routing them back here); it is called
    // while waiting for the owner's answer.
    std::optional<std::string> get(const std::function<void(int timeoutMs)>& pump);
    // True when the event was the clipboard's and has been handled.
    bool handle(const XEvent& e);

private:
    void answer(const XSelectionRequestEvent& r);

    Display* dpy_;
    ::Window window_;
    Atom clipboard_, utf8_, targets_, text_, property_;
    std::mutex m_;
    std::string text_owned_;
    bool owned_ = false;
    // The transfer in flight.
    bool waiting_ = false, arrived_ = false;
    std::optional<std::string> received_;
};

}  // namespace platform::win::x11
