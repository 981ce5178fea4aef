/*
 * Attaches a tooltip text to a child's response window. The content's single tooltip window is
 * created on first use, and each child is then added to it as a tool identified by its window
 * handle.
 */
#include "panel/content/Content.h"
#include "platform/win/Controls.h"
#include "platform/win/User.h"

namespace panel {

using namespace platform::win;

int CContent::SetChildToolTips(int index, const char* text) {
    const CNTCHILD* c = GetChild(index);
    // Answers 0 for an unknown index, a child without a response window, or null text.
    if (!c || !c->hResp || !text) return 0;
    if (!m_tooltip) {
        InitCommonControls();
        m_tooltip = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                   ContentInstance(), nullptr);
        if (!m_tooltip) return 0;
        SetWindowPos(m_tooltip, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        SendMessage(m_tooltip, TTM_ACTIVATE, TRUE, 0);
    }
    TOOLINFO ti;
    // With TTF_IDISHWND the tool is the whole response window, named by its handle in uId, so no
    // rectangle is needed.
    ti.uFlags = TTF_IDISHWND;
    ti.hwnd = m_hwnd;
    ti.uId = reinterpret_cast<UINT_PTR>(c->hResp);
    ti.lpszText = text;
    // 1 only when the tooltip window accepted the tool.
    return SendMessage(m_tooltip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)) ? 1 : 0;
}

}  // namespace panel
