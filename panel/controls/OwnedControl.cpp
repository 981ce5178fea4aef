/*
 * Invalidates the whole control window, erasing if asked, then paints it at once; without a window
 * nothing happens.
 */
#include "panel/controls/OwnedControl.h"

#include "platform/win/Gdi.h"

namespace panel {

void COwnedControl::RepaintNow(bool erase) const {
    if (!m_window) return;
    platform::win::InvalidateRect(m_window, nullptr, erase ? 1 : 0);
    platform::win::UpdateWindow(m_window);
}

}  // namespace panel
