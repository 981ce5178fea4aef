#pragma once
// Where composed top-level windows go. `headless` keeps them in memory (tests, batch
// runs); `x11` shows them on an X display. The layer composes each top-level window's
// tree into one image and hands it over when the thread runs out of messages.
#include <memory>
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

    // A descriptor the message loop waits on besides its own wake-up, and the work to do
    // when it becomes readable (turning display events into input). -1: none.
    virtual int eventFd() const { return -1; }
    virtual void pumpEvents() {}
};

// The presenter in use. Chosen on first use from the setting QV_PRESENTER ("headless",
// the default, or "x11"); tests may install their own.
Presenter& ActivePresenter();
void SetPresenter(std::unique_ptr<Presenter> presenter);
std::unique_ptr<Presenter> MakePresenter(const std::string& name);

}  // namespace platform::win
