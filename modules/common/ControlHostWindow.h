#pragma once
// The plain window a module puts round a hosted control: it draws nothing, passes its
// repaints on to the hosted control (and what lies over it), and is destroyed with its
// control. The album, export and photo-player hosts derive from it.
#include <string>

#include "platform/win/WinTypes.h"

namespace modules {

class ControlHostWindow {
public:
    ControlHostWindow() = default;
    virtual ~ControlHostWindow();
    ControlHostWindow(const ControlHostWindow&) = delete;
    ControlHostWindow& operator=(const ControlHostWindow&) = delete;

    // Makes the host window itself; false when it cannot be made.
    bool CreateHost(const char* name, platform::win::DWORD style, const platform::win::RECT& rect,
                    platform::win::HWND parent, int id);
    // Destroys the hosted control (ReleaseControl), then the window.
    void Destroy();
    platform::win::HWND window() const { return window_; }

protected:
    // The hosted control's window, which repaints are passed to.
    virtual platform::win::HWND HostedWindow() const = 0;
    // Drops the hosted control; called before the window goes.
    virtual void ReleaseControl() = 0;
    // The host's client rectangle.
    platform::win::RECT ClientArea() const;

private:
    static platform::win::LRESULT Procedure(platform::win::HWND h, platform::win::UINT msg, platform::win::WPARAM w,
                                            platform::win::LPARAM l);
    platform::win::HWND window_ = nullptr;
};

}  // namespace modules
