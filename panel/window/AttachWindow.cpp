// Taking over an existing window (a dialog) as a panel window.
#include "panel/content/Content.h"
#include "panel/region/BitmapRegion.h"
#include "platform/win/User.h"

namespace panel {

using namespace platform::win;

// Closes any current content first, then rejects a null window or one whose user data is already
// set by returning 0. Otherwise it subclasses the window with PanelProc and keeps the previous
// procedure in m_prevProc.
int CContent::AttachWindow(HWND hwnd) {
    Close();
    if (!hwnd || GetWindowLongPtr(hwnd, GWLP_USERDATA)) return 0;
    m_prevProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CContent::PanelProc)));
    m_hwnd = hwnd;
    return 1;
}

// Must follow AttachWindow, since it returns 0 until m_hwnd is set. Storing this in the user data
// is what makes a later AttachWindow on the same window fail. Sizing and the region are skipped
// when there is no bitmap or region.
int CContent::CompleteAttach() {
    if (!m_hwnd) return 0;
    if (m_background) SizeWindowToBitmap(m_hwnd, m_background);
    SetWindowLongPtr(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    if (m_region) SetWindowRgn(m_hwnd, m_region, TRUE);
    return 1;
}

}  // namespace panel
