#pragma once
// Where composed top-level windows go. `headless` keeps them in memory (tests, batch
// runs); `x11` shows them on an X display. The layer composes each top-level window's
// tree into one image and hands it over when the thread runs out of messages.
#include <memory>
#include <optional>
#include <string>

#include "platform/win/Region.h"
#include "platform/win/Surface.h"
#include "platform/win/WinTypes.h"

namespace platform::win {

struct CursorShape;

class Presenter {
public:
    virtual ~Presenter() = default;
    virtual const char* name() const = 0;
    virtual SIZE screenSize() const = 0;
    virtual int bitsPerPixel() const = 0;

    virtual void windowCreated(HWND) {}
    virtual void windowDestroyed(HWND) {}
    virtual void windowMoved(HWND, const RECT& /*screen*/) {}
    virtual void windowShown(HWND, bool /*visible*/) {}
    virtual void windowIconified(HWND, bool /*iconic*/) {}
    virtual void windowRestacked(HWND) {}
    virtual void windowActivated(HWND) {}
    // A top-level window's title changed (WM_SETTEXT).
    virtual void windowRetitled(HWND) {}
    // The window region changed (window coordinates; null: rectangular).
    virtual void windowShapeChanged(HWND, const Region*) {}
    // A new image of a top-level window (window size, premultiplied ARGB).
    virtual void present(HWND, const Surface&) {}
    // The pointer's shape changed (null: hidden).
    virtual void setCursor(const CursorShape*) {}
    // FlashWindow asked for (or gave up) the user's attention.
    virtual void windowFlashed(HWND, bool /*on*/) {}

    // MessageBeep: the display's bell.
    virtual void beep() {}
    // The window's icon changed (WM_SETICON).
    virtual void windowIconChanged(HWND) {}
    // True when the desktop's window manager draws the frame and caption of top-level
    // windows that have a caption; the layer then draws none of its own for them.
    virtual bool framesCaptionedWindows() const { return false; }

    // The desktop's clipboard as UTF-8 text. False / nullopt: the presenter has none, and
    // the layer keeps the text within the process.
    virtual bool setClipboardText(const std::string&) { return false; }
    virtual std::optional<std::string> clipboardText() { return std::nullopt; }

    // A descriptor the message loop waits on besides its own wake-up, and the work to do
    // when it becomes readable (turning display events into input). -1: none.
    virtual int eventFd() const { return -1; }
    virtual void pumpEvents() {}
};

// The presenter in use. Chosen on first use: the setting QV_PRESENTER ("headless" or
// "x11") when given; otherwise "x11" when DISPLAY names a display that answers, else
// "headless". Tests may install their own.
Presenter& ActivePresenter();
// The presenter when one has been chosen, without choosing one.
Presenter* ExistingPresenter();
void SetPresenter(std::unique_ptr<Presenter> presenter);
std::unique_ptr<Presenter> MakePresenter(const std::string& name);

// What the desktop did to a top-level window (the user through the window manager), as
// presenters report it from any thread. Each is posted to the window's own thread, which
// brings the layer's state in line without telling the presenter again.
namespace desktop {
void Activated(HWND);                     // the window manager gave the window the focus
void MovedOrResized(HWND, const RECT&);   // new screen rectangle of the window
void Iconified(HWND, bool iconic);        // minimised or brought back
void CloseAsked(HWND);                    // the close box, Alt+F4, a pager's close
void Destroyed(HWND);                     // another client destroyed the window (xdotool windowclose, xkill -id)
}  // namespace desktop

}  // namespace platform::win
