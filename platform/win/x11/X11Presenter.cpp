// Shows top-level windows on an X display. Each top-level window is an X window the
// desktop's window manager manages (title, taskbar, focus, minimise, close); menus,
// drop-down lists and tooltips are override-redirect popups. Where a window manager runs, it
// frames the windows that have a caption, and the layer draws no caption of its own for
// them; frameless skinned windows ask it for no decorations. Window regions become XShape
// masks, composed images are put with XPutImage, and X input becomes the layer's input:
// key text through the input method (compose and dead keys included), virtual keys for every
// key, and the CLIPBOARD selection for cut, copy and paste.
// The layer's headers come first: Xlib defines macros (KeyPress, None, ...) that would
// clash with names in them.
#include "platform/diag/Diagnostics.h"
#include "platform/text/LegacyText.h"
#include "platform/win/Controls.h"
#include "platform/win/Cursor.h"
#include "platform/win/Input.h"
#include "platform/win/Presenter.h"
#include "platform/win/User.h"
#include "platform/win/WindowLimits.h"
#include "platform/win/x11/X11Keyboard.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>
#ifdef QV_WIN_HAVE_XCURSOR
#include <X11/Xcursor/Xcursor.h>
#endif

#include "platform/win/x11/X11Clipboard.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <clocale>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

// X.h names a query class "CursorShape"; the layer's record keeps its own name here.
#undef CursorShape

extern char* program_invocation_short_name;

namespace platform::win {

namespace {

// Errors of requests on windows the desktop has already taken away (a focus on a window the
// manager has not mapped yet, a window another client destroyed) are expected; none of them
// may end the program, as Xlib's default handler would.
int IgnoreXError(Display*, XErrorEvent* e) {
    if (e->error_code != BadWindow && e->error_code != BadMatch && e->error_code != BadDrawable)
        platform::diag::Print("x11: request " + std::to_string(int(e->request_code)) + " failed with error " +
                              std::to_string(int(e->error_code)) + "\n");
    return 0;
}

// A connection that broke is told on stderr; what follows is the connection's exit handler
// (Xlib's own ends the process, the presenter's ends its windows).
int NoteBrokenConnection(Display* d) {
    platform::diag::Print(std::string("x11: the connection to ") + DisplayString(d) + " broke\n");
    return 0;
}

// _MOTIF_WM_HINTS, as window managers read it.
struct MotifHints {
    unsigned long flags, functions, decorations;
    long inputMode;
    unsigned long status;
};
constexpr unsigned long kMwmHintsFunctions = 1, kMwmHintsDecorations = 2;
constexpr unsigned long kMwmFuncResize = 2, kMwmFuncMove = 4, kMwmFuncMinimize = 8, kMwmFuncMaximize = 16,
                        kMwmFuncClose = 32;
constexpr unsigned long kMwmDecorBorder = 2, kMwmDecorResizeH = 4, kMwmDecorTitle = 8, kMwmDecorMenu = 16,
                        kMwmDecorMinimize = 32, kMwmDecorMaximize = 64;

struct Atoms {
    Atom protocols, deleteWindow, takeFocus, netWmName, utf8, netWmIcon, netWmPid, motifHints, windowType, typeNormal,
        typeDialog, typeMenu, typeTooltip, typeCombo, supportingWm, activeWindow, wmState, netWmState, stateHidden,
        stateModal, skipTaskbar;
    explicit Atoms(Display* d) {
        auto a = [d](const char* n) { return XInternAtom(d, n, False); };
        protocols = a("WM_PROTOCOLS"), deleteWindow = a("WM_DELETE_WINDOW"), takeFocus = a("WM_TAKE_FOCUS");
        netWmName = a("_NET_WM_NAME"), utf8 = a("UTF8_STRING"), netWmIcon = a("_NET_WM_ICON"), netWmPid = a("_NET_WM_PID");
        motifHints = a("_MOTIF_WM_HINTS"), windowType = a("_NET_WM_WINDOW_TYPE");
        typeNormal = a("_NET_WM_WINDOW_TYPE_NORMAL"), typeDialog = a("_NET_WM_WINDOW_TYPE_DIALOG");
        typeMenu = a("_NET_WM_WINDOW_TYPE_POPUP_MENU"), typeTooltip = a("_NET_WM_WINDOW_TYPE_TOOLTIP");
        typeCombo = a("_NET_WM_WINDOW_TYPE_COMBO"), supportingWm = a("_NET_SUPPORTING_WM_CHECK");
        activeWindow = a("_NET_ACTIVE_WINDOW"), wmState = a("WM_STATE"), netWmState = a("_NET_WM_STATE");
        stateHidden = a("_NET_WM_STATE_HIDDEN"), stateModal = a("_NET_WM_STATE_MODAL");
        skipTaskbar = a("_NET_WM_STATE_SKIP_TASKBAR");
    }
};

std::string EncodeChar(char32_t c) {
    std::string out;
    platform::text::AppendUtf8(out, c);
    return out;
}

// What every window of ours hears from X.
constexpr long kWindowEvents = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                               KeyReleaseMask | StructureNotifyMask | FocusChangeMask | PropertyChangeMask;

class X11Presenter : public Presenter {
public:
    explicit X11Presenter(Display* d) : dpy_(d), atoms_(d), clipboard_(d) {
        screen_ = DefaultScreen(dpy_);
        root_ = RootWindow(dpy_, screen_);
        int ev, err;
        shape_ = XShapeQueryExtension(dpy_, &ev, &err);
        screenW_ = DisplayWidth(dpy_, screen_), screenH_ = DisplayHeight(dpy_, screen_);
        // Screen size changes arrive as the root window's configure events; a window
        // manager that starts or stops as changes of its root property.
        XSelectInput(dpy_, root_, StructureNotifyMask | PropertyChangeMask);
        wm_ = DetectWindowManager();
        // A held key repeats as presses only, as the layer's key-down repeat count expects.
        Bool supported = False;
        XkbSetDetectableAutoRepeat(dpy_, True, &supported);
        PrepareLocale();
        XSetIOErrorExitHandler(dpy_, &X11Presenter::ConnectionLost, this);
    }
    ~X11Presenter() override {
        if (lost_) return;  // nothing left to close on the display's side
        for (auto& [h, w] : windows_) {
            if (w.ic) XDestroyIC(w.ic);
            if (w.xid) XDestroyWindow(dpy_, w.xid);
            if (w.firstPicture) XFreePixmap(dpy_, w.firstPicture);
        }
        if (im_) XCloseIM(im_);
        if (cursor_) XFreeCursor(dpy_, cursor_);
        XCloseDisplay(dpy_);
    }
    const char* name() const override { return "x11"; }
    SIZE screenSize() const override { return {screenW_, screenH_}; }
    int bitsPerPixel() const override { return DefaultDepth(dpy_, screen_) >= 24 ? 32 : DefaultDepth(dpy_, screen_); }
    bool framesCaptionedWindows() const override { return wm_; }

