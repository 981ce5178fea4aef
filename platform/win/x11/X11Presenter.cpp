// Shows top-level windows on an X display: one override-redirect X window per top-level
// window (the layer draws frames and runs its own caption-move loop), XShape for window
// regions, composed images put with XPutImage, and X input turned into the layer's input.
// The layer's headers come first: Xlib defines macros (KeyPress, None, ...) that would
// clash with names in them.
#include "platform/win/Input.h"
#include "platform/win/Presenter.h"
#include "platform/win/User.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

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
    }
    ~X11Presenter() override {
        for (auto& [h, w] : windows_) XDestroyWindow(dpy_, w.xid);
        XCloseDisplay(dpy_);
    }
    const char* name() const override { return "x11"; }
    SIZE screenSize() const override { return {DisplayWidth(dpy_, screen_), DisplayHeight(dpy_, screen_)}; }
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
    void Handle(XEvent& e) {
        switch (e.type) {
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
