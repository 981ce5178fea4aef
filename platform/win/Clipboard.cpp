/*
 * Sets and gets clipboard text. The presenter's desktop clipboard is used when it accepts the
 * text; otherwise a copy goes to g_local, which GetClipboardText returns ahead of the desktop
 * while it is set.
 */
#include "platform/win/Clipboard.h"

#include <mutex>

#include "platform/win/Presenter.h"

namespace platform::win {

namespace {
std::mutex g_m;
std::optional<std::string> g_local;
}  // namespace

void SetClipboardText(const std::string& utf8) {
    bool desktop = ActivePresenter().setClipboardText(utf8);
    std::lock_guard lock(g_m);
    if (desktop)
        g_local.reset();
    else
        g_local = utf8;
}

std::optional<std::string> GetClipboardText() {
    {
        std::lock_guard lock(g_m);
        if (g_local) return g_local;
    }
    return ActivePresenter().clipboardText();
}

}  // namespace platform::win