    void windowCreated(HWND h) override {
        if (lost_) return;
        RECT r;
        GetWindowRect(h, &r);
        XSetWindowAttributes a;
        std::memset(&a, 0, sizeof a);
        a.background_pixel = BlackPixel(dpy_, screen_);
        a.event_mask = kWindowEvents;
        a.override_redirect = IsPopup(h);
        ::Window xid = XCreateWindow(dpy_, root_, r.left, r.top, Side(r.right - r.left), Side(r.bottom - r.top), 0,
                                     CopyFromParent, InputOutput, CopyFromParent,
                                     CWOverrideRedirect | CWBackPixel | CWEventMask, &a);
        // Who the window belongs to, for the window manager's lists and the taskbar.
        XClassHint cls;
        std::string res = program_invocation_short_name ? program_invocation_short_name : "talkinghead";
        std::string klass = res;
        if (!klass.empty()) klass[0] = char(std::toupper(uint8_t(klass[0])));
        cls.res_name = res.data();
        cls.res_class = klass.data();
        XSetClassHint(dpy_, xid, &cls);
        long pid = long(getpid());
        XChangeProperty(dpy_, xid, atoms_.netWmPid, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&pid), 1);
        Atom protocols[] = {atoms_.deleteWindow, atoms_.takeFocus};
        XSetWMProtocols(dpy_, xid, protocols, 2);
        XWMHints hints{};
        hints.flags = InputHint | StateHint;
        hints.input = True;
        hints.initial_state = NormalState;
        XSetWMHints(dpy_, xid, &hints);
        SetTitle(xid, GetWindowTextString(h));
        {
            std::lock_guard lock(m_);
            windows_[h] = {xid, nullptr, nullptr, false, false, bool(a.override_redirect), false, {}, r};
            byXid_[xid] = h;
        }
        if (cursor_) XDefineCursor(dpy_, xid, cursor_);
        XFlush(dpy_);
    }
    void windowDestroyed(HWND h) override {
        std::lock_guard lock(m_);
        auto it = windows_.find(h);
        if (it == windows_.end()) return;
        if (lost_) {
            windows_.erase(it);
            return;
        }
        if (it->second.ic) XDestroyIC(it->second.ic);
        if (it->second.xid) {
            byXid_.erase(it->second.xid);
            XDestroyWindow(dpy_, it->second.xid);
        }
        if (it->second.firstPicture) XFreePixmap(dpy_, it->second.firstPicture);
        windows_.erase(it);
        XFlush(dpy_);
    }
    void windowMoved(HWND h, const RECT& r) override {
        if (lost_) return;
        std::lock_guard lock(m_);
        if (auto* w = Find(h)) {
            XMoveResizeWindow(dpy_, w->xid, r.left, r.top, Side(r.right - r.left), Side(r.bottom - r.top));
            // Its configure events come back later; they are not news to the layer.
            if (w->requested.size() >= 32) w->requested.erase(w->requested.begin());
            w->requested.push_back(r);
            w->known = r;
            if (!w->popup) SetSizeHints(h, w->xid, r);
        }
        XFlush(dpy_);
    }
    void windowShown(HWND h, bool visible) override {
        if (lost_) return;
        std::lock_guard lock(m_);
        auto* w = Find(h);
        if (!w) return;
        w->mapAtPresent = false;
        if (visible) {
            PrepareMap(h, *w);
            // A window shows with its picture: it is mapped at its first present after this,
            // which the layer makes as soon as the thread has painted it. A minimised one
            // goes to the taskbar at once.
            if (IsIconic(h))
                XMapRaised(dpy_, w->xid);
            else
                w->mapAtPresent = true;
        } else if (w->popup || !wm_) {
            XUnmapWindow(dpy_, w->xid);
        } else {
            XWithdrawWindow(dpy_, w->xid, screen_);
        }
        w->expectMapped = visible;
        XFlush(dpy_);
    }
    void windowIconified(HWND h, bool iconic) override {
        if (lost_) return;
        std::lock_guard lock(m_);
        auto* w = Find(h);
        if (!w) return;
        if (iconic) {
            // With a window manager the window goes to the taskbar; without one it is
            // simply not shown.
            if (wm_ && !w->popup)
                XIconifyWindow(dpy_, w->xid, screen_);
            else
                XUnmapWindow(dpy_, w->xid);
        } else {
            if (!w->expectMapped) PrepareMap(h, *w);
            w->mapAtPresent = false;
            XMapRaised(dpy_, w->xid);
            w->expectMapped = true;
        }
        XFlush(dpy_);
    }
    void windowRestacked(HWND h) override {
        if (lost_) return;
        std::lock_guard lock(m_);
        if (auto* w = Find(h); w && IsWindowVisible(h)) XRaiseWindow(dpy_, w->xid);
        XFlush(dpy_);
    }
    void windowRetitled(HWND h) override {
        if (lost_) return;
        std::string title = GetWindowTextString(h);
        std::lock_guard lock(m_);
        if (auto* w = Find(h)) {
            SetTitle(w->xid, title);
            XFlush(dpy_);
        }
    }
    void windowIconChanged(HWND h) override {
        if (lost_) return;
        std::lock_guard lock(m_);
        if (auto* w = Find(h)) SetIcon(h, w->xid);
        XFlush(dpy_);
    }
    void windowActivated(HWND h) override {
        if (lost_) return;
        std::lock_guard lock(m_);
        auto* w = Find(h);
        if (!w || w->popup || !IsWindowVisible(h)) return;
        if (wm_) {
            // The window manager activates (raises, focuses, brings back from the taskbar).
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = w->xid;
            e.xclient.message_type = atoms_.activeWindow;
            e.xclient.format = 32;
            e.xclient.data.l[0] = 1;  // from an application
            e.xclient.data.l[1] = long(lastUserTime_);
            XSendEvent(dpy_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        }
        if (w->viewable)
            XSetInputFocus(dpy_, w->xid, RevertToParent, CurrentTime);
        else
            pendingFocus_ = h;  // once it is on the screen
        XFlush(dpy_);
    }
    void windowShapeChanged(HWND h, const Region* region) override {
        if (lost_) return;
        std::lock_guard lock(m_);
        auto* w = Find(h);
        if (!w || !shape_) return;
        if (!region) {
            XShapeCombineMask(dpy_, w->xid, ShapeBounding, 0, 0, 0, ShapeSet);
        } else {
            std::vector<XRectangle> rects;
            for (const RECT& r : region->rects())
                rects.push_back({short(r.left), short(r.top), (unsigned short)(r.right - r.left), (unsigned short)(r.bottom - r.top)});
            XShapeCombineRectangles(dpy_, w->xid, ShapeBounding, 0, 0, rects.data(), int(rects.size()), ShapeSet, YXBanded);
        }
        XFlush(dpy_);
    }
    void present(HWND h, const Surface& s) override {
        if (lost_) return;
        std::lock_guard lock(m_);
        auto* w = Find(h);
        if (!w) return;
        if (!w->image || w->image->width() != s.width() || w->image->height() != s.height())
            w->image = std::make_unique<Surface>(s.width(), s.height());
        w->image->pixels() = s.pixels();
        if (w->mapAtPresent) {
            w->mapAtPresent = false;
            MapWithPicture(*w);
        } else {
            Put(*w);
        }
        XSync(dpy_, False);
    }
    void setCursor(const CursorShape* shape) override {
        if (lost_) return;
        std::lock_guard lock(m_);
        ::Cursor next = shape ? MakeCursor(*shape) : BlankCursor();
        for (auto& [h, w] : windows_) XDefineCursor(dpy_, w.xid, next);
        if (cursor_) XFreeCursor(dpy_, cursor_);
        cursor_ = next;
        XFlush(dpy_);
    }
    void windowFlashed(HWND h, bool on) override {
        if (lost_) return;
        std::lock_guard lock(m_);
        auto* w = Find(h);
        if (!w) return;
        XWMHints* hints = XGetWMHints(dpy_, w->xid);
        XWMHints fresh{};
        XWMHints* use = hints ? hints : &fresh;
        use->flags = on ? (use->flags | XUrgencyHint) : (use->flags & ~XUrgencyHint);
        XSetWMHints(dpy_, w->xid, use);
        if (hints) XFree(hints);
        XFlush(dpy_);
    }
    void beep() override {
        if (lost_) return;
        XBell(dpy_, 0);
        XFlush(dpy_);
    }
    bool setClipboardText(const std::string& text) override {
        if (lost_) return false;
        clipboard_.set(text);
        return true;
    }
    std::optional<std::string> clipboardText() override {
        if (lost_) return std::nullopt;
        return clipboard_.get([this](int timeoutMs) {
            pollfd pfd{ConnectionNumber(dpy_), POLLIN, 0};
            if (!XPending(dpy_)) ::poll(&pfd, 1, timeoutMs);
            pumpEvents();
        });
    }
    int eventFd() const override { return lost_ ? -1 : ConnectionNumber(dpy_); }
    void pumpEvents() override {
        if (lost_) return;
        std::unique_lock lock(pumpMutex_, std::try_to_lock);
        if (!lock) return;
        while (XPending(dpy_)) {
            XEvent e;
            XNextEvent(dpy_, &e);
            if (e.type == KeyPress) EnsureInputContext(e.xkey.window);
            // The input method takes the keys it composes (dead keys, compose sequences).
            if (XFilterEvent(&e, 0)) continue;
            if (clipboard_.handle(e)) continue;
            Handle(e);
        }
    }

private:
    // The connection to the display broke (the client killed by xkill, the server gone): where
    // Xlib would end the process, every top-level window goes as if destroyed from outside, and
    // the program ends as after a close. No request is made on the broken connection any more:
    // Xlib would gather them in its buffer, which it no longer sends, until one no longer fits
    // and Xlib hands out no room for it (a crash).
    static void ConnectionLost(Display*, void* self) {
        auto* p = static_cast<X11Presenter*>(self);
        p->lost_ = true;
        std::vector<HWND> gone;
        {
            std::lock_guard lock(p->m_);
            for (auto& [h, w] : p->windows_) {
                w.xid = 0;
                w.ic = nullptr;
                gone.push_back(h);
            }
            p->byXid_.clear();
        }
        for (HWND h : gone) desktop::Destroyed(h);
    }

    struct XWin {
        ::Window xid;
        std::unique_ptr<Surface> image;
        XIC ic;
        bool viewable;      // mapped on the screen
        bool expectMapped;  // the layer shows it
        bool popup;         // override-redirect
        bool iconic = false;  // the window manager keeps it in the taskbar
        std::vector<RECT> requested;  // rectangles asked of X whose configure event is still to come
        RECT known{};  // where the layer has it: the last rectangle asked for or passed on
        bool icTried = false;  // its input context was asked for (at its first key)
        bool mapAtPresent = false;  // shown by the layer, mapped once its picture is there
        Pixmap firstPicture = 0;    // the picture it is mapped with, its background until mapped
    };
    static bool SameRect(const RECT& a, const RECT& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
    static unsigned Side(long v) { return unsigned(std::max(1L, v)); }
    XWin* Find(HWND h) {
        auto it = windows_.find(h);
        return it == windows_.end() ? nullptr : &it->second;
    }
    HWND Owner(::Window xid) {
        std::lock_guard lock(m_);
        auto it = byXid_.find(xid);
        return it == byXid_.end() ? nullptr : it->second;
    }
    // Menus, drop-down lists and tooltips stay out of the window manager's hands.
    static bool IsPopup(HWND h) {
        if (GetWindowLongPtr(h, GWL_EXSTYLE) & WS_EX_NOACTIVATE) return true;
        return GetClassNameString(h) == TOOLTIPS_CLASS;
    }
    bool DetectWindowManager() {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        bool found = XGetWindowProperty(dpy_, root_, atoms_.supportingWm, 0, 1, False, XA_WINDOW, &type, &format, &count,
                                        &after, &data) == Success &&
                     data && count == 1;
        if (data) XFree(data);
        return found;
    }
    void PrepareLocale() {
        // The input method needs a locale it knows; a program left in the "C" locale gets
        // C.UTF-8 for character types, so that its keys give UTF-8.
        const char* ctype = std::setlocale(LC_CTYPE, nullptr);
        if (!ctype || !std::strcmp(ctype, "C") || !std::strcmp(ctype, "POSIX"))
            if (!std::setlocale(LC_CTYPE, "")) std::setlocale(LC_CTYPE, "C.UTF-8");
    }
    // The input method opens at the first key that reaches one of our windows, not at start:
    // reading the locale's compose table costs more than the rest of opening the display.
    // Each window gets its input context at its own first key, before the key is filtered,
    // so that key already composes.
    void EnsureInputContext(::Window xid) {
        HWND h = Owner(xid);
        if (!h) return;
        {
            std::lock_guard lock(m_);
            XWin* w = Find(h);
            if (!w || w->ic || w->icTried) return;
            w->icTried = true;
        }
        if (!imTried_) {
            imTried_ = true;
            OpenInputMethod();
        }
        if (!im_) return;
        XIC ic = XCreateIC(im_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, xid, XNFocusWindow,
                           xid, nullptr);
        if (!ic) return;
        long filter = 0;
        if (!XGetICValues(ic, XNFilterEvents, &filter, nullptr)) XSelectInput(dpy_, xid, kWindowEvents | filter);
        XSetICFocus(ic);  // the key came to it: it has the focus
        std::lock_guard lock(m_);
        if (XWin* w = Find(h); w && w->xid == xid)
            w->ic = ic;
        else
            XDestroyIC(ic);
    }
    void OpenInputMethod() {
        if (!XSupportsLocale()) return;
        XSetLocaleModifiers("");
        im_ = XOpenIM(dpy_, nullptr, nullptr, nullptr);
        if (!im_) {
            XSetLocaleModifiers("@im=none");  // the built-in compose handling at least
            im_ = XOpenIM(dpy_, nullptr, nullptr, nullptr);
        }
    }
    void SetTitle(::Window xid, const std::string& title) {
        XChangeProperty(dpy_, xid, atoms_.netWmName, atoms_.utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(title.data()), int(title.size()));
        // The old property in the locale's encoding, for managers that read only it.
        char* list[] = {const_cast<char*>(title.c_str())};
        XTextProperty prop{};
        if (Xutf8TextListToTextProperty(dpy_, list, 1, XStdICCTextStyle, &prop) >= Success) {
            XSetWMName(dpy_, xid, &prop);
            XFree(prop.value);
        }
    }
    void SetIcon(HWND h, ::Window xid) {
        auto icon = reinterpret_cast<HICON>(SendMessage(h, WM_GETICON, ICON_BIG, 0));
        if (!icon) icon = reinterpret_cast<HICON>(SendMessage(h, WM_GETICON, ICON_SMALL, 0));
        if (!icon) icon = reinterpret_cast<HICON>(GetClassLongPtr(h, GCLP_HICON));
        auto shape = icon ? GetCursorShape(reinterpret_cast<HCURSOR>(icon)) : nullptr;
        if (!shape || shape->image.frames.empty()) return;
        std::vector<unsigned long> data;  // width, height, then straight ARGB, per image
        for (const CursorFrame& f : shape->image.frames) {
            if (!f.image || f.image->width() <= 0 || f.image->height() <= 0 || f.image->width() > 256 ||
                f.image->height() > 256)
                continue;
            data.push_back(unsigned(f.image->width()));
            data.push_back(unsigned(f.image->height()));
            for (uint32_t p : f.image->pixels()) {
                uint32_t a = p >> 24;
                auto unmul = [a](uint32_t c) { return a ? std::min<uint32_t>(255, c * 255 / a) : 0; };
                data.push_back((a << 24) | (unmul((p >> 16) & 0xFF) << 16) | (unmul((p >> 8) & 0xFF) << 8) | unmul(p & 0xFF));
            }
        }
        if (!data.empty())
            XChangeProperty(dpy_, xid, atoms_.netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(data.data()), int(data.size()));
    }
    // What the window manager needs to know before the window first shows: whether it is a
    // popup, its kind, owner, decorations, size limits, position and icon.
    void PrepareMap(HWND h, XWin& w) {
        bool popup = IsPopup(h);
        if (popup != w.popup) {
            XSetWindowAttributes a{};
            a.override_redirect = popup;
            XChangeWindowAttributes(dpy_, w.xid, CWOverrideRedirect, &a);
            w.popup = popup;
        }
        if (popup) {
            Atom kind = GetClassNameString(h) == TOOLTIPS_CLASS ? atoms_.typeTooltip : atoms_.typeMenu;
            XChangeProperty(dpy_, w.xid, atoms_.windowType, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&kind), 1);
            return;
        }
        LONG_PTR style = GetWindowLongPtr(h, GWL_STYLE), ex = GetWindowLongPtr(h, GWL_EXSTYLE);
        HWND owner = GetWindow(h, GW_OWNER);
        ::Window ownerXid = 0;
        if (owner)
            if (auto* o = Find(owner)) ownerXid = o->xid;
        if (ownerXid)
            XSetTransientForHint(dpy_, w.xid, ownerXid);
        else
            XDeleteProperty(dpy_, w.xid, XA_WM_TRANSIENT_FOR);
        Atom kind = ownerXid ? atoms_.typeDialog : atoms_.typeNormal;
        XChangeProperty(dpy_, w.xid, atoms_.windowType, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&kind), 1);
        bool caption = (style & WS_CAPTION) == WS_CAPTION, sizable = (style & WS_THICKFRAME) != 0;
        MotifHints mh{};
        mh.flags = kMwmHintsFunctions | kMwmHintsDecorations;
        mh.functions = kMwmFuncMove | kMwmFuncClose;
        if (sizable) mh.functions |= kMwmFuncResize;
        if (style & WS_MINIMIZEBOX) mh.functions |= kMwmFuncMinimize;
        if ((style & WS_MAXIMIZEBOX) && sizable) mh.functions |= kMwmFuncMaximize;
        // Skinned windows draw their own caption: the manager adds nothing to them.
        mh.decorations = 0;
        if (caption) {
            mh.decorations = kMwmDecorBorder | kMwmDecorTitle | kMwmDecorMenu;
            if (sizable) mh.decorations |= kMwmDecorResizeH;
            if (style & WS_MINIMIZEBOX) mh.decorations |= kMwmDecorMinimize;
            if ((style & WS_MAXIMIZEBOX) && sizable) mh.decorations |= kMwmDecorMaximize;
        } else {
            // A frameless page can still be minimised and closed from the taskbar.
            mh.functions |= kMwmFuncMinimize;
        }
        XChangeProperty(dpy_, w.xid, atoms_.motifHints, atoms_.motifHints, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&mh), 5);
        if (ex & WS_EX_TOOLWINDOW) {
            Atom skip = atoms_.skipTaskbar;
            XChangeProperty(dpy_, w.xid, atoms_.netWmState, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&skip), 1);
        }
        RECT r;
        GetWindowRect(h, &r);
        SetSizeHints(h, w.xid, r);
        XWMHints hints{};
        hints.flags = InputHint | StateHint;
        hints.input = True;
        hints.initial_state = IsIconic(h) ? IconicState : NormalState;
        XSetWMHints(dpy_, w.xid, &hints);
        SetIcon(h, w.xid);
    }
    void SetSizeHints(HWND h, ::Window xid, const RECT& r) {
        XSizeHints* sh = XAllocSizeHints();
        if (!sh) return;
        // The position is where the program put the window itself (not its frame).
        sh->flags = PPosition | USPosition | PSize | PWinGravity;
        sh->x = r.left, sh->y = r.top;
        sh->width = int(Side(r.right - r.left)), sh->height = int(Side(r.bottom - r.top));
        sh->win_gravity = StaticGravity;
        if (!(GetWindowLongPtr(h, GWL_STYLE) & WS_THICKFRAME)) {
            sh->flags |= PMinSize | PMaxSize;
            sh->min_width = sh->max_width = sh->width;
            sh->min_height = sh->max_height = sh->height;
        } else if (const SIZE least = MinTrackSize(h); least.cx > 0 || least.cy > 0) {
            // The manager does not let the user shrink it below what it said it takes.
            sh->flags |= PMinSize;
            sh->min_width = int(Side(least.cx)), sh->min_height = int(Side(least.cy));
        }
        XSetWMNormalHints(dpy_, xid, sh);
        XFree(sh);
    }
    void Put(XWin& w) { Put(w, w.xid); }
    void Put(XWin& w, Drawable to) {
        if (!w.image || w.image->width() <= 0 || w.image->height() <= 0) return;
        XImage* img = XCreateImage(dpy_, DefaultVisual(dpy_, screen_), unsigned(DefaultDepth(dpy_, screen_)), ZPixmap, 0,
                                   reinterpret_cast<char*>(w.image->pixels().data()), unsigned(w.image->width()),
                                   unsigned(w.image->height()), 32, w.image->width() * 4);
        if (!img) return;
        GC gc = DefaultGC(dpy_, screen_);
        XPutImage(dpy_, to, gc, img, 0, 0, 0, 0, unsigned(w.image->width()), unsigned(w.image->height()));
        img->data = nullptr;  // the surface owns the pixels
        XDestroyImage(img);
        // A window not mapped yet shows the newest picture when it is.
        if (to == w.xid && w.firstPicture) Put(w, w.firstPicture);
    }
    // The picture becomes the window's background before the map, so that the server paints
    // it in the moment the window appears (or the window manager maps it): nobody sees the
    // window without its picture.
    void MapWithPicture(XWin& w) {
        if (w.firstPicture) XFreePixmap(dpy_, w.firstPicture);  // (still the background: the server keeps it)
        w.firstPicture = 0;
        if (w.image && w.image->width() > 0 && w.image->height() > 0) {
            w.firstPicture = XCreatePixmap(dpy_, w.xid, unsigned(w.image->width()), unsigned(w.image->height()),
                                           unsigned(DefaultDepth(dpy_, screen_)));
            Put(w, w.firstPicture);
            XSetWindowBackgroundPixmap(dpy_, w.xid, w.firstPicture);
        }
        XMapRaised(dpy_, w.xid);
    }
    ::Cursor MakeCursor(const CursorShape& shape) {
#ifdef QV_WIN_HAVE_XCURSOR
        if (!shape.systemId && !shape.image.frames.empty()) {
            const auto& img = shape.image;
            XcursorImages* images = XcursorImagesCreate(int(img.sequence.size()));
            for (size_t i = 0; images && i < img.sequence.size(); ++i) {
                const CursorFrame& f = img.frames[img.sequence[i]];
                XcursorImage* x = XcursorImageCreate(f.image->width(), f.image->height());
                x->xhot = unsigned(f.hotSpot.x), x->yhot = unsigned(f.hotSpot.y);
                x->delay = img.jiffies[i] * 1000 / 60;
                std::memcpy(x->pixels, f.image->pixels().data(), f.image->pixels().size() * 4);
                images->images[images->nimage++] = x;
            }
            ::Cursor c = images ? XcursorImagesLoadCursor(dpy_, images) : 0;
            if (images) XcursorImagesDestroy(images);
            if (c) return c;
        }
#endif
        unsigned glyph = XC_left_ptr;
        switch (shape.systemId) {
        case OCR_IBEAM: glyph = XC_xterm; break;
        case OCR_WAIT: glyph = XC_watch; break;
        case OCR_APPSTARTING: glyph = XC_watch; break;
        case OCR_CROSS: glyph = XC_crosshair; break;
        case OCR_UP: glyph = XC_center_ptr; break;
        case OCR_SIZENWSE: glyph = XC_bottom_right_corner; break;
        case OCR_SIZENESW: glyph = XC_bottom_left_corner; break;
        case OCR_SIZEWE: glyph = XC_sb_h_double_arrow; break;
        case OCR_SIZENS: glyph = XC_sb_v_double_arrow; break;
        case OCR_SIZEALL: glyph = XC_fleur; break;
        case OCR_NO: glyph = XC_X_cursor; break;
        case OCR_HAND: glyph = XC_hand2; break;
        case OCR_HELP: glyph = XC_question_arrow; break;
        }
        return XCreateFontCursor(dpy_, glyph);
    }
    ::Cursor BlankCursor() {
        char bits[1] = {0};
        Pixmap p = XCreateBitmapFromData(dpy_, root_, bits, 1, 1);
        XColor black{};
        ::Cursor c = XCreatePixmapCursor(dpy_, p, p, &black, &black, 0, 0);
        XFreePixmap(dpy_, p);
        return c;
    }
    // The window's place on the root and its size as the server has them now.
    bool RootRect(::Window xid, RECT& r) {
        XWindowAttributes a;
        ::Window child;
        int x = 0, y = 0;
        if (!XGetWindowAttributes(dpy_, xid, &a) || !XTranslateCoordinates(dpy_, xid, root_, 0, 0, &x, &y, &child))
            return false;
        r = {x, y, x + a.width, y + a.height};
        return true;
    }
    // The window's rectangle on the screen, wherever the window manager put its frame.
    RECT ScreenRect(const XConfigureEvent& c) {
        int x = c.x, y = c.y;
        if (!c.send_event) {
            ::Window child;
            XTranslateCoordinates(dpy_, c.window, root_, 0, 0, &x, &y, &child);
        }
        return {x, y, x + c.width, y + c.height};
    }
    long WmState(::Window xid) {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        long state = -1;
        if (XGetWindowProperty(dpy_, xid, atoms_.wmState, 0, 2, False, atoms_.wmState, &type, &format, &count, &after,
                               &data) == Success &&
            data && count >= 1 && format == 32)
            state = reinterpret_cast<long*>(data)[0];
        if (data) XFree(data);
        return state;
    }
    // The modifiers the layer thinks held, brought in line with what X says was held when
    // a key came (a modifier pressed while another program had the focus).
    void SyncModifiers(unsigned state) {
        struct {
            unsigned mask;
            UINT vk;
        } mods[] = {{ShiftMask, VK_SHIFT}, {ControlMask, VK_CONTROL}, {Mod1Mask, VK_MENU}};
        for (auto [mask, vk] : mods) {
            bool x = (state & mask) != 0, layer = GetAsyncKeyState(int(vk)) < 0;
            if (x && !layer) input::KeyDown(vk);
            if (!x && layer) input::KeyUp(vk);
        }
    }
    void Key(XKeyEvent& k, bool down) {
        HWND h = Owner(k.window);
        XIC ic = nullptr;
        {
            std::lock_guard lock(m_);
            if (auto* w = h ? Find(h) : nullptr) ic = w->ic;
        }
        KeySym typed = 0;
        std::string text;
        if (down && ic) {
            char buf[64];
            Status status = 0;
            int n = Xutf8LookupString(ic, &k, buf, sizeof buf, &typed, &status);
            if (status == XBufferOverflow) {
                std::string big(size_t(n), '\0');
                n = Xutf8LookupString(ic, &k, big.data(), n, &typed, &status);
                text.assign(big.data(), size_t(std::max(0, n)));
            } else if (status == XLookupChars || status == XLookupBoth) {
                text.assign(buf, size_t(std::max(0, n)));
            }
            if (status == XLookupChars) typed = 0;
            if (status == XLookupNone) return;
        } else {
            // No input method: the keysym's character (control characters as X makes them).
            char buf[16];
            int n = XLookupString(&k, buf, sizeof buf, &typed, nullptr);
            if (down) {
                if (n == 1 && (uint8_t(buf[0]) < 0x20 || buf[0] == 0x7F))
                    text.assign(1, buf[0]);
                else if (char32_t c = x11::KeysymToUnicode(typed))
                    text = EncodeChar(c);
            }
        }
        if (down) lastUserTime_ = k.time;
        int group = XkbGroupForCoreState(k.state);
        KeySym base = XkbKeycodeToKeysym(dpy_, KeyCode(k.keycode), group, 0);
        UINT vk = x11::VirtualKey(base, typed, k.keycode);
        bool modifierKey = vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU;
        if (!modifierKey) SyncModifiers(k.state);
        if (!down) {
            if (vk) input::KeyUp(vk);
            else if (!text.empty() || x11::KeysymToUnicode(base)) input::KeyUp(VK_PACKET);
            return;
        }
        std::u32string chars = platform::text::DecodeUtf8(text);
        // As on the original platform, Ctrl with a key gives a character only for the
        // control codes (Ctrl+A .. Ctrl+Z, Ctrl+[ ...); AltGr, which X does not report as
        // Ctrl, types its characters.
        bool ctrl = (k.state & ControlMask) != 0;
        if (ctrl && !chars.empty() && chars[0] >= 0x20) chars.clear();
        // X gives Delete the character DEL; the layer's Delete is a key only.
        if (!chars.empty() && chars[0] == 0x7F) chars.clear();
        if (!vk && chars.empty()) return;
        if (!vk) vk = VK_PACKET;
        if (chars.empty()) {
            input::KeyDown(vk, 0);
            return;
        }
        input::KeyDownChar(vk, chars[0]);
        // The rest of an input method's text comes as keys of their own.
        for (size_t i = 1; i < chars.size(); ++i) {
            input::KeyUp(vk);
            input::KeyDownChar(VK_PACKET, chars[i]);
            vk = VK_PACKET;
        }
    }
    void Handle(XEvent& e) {
        switch (e.type) {
        case ConfigureNotify: {
            if (e.xconfigure.window == root_) {
                if (e.xconfigure.width != screenW_ || e.xconfigure.height != screenH_) {
                    screenW_ = e.xconfigure.width, screenH_ = e.xconfigure.height;
                    BroadcastDisplayChange();
                }
                break;
            }
            HWND h = Owner(e.xconfigure.window);
            if (!h) break;
            RECT r = ScreenRect(e.xconfigure);
            {
                std::lock_guard lock(m_);
                auto* w = Find(h);
                if (!w || w->popup) break;
                auto same = [&r](const RECT& q) { return SameRect(q, r); };
                auto it = std::find_if(w->requested.begin(), w->requested.end(), same);
                if (it != w->requested.end()) {
                    w->requested.erase(w->requested.begin(), it + 1);  // the answer to our own request
                    break;
                }
                // A real (not synthetic) event holds the place in the parent of its time: the
                // root while the manager had not framed the window yet. Read after the window
                // went into its frame, the place on the root is where the frame happened to be,
                // not news (the mapping below reads the settled place).
                const RECT raw{e.xconfigure.x, e.xconfigure.y, e.xconfigure.x + e.xconfigure.width,
                               e.xconfigure.y + e.xconfigure.height};
                if (!e.xconfigure.send_event && SameRect(raw, w->known)) break;
                w->requested.clear();
                w->known = r;
            }
            // The user moved or resized it through the window manager, or the manager
            // placed it: the layer follows.
            desktop::MovedOrResized(h, r);
            break;
        }
        case MapNotify:
        case UnmapNotify: {
            HWND h = Owner(e.type == MapNotify ? e.xmap.window : e.xunmap.window);
            if (!h) break;
            RECT placed{};
            {
                std::lock_guard lock(m_);
                auto* w = Find(h);
                if (!w) break;
                w->viewable = e.type == MapNotify;
                if (w->viewable && w->firstPicture) {
                    // Shown: later exposures are painted from the window's image, with no
                    // background drawn first.
                    XSetWindowBackgroundPixmap(dpy_, w->xid, None);
                    XFreePixmap(dpy_, w->firstPicture);
                    w->firstPicture = 0;
                }
                if (w->viewable && pendingFocus_ == h) {
                    pendingFocus_ = nullptr;
                    XSetInputFocus(dpy_, w->xid, RevertToParent, CurrentTime);
                }
                // Mapped, the window sits where the manager placed it; the layer follows unless
                // a move of ours is still on its way.
                if (e.type == MapNotify && !w->popup && w->requested.empty()) {
                    RECT now;
                    if (RootRect(w->xid, now) && !SameRect(now, w->known)) {
                        w->known = now;
                        placed = now;
                    }
                }
            }
            if (placed.right > placed.left) desktop::MovedOrResized(h, placed);
            break;
        }
        case DestroyNotify: {
            // Another client took the window away (xdotool windowclose, xkill -id): the
            // layer's window goes too, as after a close nobody could be asked about.
            ::Window xid = e.xdestroywindow.window;
            HWND h = nullptr;
            {
                std::lock_guard lock(m_);
                auto it = byXid_.find(xid);
                if (it == byXid_.end()) break;
                h = it->second;
                byXid_.erase(it);
                if (auto* w = Find(h)) {
                    if (w->ic) XDestroyIC(w->ic);
                    w->ic = nullptr;
                    w->xid = 0;
                }
            }
            desktop::Destroyed(h);
            break;
        }
        case PropertyNotify: {
            if (e.xproperty.window == root_) {
                if (e.xproperty.atom == atoms_.supportingWm) wm_ = DetectWindowManager();
                break;
            }
            if (e.xproperty.atom != atoms_.wmState) break;
            HWND h = Owner(e.xproperty.window);
            if (!h) break;
            long state = WmState(e.xproperty.window);
            bool changed = false, iconic = false;
            {
                std::lock_guard lock(m_);
                auto* w = Find(h);
                if (!w || state < 0 || state == WithdrawnState) break;
                iconic = state == IconicState;
                changed = iconic != w->iconic;
                w->iconic = iconic;
            }
            if (changed) desktop::Iconified(h, iconic);
            break;
        }
        case ClientMessage: {
            if (e.xclient.message_type != atoms_.protocols) break;
            HWND h = Owner(e.xclient.window);
            if (!h) break;
            Atom what = Atom(e.xclient.data.l[0]);
            if (what == atoms_.deleteWindow) {
                desktop::CloseAsked(h);
            } else if (what == atoms_.takeFocus) {
                lastUserTime_ = Time(e.xclient.data.l[1]);
                desktop::Activated(h);
            }
            break;
        }
        case FocusIn: {
            if (e.xfocus.mode == NotifyGrab || e.xfocus.mode == NotifyUngrab) break;
            if (e.xfocus.detail == NotifyPointer || e.xfocus.detail == NotifyInferior) break;
            HWND h = Owner(e.xfocus.window);
            if (!h) break;
            {
                std::lock_guard lock(m_);
                if (auto* w = Find(h); w && w->ic) XSetICFocus(w->ic);
            }
            desktop::Activated(h);
            break;
        }
        case FocusOut: {
            HWND h = Owner(e.xfocus.window);
            if (!h) break;
            std::lock_guard lock(m_);
            if (auto* w = Find(h); w && w->ic) XUnsetICFocus(w->ic);
            break;
        }
        case Expose: {
            HWND h = Owner(e.xexpose.window);
            if (!h) break;
            std::lock_guard lock(m_);
            if (auto* w = Find(h)) Put(*w);
            break;
        }
        case MotionNotify: input::MouseMove(e.xmotion.x_root, e.xmotion.y_root); break;
        case ButtonPress:
        case ButtonRelease: {
            unsigned b = e.xbutton.button;
            if (b > 3) break;  // wheel and extra buttons
            if (e.type == ButtonPress) lastUserTime_ = e.xbutton.time;
            auto which = b == 1 ? input::Button::Left : b == 2 ? input::Button::Middle : input::Button::Right;
            if (e.type == ButtonPress)
                input::ButtonDown(which, e.xbutton.x_root, e.xbutton.y_root);
            else
                input::ButtonUp(which, e.xbutton.x_root, e.xbutton.y_root);
            break;
        }
        case MappingNotify:
            // Another keyboard layout (setxkbmap, a key bound by an input tool).
            if (e.xmapping.request == MappingKeyboard || e.xmapping.request == MappingModifier)
                XRefreshKeyboardMapping(&e.xmapping);
            break;
        case KeyPress: Key(e.xkey, true); break;
        case KeyRelease: Key(e.xkey, false); break;
        }
    }

    Display* dpy_;
    Atoms atoms_;
    x11::X11Clipboard clipboard_;
    int screen_ = 0;
    ::Window root_ = 0;
    bool shape_ = false;
    std::atomic<bool> wm_{false};
    std::atomic<bool> lost_{false};
    int screenW_ = 0, screenH_ = 0;
    ::Cursor cursor_ = 0;
    XIM im_ = nullptr;
    bool imTried_ = false;  // the input method was asked for (at the first key)
    std::atomic<Time> lastUserTime_{CurrentTime};
    HWND pendingFocus_ = nullptr;
    std::recursive_mutex m_;  // the window tables; never held while calling into the layer
    std::map<HWND, XWin> windows_;
    std::map<::Window, HWND> byXid_;
    std::mutex pumpMutex_;
};

}  // namespace

std::unique_ptr<Presenter> MakeX11Presenter() {
    static std::once_flag once;
    std::call_once(once, [] {
        XInitThreads();
        XSetErrorHandler(IgnoreXError);
        XSetIOErrorHandler(NoteBrokenConnection);
    });
    Display* d = XOpenDisplay(nullptr);
    if (!d) return nullptr;
    return std::make_unique<X11Presenter>(d);
}

}  // namespace platform::win
