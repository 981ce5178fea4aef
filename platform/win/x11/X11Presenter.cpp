// Shows top-level windows on an X display: one override-redirect X window per top-level
// window (the layer draws frames and runs its own caption-move loop), XShape for window
// regions, composed images put with XPutImage, and X input turned into the layer's input.
// The layer's headers come first: Xlib defines macros (KeyPress, None, ...) that would
// clash with names in them.
#include "platform/win/Cursor.h"
#include "platform/win/Input.h"
#include "platform/win/Presenter.h"
#include "platform/win/User.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#ifdef QV_WIN_HAVE_XCURSOR
#include <X11/Xcursor/Xcursor.h>
#endif

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

// X.h names a query class "CursorShape"; the layer's record keeps its own name here.
#undef CursorShape

namespace platform::win {

namespace {

UINT VkFromKeysym(KeySym ks) {
    if (ks >= XK_a && ks <= XK_z) return UINT('A' + (ks - XK_a));
    if (ks >= XK_A && ks <= XK_Z) return UINT('A' + (ks - XK_A));
    if (ks >= XK_0 && ks <= XK_9) return UINT('0' + (ks - XK_0));
    if (ks >= XK_F1 && ks <= XK_F12) return UINT(VK_F1 + (ks - XK_F1));
    switch (ks) {
    case XK_Return: case XK_KP_Enter: return VK_RETURN;
    case XK_Escape: return VK_ESCAPE;
    case XK_Tab: case XK_ISO_Left_Tab: return VK_TAB;
    case XK_BackSpace: return VK_BACK;
    case XK_space: return VK_SPACE;
    case XK_Left: return VK_LEFT;
    case XK_Right: return VK_RIGHT;
    case XK_Up: return VK_UP;
    case XK_Down: return VK_DOWN;
    case XK_Home: return VK_HOME;
    case XK_End: return VK_END;
    case XK_Prior: return VK_PRIOR;
    case XK_Next: return VK_NEXT;
    case XK_Delete: return VK_DELETE;
    case XK_Insert: return VK_INSERT;
    case XK_Shift_L: case XK_Shift_R: return VK_SHIFT;
    case XK_Control_L: case XK_Control_R: return VK_CONTROL;
    case XK_Alt_L: case XK_Alt_R: return VK_MENU;
    case XK_Menu: return VK_APPS;
    }
    return 0;
}

class X11Presenter : public Presenter {
public:
    explicit X11Presenter(Display* d) : dpy_(d) {
        screen_ = DefaultScreen(dpy_);
        int ev, err;
        shape_ = XShapeQueryExtension(dpy_, &ev, &err);
        screenW_ = DisplayWidth(dpy_, screen_), screenH_ = DisplayHeight(dpy_, screen_);
        // Screen size changes arrive as the root window's configure events.
        XSelectInput(dpy_, RootWindow(dpy_, screen_), StructureNotifyMask);
    }
    ~X11Presenter() override {
        for (auto& [h, w] : windows_) XDestroyWindow(dpy_, w.xid);
        if (cursor_) XFreeCursor(dpy_, cursor_);
        XCloseDisplay(dpy_);
    }
    const char* name() const override { return "x11"; }
    SIZE screenSize() const override { return {screenW_, screenH_}; }
    int bitsPerPixel() const override { return DefaultDepth(dpy_, screen_) >= 24 ? 32 : DefaultDepth(dpy_, screen_); }

