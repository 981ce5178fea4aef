/*
 * Holds the CLIPBOARD selection as UTF-8 text. set stores the text and claims ownership for a
 * hidden window. handle receives X events and answers other programs' requests from that text. get
 * asks a foreign owner for UTF8_STRING, then STRING, pumping events until handle records the
 * reply. The mutex guards the owned text and the transfer flags that get and handle share across
 * the pump.
 */
#include "platform/win/x11/X11Clipboard.h"

#include <X11/Xatom.h>

#include <chrono>

#include "platform/text/LegacyText.h"

namespace platform::win::x11 {

namespace {

// Latin-1 for the STRING target; what Latin-1 lacks becomes '?'.
std::string ToLatin1(const std::string& utf8) {
    std::string out;
    // Code points below 0x100 map to the same byte: U+00E9 gives 0xE9, while U+20AC gives '?'.
    for (char32_t c : platform::text::DecodeUtf8(utf8)) out += c < 0x100 ? char(c) : '?';
    return out;
}

std::string Latin1ToUtf8(const std::string& latin1) {
    std::string out;
    // The uint8_t cast keeps bytes 0x80..0xFF from going negative where char is signed, so 0xE9
    // becomes U+00E9 rather than a huge code point.
    for (char c : latin1) platform::text::AppendUtf8(out, char32_t(uint8_t(c)));
    return out;
}

}  // namespace

X11Clipboard::X11Clipboard(Display* dpy) : dpy_(dpy) {
    XSetWindowAttributes a{};
    a.event_mask = PropertyChangeMask;
    // An unmapped 1x1 input-only window is both the selection owner and the requestor whose
    // property receives replies.
    window_ = XCreateWindow(dpy_, DefaultRootWindow(dpy_), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask, &a);
    clipboard_ = XInternAtom(dpy_, "CLIPBOARD", False);
    utf8_ = XInternAtom(dpy_, "UTF8_STRING", False);
    targets_ = XInternAtom(dpy_, "TARGETS", False);
    text_ = XInternAtom(dpy_, "TEXT", False);
    property_ = XInternAtom(dpy_, "QV_CLIPBOARD", False);
}


void X11Clipboard::set(const std::string& utf8) {
    {
        // The text is stored before ownership is claimed, so a request that arrives right after
        // the claim already finds it.
        std::lock_guard lock(m_);
        text_owned_ = utf8;
        owned_ = true;
    }
    XSetSelectionOwner(dpy_, clipboard_, window_, CurrentTime);
    XFlush(dpy_);
}

std::optional<std::string> X11Clipboard::get(const std::function<void(int)>& pump) {
    ::Window owner = XGetSelectionOwner(dpy_, clipboard_);
    {
        std::lock_guard lock(m_);
        if (owner == window_ && owned_) return text_owned_;
    }
    if (owner == None) return std::nullopt;
    // STRING is tried only when the UTF8_STRING reply arrived without text, for example when the
    // owner refused that target.
    for (Atom target : {utf8_, Atom(XA_STRING)}) {
        {
            std::lock_guard lock(m_);
            waiting_ = true, arrived_ = false;
            received_.reset();
        }
        // Clearing the property first keeps leftovers of an earlier transfer from being read as
        // this reply.
        XDeleteProperty(dpy_, window_, property_);
        XConvertSelection(dpy_, clipboard_, target, property_, window_, CurrentTime);
        XFlush(dpy_);
        // An owner that does not answer within a second is given up on.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        for (;;) {
            {
                std::lock_guard lock(m_);
                if (arrived_) break;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
            if (left <= 0) break;
            // The pump waits at most 50 ms per call so the deadline and arrived_ are rechecked;
            // with 120 ms left it waits 50.
            pump(int(std::min<long long>(left, 50)));
        }
        std::lock_guard lock(m_);
        waiting_ = false;
        // A timeout ends the whole fetch, so STRING is never tried against an owner that did not
        // answer.
        if (!arrived_) return std::nullopt;
        if (received_) {
            if (target == XA_STRING) return Latin1ToUtf8(*received_);
            return *received_;
        }
    }
    return std::nullopt;
}

bool X11Clipboard::handle(const XEvent& e) {
    switch (e.type) {
    case SelectionRequest:
        if (e.xselectionrequest.owner != window_) return false;
        answer(e.xselectionrequest);
        return true;
    case SelectionClear:
        if (e.xselectionclear.window != window_) return false;
        {
            std::lock_guard lock(m_);
            owned_ = false;
            text_owned_.clear();
        }
        return true;
    case SelectionNotify: {
        if (e.xselection.requestor != window_) return false;
        std::optional<std::string> text;
        // A None property means the owner refused the target, so text stays empty and get moves on
        // to the next target; the read also deletes the property.
        if (e.xselection.property != None) {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            // Up to 16 MB of text in one piece (transfers in parts are not taken).
            if (XGetWindowProperty(dpy_, window_, property_, 0, 4L << 20, True, AnyPropertyType, &type, &format, &count,
                                   &after, &data) == Success &&
                data && format == 8)
                text = std::string(reinterpret_cast<char*>(data), count);
            if (data) XFree(data);
        }
        std::lock_guard lock(m_);
        // Replies that arrive while no get is waiting are dropped.
        if (waiting_) {
            received_ = std::move(text);
            arrived_ = true;
        }
        return true;
    }
    }
    return false;
}

void X11Clipboard::answer(const XSelectionRequestEvent& r) {
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = r.display;
    reply.requestor = r.requestor;
    reply.selection = r.selection;
    reply.target = r.target;
    reply.time = r.time;
    // A reply left at None tells the requestor that the conversion was refused.
    reply.property = None;
    Atom property = r.property == None ? r.target : r.property;  // clients of old
    std::string text;
    bool have;
    {
        std::lock_guard lock(m_);
        have = owned_;
        text = text_owned_;
    }
    // Only the CLIPBOARD selection is answered, from the copy taken under the lock; TEXT is served
    // with the UTF8_STRING type.
    if (have && r.selection == clipboard_) {
        if (r.target == targets_) {
            Atom list[] = {targets_, utf8_, XA_STRING, text_};
            XChangeProperty(dpy_, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(list), 4);
            reply.property = property;
        } else if (r.target == utf8_ || r.target == text_ || r.target == XA_STRING) {
            std::string bytes = r.target == XA_STRING ? ToLatin1(text) : text;
            Atom type = r.target == XA_STRING ? XA_STRING : utf8_;
            XChangeProperty(dpy_, r.requestor, property, type, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
            reply.property = property;
        }
    }
    // With an empty event mask the event goes to the client that created the requestor window,
    // whatever events it selected.
    XSendEvent(dpy_, r.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
    XFlush(dpy_);
}

}  // namespace platform::win::x11
