#pragma once
// What the host window does with a message of its modal loop before the dialog handling
// sees it: arrow keys also go straight to a panel window, F1 opens help, a click soon
// after the system menu was asked for ends the program, Alt+F4 clicks the page's "Close",
// and the current page's accelerators translate keys while the host is in front.
#include <functional>

#include "platform/win/WinTypes.h"

namespace mainapp {

struct FilterHooks {
    std::function<bool()> hasCurrentPage;
    // The current page's accelerator window and table (null when it has none).
    std::function<platform::win::HWND()> acceleratorWindow;
    std::function<platform::win::HACCEL()> acceleratorTable;
    std::function<void()> openHelp;
    std::function<void()> clickClose;
    std::function<void()> postExit;
    std::function<bool()> hostInFront;
    std::function<platform::win::DWORD()> now;
    std::function<platform::win::POINT()> cursor;
    // Translation with a page's table (the window layer's TranslateAccelerator).
    std::function<int(platform::win::HWND, platform::win::HACCEL, platform::win::MSG*)> translate;
    // Delivery of an arrow key to the panel window it was meant for.
    std::function<void(const platform::win::MSG&)> sendToPanel;
};

class HostMessageFilter {
public:
    static constexpr platform::win::DWORD kSystemMenuDoubleClickMs = 350;

    explicit HostMessageFilter(FilterHooks hooks) : hooks_(std::move(hooks)) {}

    // Notes the moment and the cursor when a page drops the system menu.
    void NoteSystemMenu();
    platform::win::DWORD systemMenuTime() const { return menuTime_; }

    // The host's pre-translation: true when the message is used up.
    bool PreTranslate(const platform::win::MSG& msg);
    // The application's filter: true when the message is used up.
    bool Filter(platform::win::MSG& msg);

private:
    FilterHooks hooks_;
    platform::win::DWORD menuTime_ = 0;
    platform::win::POINT menuPoint_{};
};

}  // namespace mainapp