    void windowCreated(HWND h) override {
        RECT r;
        GetWindowRect(h, &r);
        XSetWindowAttributes a;
        std::memset(&a, 0, sizeof a);
        a.override_redirect = True;
        a.background_pixel = BlackPixel(dpy_, screen_);
        a.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                       KeyReleaseMask | StructureNotifyMask;
        ::Window xid = XCreateWindow(dpy_, RootWindow(dpy_, screen_), r.left, r.top, unsigned(std::max(1L, long(r.right - r.left))),
                                     unsigned(std::max(1L, long(r.bottom - r.top))), 0, CopyFromParent, InputOutput,
                                     CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask, &a);
        std::string title = GetWindowTextString(h);
        XStoreName(dpy_, xid, title.c_str());
        windows_[h] = {xid, nullptr};
        byXid_[xid] = h;
        if (cursor_) XDefineCursor(dpy_, xid, cursor_);
        XFlush(dpy_);
    }
    void windowDestroyed(HWND h) override {
        auto it = windows_.find(h);
        if (it == windows_.end()) return;
        byXid_.erase(it->second.xid);
        XDestroyWindow(dpy_, it->second.xid);
        windows_.erase(it);
        XFlush(dpy_);
    }
    void windowMoved(HWND h, const RECT& r) override {
        if (auto* w = Find(h))
            XMoveResizeWindow(dpy_, w->xid, r.left, r.top, unsigned(std::max(1L, long(r.right - r.left))),
                              unsigned(std::max(1L, long(r.bottom - r.top))));
        XFlush(dpy_);
    }
    void windowShown(HWND h, bool visible) override {
        if (auto* w = Find(h)) visible ? (void)XMapRaised(dpy_, w->xid) : (void)XUnmapWindow(dpy_, w->xid);
        XFlush(dpy_);
    }
    void windowIconified(HWND h, bool iconic) override {
        // Without a window manager an iconic window is simply not shown.
        if (auto* w = Find(h)) iconic ? (void)XUnmapWindow(dpy_, w->xid) : (void)XMapRaised(dpy_, w->xid);
        XFlush(dpy_);
    }
    void windowRestacked(HWND h) override {
        if (auto* w = Find(h); w && IsWindowVisible(h)) XRaiseWindow(dpy_, w->xid);
        XFlush(dpy_);
    }
    void windowRetitled(HWND h) override {
        if (auto* w = Find(h)) {
            XStoreName(dpy_, w->xid, GetWindowTextString(h).c_str());
            XFlush(dpy_);
        }
    }
    void windowActivated(HWND h) override {
        if (auto* w = Find(h); w && IsWindowVisible(h)) XSetInputFocus(dpy_, w->xid, RevertToParent, CurrentTime);
    }
    void windowShapeChanged(HWND h, const Region* region) override {
        auto* w = Find(h);
        if (!w || !shape_) return;
        if (!region) {
            XShapeCombineMask(dpy_, w->xid, ShapeBounding, 0, 0, None, ShapeSet);
        } else {
            std::vector<XRectangle> rects;
            for (const RECT& r : region->rects())
                rects.push_back({short(r.left), short(r.top), (unsigned short)(r.right - r.left), (unsigned short)(r.bottom - r.top)});
            XShapeCombineRectangles(dpy_, w->xid, ShapeBounding, 0, 0, rects.data(), int(rects.size()), ShapeSet, YXBanded);
        }
        XFlush(dpy_);
    }
    void present(HWND h, const Surface& s) override {
        auto* w = Find(h);
        if (!w) return;
        w->image = std::make_unique<Surface>(s.width(), s.height());
        w->image->pixels() = s.pixels();
        Put(*w);
        XSync(dpy_, False);
    }
    void setCursor(const CursorShape* shape) override {
        ::Cursor next = shape ? MakeCursor(*shape) : BlankCursor();
        for (auto& [h, w] : windows_) XDefineCursor(dpy_, w.xid, next);
        if (cursor_) XFreeCursor(dpy_, cursor_);
        cursor_ = next;
        XFlush(dpy_);
    }
    void windowFlashed(HWND h, bool on) override {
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
    int eventFd() const override { return ConnectionNumber(dpy_); }
    void pumpEvents() override {
        std::unique_lock lock(pumpMutex_, std::try_to_lock);
        if (!lock) return;
        while (XPending(dpy_)) {
            XEvent e;
            XNextEvent(dpy_, &e);
            Handle(e);
        }
    }

private:
    struct XWin {
        ::Window xid;
        std::unique_ptr<Surface> image;
    };
    XWin* Find(HWND h) {
        auto it = windows_.find(h);
        return it == windows_.end() ? nullptr : &it->second;
    }
    void Put(XWin& w) {
        if (!w.image) return;
        XImage* img = XCreateImage(dpy_, DefaultVisual(dpy_, screen_), unsigned(DefaultDepth(dpy_, screen_)), ZPixmap, 0,
                                   reinterpret_cast<char*>(w.image->pixels().data()), unsigned(w.image->width()),
                                   unsigned(w.image->height()), 32, w.image->width() * 4);
        if (!img) return;
        GC gc = DefaultGC(dpy_, screen_);
        XPutImage(dpy_, w.xid, gc, img, 0, 0, 0, 0, unsigned(w.image->width()), unsigned(w.image->height()));
        img->data = nullptr;  // the surface owns the pixels
        XDestroyImage(img);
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
        Pixmap p = XCreateBitmapFromData(dpy_, RootWindow(dpy_, screen_), bits, 1, 1);
        XColor black{};
        ::Cursor c = XCreatePixmapCursor(dpy_, p, p, &black, &black, 0, 0);
        XFreePixmap(dpy_, p);
        return c;
    }
    void Handle(XEvent& e) {
        switch (e.type) {
        case ConfigureNotify:
            if (e.xconfigure.window == RootWindow(dpy_, screen_) &&
                (e.xconfigure.width != screenW_ || e.xconfigure.height != screenH_)) {
                screenW_ = e.xconfigure.width, screenH_ = e.xconfigure.height;
                BroadcastDisplayChange();
            }
            break;
        case Expose: {
            auto it = byXid_.find(e.xexpose.window);
            if (it != byXid_.end())
                if (auto* w = Find(it->second)) Put(*w);
            break;
        }
        case MotionNotify: input::MouseMove(e.xmotion.x_root, e.xmotion.y_root); break;
        case ButtonPress:
        case ButtonRelease: {
            unsigned b = e.xbutton.button;
            if (b > 3) break;  // wheel and extra buttons
            auto which = b == 1 ? input::Button::Left : b == 2 ? input::Button::Middle : input::Button::Right;
            if (e.type == ButtonPress)
                input::ButtonDown(which, e.xbutton.x_root, e.xbutton.y_root);
            else
                input::ButtonUp(which, e.xbutton.x_root, e.xbutton.y_root);
            break;
        }
        case KeyPress:
        case KeyRelease: {
            char buf[8] = {};
            KeySym ks = 0;
            int n = XLookupString(&e.xkey, buf, sizeof buf, &ks, nullptr);
            UINT vk = VkFromKeysym(ks);
            if (!vk) break;
            if (e.type == KeyPress)
                input::KeyDown(vk, n == 1 ? buf[0] : 0);
            else
                input::KeyUp(vk);
            break;
        }
        }
    }

    Display* dpy_;
    int screen_ = 0;
    bool shape_ = false;
    int screenW_ = 0, screenH_ = 0;
    ::Cursor cursor_ = 0;
    std::map<HWND, XWin> windows_;
    std::map<::Window, HWND> byXid_;
    std::mutex pumpMutex_;
};

}  // namespace

std::unique_ptr<Presenter> MakeX11Presenter() {
    static std::once_flag once;
    std::call_once(once, [] { XInitThreads(); });
    Display* d = XOpenDisplay(nullptr);
    if (!d) return nullptr;
    return std::make_unique<X11Presenter>(d);
}

}  // namespace platform::win
