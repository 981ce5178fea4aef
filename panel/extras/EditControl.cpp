/*
 * Gives a panel child an EDIT window. CContent::CreateEdit creates it inside the child's response
 * window and wraps it. GetText returns an empty string and SetText does nothing when the wrapper
 * has no window.
 */
#include "panel/extras/EditControl.h"

#include "panel/content/Content.h"
#include "platform/win/User.h"

namespace panel {

using namespace platform::win;

std::string CCntEditControl::GetText() const { return m_window ? GetWindowTextString(m_window) : std::string(); }

void CCntEditControl::SetText(const char* text) {
    if (m_window) SetWindowText(m_window, text ? text : "");
}

CCntEditControl* CContent::CreateEdit(int index, DWORD style, CCntControlInterface* owner, RECT* rect, int) {
    CNTCHILD* c = GetChild(index);
    if (!c || !c->hResp || c->control.kind != kCntControlNone) return nullptr;
    RECT r;
    if (rect) {
        r = *rect;
    } else {
        GetClientRect(c->hResp, &r);
    }
    // Without a rect, the edit fills the response window's client area. Its ID is 1000 plus the
    // index: child 3 gets 1003.
    HWND edit = CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.width(), r.height(),
                               c->hResp, reinterpret_cast<HMENU>(uintptr_t(1000 + index)), ContentInstance(), nullptr);
    if (!edit) return nullptr;
    auto* wrapper = new CCntEditControl(c, owner, edit);
    c->control.kind = kCntControlBackground;
    c->control.object = wrapper;
    wrapper->TakeChildBackgrounds(*this, index);
    return wrapper;
}

}  // namespace panel
