// The children every page layout may carry: close, minimise, help and more buttons, the
// page icon that stands for the main window's system menu and the caption strip that drags it.
#include <strings.h>

#include <chrono>
#include <thread>

#include "framework/QVZOProcBase.h"
#include "panel/extras/RegionProc.h"
#include "platform/win/User.h"
#include "platform/win/WinKeys.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinStyles.h"

using namespace platform::win;

namespace {

// Case-insensitive; a null name never matches.
bool Named(const char* name, const char* wanted) { return name && strcasecmp(name, wanted) == 0; }
bool LeftButton(UINT keyFlags) { return (keyFlags & MK_LBUTTON) != 0; }

}  // namespace

// Called once per child as the layout loads; a later child with the same name takes over the
// index. After the last child, a region proc is begun and ended at once.
int CQVZOProcBase::ContentLoadCallBack(int index, const char* name) {
    if (Named(name, "CLOSE")) m_nCloseChild = index;
    else if (Named(name, "MINI")) m_nMiniChild = index;
    else if (Named(name, "HELP")) m_nHelpChild = index;
    if (index == m_count - 1) {
        panel::CRegionProc* proc = nullptr;
        if (BeginRegionProc(&proc, nullptr)) EndRegionProc(proc);
    }
    return 1;
}

int CQVZOProcBase::ChildClick(int index, const char* name) {
    // Without children the base decides alone.
    if (!m_children) return CContent::ChildClick(index, name);
    if (index == m_nCloseChild) {
        // The close button exits only when the host agrees, and returns 0 whether or not the exit
        // is posted.
        if (m_pHost && m_pHost->iReadyToExit()) m_pHost->iPostExit();
        return 0;
    }
    if (index == m_nHelpChild) {
        if (m_pHost) m_pHost->iHelpMenu(this, index);
        return 1;
    }
    if (index == m_nMiniChild) {
        ShowWindow(GetMainHWND(), SW_MINIMIZE);
        return 1;
    }
    // "MORE" is matched by name, not by a stored index; a menu the host did not use falls through
    // to the base.
    if (Named(name, "MORE") && m_pHost && m_pHost->iDropMenu(this, index)) return 0;
    return CContent::ChildClick(index, name);
}

// x and y are client coordinates of the child's response window; MAKELPARAM keeps the low 16 bits
// of each screen coordinate, x low and y high.
CQVZOProcBase::LPARAM CQVZOProcBase::ScreenPointOf(int index, short x, short y) const {
    POINT p{x, y};
    ClientToScreen(GetChildResponseHWND(index, nullptr), &p);
    return MAKELPARAM(unsigned(p.x), unsigned(p.y));
}

int CQVZOProcBase::ChildMouseDown(int index, const char* name, UINT keyFlags, short button, short x, short y) {
    if (LeftButton(keyFlags) && Named(name, "#ico")) {
        // The panel's capture is dropped first so the main window can take the mouse; the point is
        // taken before the host notes the time and cursor, then a 5 ms pause precedes the
        // non-client press that opens the main window's system menu as if its own icon were
        // pressed.
        ReleaseCapture();
        const LPARAM point = ScreenPointOf(index, x, y);
        if (m_pHost) m_pHost->iDropSystemMenu();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        SendMessage(GetMainHWND(), WM_NCLBUTTONDOWN, HTSYSMENU, point);
        return 0;
    }
    if (LeftButton(keyFlags) && Named(name, "#HEAD")) {
        ReleaseCapture();
        // HTCAPTION lets the main window move with the mouse as if its title bar were dragged.
        SendMessage(GetMainHWND(), WM_NCLBUTTONDOWN, HTCAPTION, 0);
        return 0;
    }
    return CContent::ChildMouseDown(index, name, keyFlags, button, x, y);
}

int CQVZOProcBase::ChildMouseUp(int index, const char* name, UINT keyFlags, short button, short x, short y) {
    if (LeftButton(keyFlags) && Named(name, "#ico")) {
        ReleaseCapture();
        // Release and double-click on the icon go to the main window the same way, so its system
        // menu sees the whole click sequence.
        SendMessage(GetMainHWND(), WM_NCLBUTTONUP, HTSYSMENU, ScreenPointOf(index, x, y));
        return 0;
    }
    return CContent::ChildMouseUp(index, name, keyFlags, button, x, y);
}

int CQVZOProcBase::ChildDblClick(int index, const char* name, UINT keyFlags, short button, short x, short y) {
    if (LeftButton(keyFlags) && Named(name, "#ico")) {
        ReleaseCapture();
        SendMessage(GetMainHWND(), WM_NCLBUTTONDBLCLK, HTSYSMENU, ScreenPointOf(index, x, y));
        return 0;
    }
    return CContent::ChildDblClick(index, name, keyFlags, button, x, y);
}

// Plain pass-throughs, here so pages can override them on this class.
int CQVZOProcBase::MouseDown(short button, short x, short y) { return CContent::MouseDown(button, x, y); }
int CQVZOProcBase::MouseUp(short button, short x, short y) { return CContent::MouseUp(button, x, y); }
int CQVZOProcBase::MouseMove(short keyFlags, short x, short y) { return CContent::MouseMove(keyFlags, x, y); }
