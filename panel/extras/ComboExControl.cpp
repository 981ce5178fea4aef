#include "panel/extras/ComboExControl.h"

#include <algorithm>

#include "panel/content/Content.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"

namespace panel {

using namespace platform::win;

namespace {
constexpr const char* kListClass = "CntListPopup";
constexpr int kMinLine = 16;
constexpr int kSpacing = 2;
}  // namespace

CCntComboExControl::CCntComboExControl(CContent* content, int anchor, int below, int height,
                                       CCntControlInterface* owner)
    : COwnedControl(owner, nullptr), m_content(content), m_anchor(anchor), m_below(below), m_height(height) {
    if (const CNTCHILD* c = content->GetChild(anchor)) m_window = c->hResp;
    WNDCLASS wc;
    if (!GetClassInfo(ContentInstance(), kListClass, &wc)) {
        wc = WNDCLASS{};
        wc.lpfnWndProc = &CCntComboExControl::PopupProc;
        wc.hInstance = ContentInstance();
        wc.lpszClassName = kListClass;
        RegisterClass(wc);
    }
    HDC screen = GetDC(nullptr);
    SIZE tg;
    GetTextExtentPoint32(screen, "Tg", 2, &tg);
    ReleaseDC(nullptr, screen);
    m_lineHeight = std::max(int(tg.cy), kMinLine) + kSpacing;
}

CCntComboExControl::~CCntComboExControl() {
    if (m_popup && IsWindow(m_popup)) DestroyWindow(m_popup);
}

int CCntComboExControl::AddItem(int position, const char* text, HBITMAP bitmap, LPARAM data, int) {
    Item item{text ? text : "", bitmap, data};
    if (position < 0 || position >= int(m_items.size())) {
        m_items.push_back(item);
        return int(m_items.size()) - 1;
    }
    m_items.insert(m_items.begin() + position, item);
    if (m_selected >= position) ++m_selected;
    return position;
}

int CCntComboExControl::DeleteItem(int line) {
    if (line < 0 || line >= int(m_items.size())) return -1;
    m_items.erase(m_items.begin() + line);
    if (m_selected == line) m_selected = -1;
    else if (m_selected > line) --m_selected;
    return int(m_items.size());
}

int CCntComboExControl::SetCurSel(int line, int redraw) {
    if (line < -1 || line >= int(m_items.size())) return -1;
    m_selected = line;
    if (m_window) SetWindowText(m_window, line >= 0 ? m_items[line].text.c_str() : "");
    if (redraw && m_popup) InvalidateRect(m_popup, nullptr, FALSE);
    return line;
}

std::string CCntComboExControl::GetItemText(int line) const {
    return line >= 0 && line < int(m_items.size()) ? m_items[line].text : std::string();
}

LPARAM CCntComboExControl::GetItemUserData(int line) const {
    return line >= 0 && line < int(m_items.size()) ? m_items[line].data : 0;
}

void CCntComboExControl::SetColor(COLORREF text, COLORREF selected, COLORREF background) {
    m_text = text;
    m_selectedBack = selected;
    m_back = background;
}

bool CCntComboExControl::IsOpen() const { return m_popup && IsWindow(m_popup) && IsWindowVisible(m_popup); }

void CCntComboExControl::Notify(unsigned short code) {
    if (!m_window) return;
    SendMessage(m_window, WM_COMMAND, MAKEWPARAM(unsigned(GetDlgCtrlID(m_window)), code), reinterpret_cast<LPARAM>(this));
}

void CCntComboExControl::Open() {
    const CNTCHILD* anchor = m_content->GetChild(m_anchor);
    if (!anchor || !anchor->hResp || IsOpen()) return;
    RECT a;
    GetWindowRect(anchor->hResp, &a);
    int bottom = a.bottom;
    if (const CNTCHILD* below = m_content->GetChild(m_below); below && below->hResp) {
        RECT b;
        GetWindowRect(below->hResp, &b);
        bottom = b.bottom;
    }
    const int visible = std::max(1, m_height / m_lineHeight);
    // The last page is full.
    m_top = std::clamp(m_selected, 0, std::max(0, int(m_items.size()) - visible));
    const int lines = std::min(visible, std::max(1, int(m_items.size())));
    // As wide as the anchor, and wide enough for the longest item.
    int width = a.width();
    HDC screen = GetDC(nullptr);
    for (const Item& item : m_items) {
        SIZE s;
        GetTextExtentPoint32(screen, item.text.c_str(), int(item.text.size()), &s);
        width = std::max(width, int(s.cx) + 8);
    }
    ReleaseDC(nullptr, screen);
    if (!m_popup || !IsWindow(m_popup)) {
        m_popup = CreateWindowEx(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kListClass, nullptr, WS_POPUP, a.left, bottom,
                                 width, lines * m_lineHeight, nullptr, nullptr, ContentInstance(), nullptr);
        if (!m_popup) return;
        SetWindowLongPtr(m_popup, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    } else {
        SetWindowPos(m_popup, HWND_TOPMOST, a.left, bottom, width, lines * m_lineHeight, SWP_NOACTIVATE);
    }
    ShowWindow(m_popup, SW_SHOWNA);
    UpdateWindow(m_popup);
    if (m_window) SetFocus(m_window);
    SetCapture(m_popup);
    m_chosen = false;
    Notify(kPopupOpened);
}

void CCntComboExControl::Hide() {
    if (!m_popup) return;
    ShowWindow(m_popup, SW_HIDE);
    if (GetCapture() == m_popup) ReleaseCapture();
}

void CCntComboExControl::CloseWithResult() {
    Hide();
    if (m_window) SetWindowText(m_window, GetItemText(m_selected).c_str());
    const bool chosen = m_chosen;
    m_chosen = false;
    Notify(kPopupClosed);
    Notify(chosen ? kPopupChosen : kPopupNoneChosen);
}

void CCntComboExControl::CloseWithoutResult() {
    Hide();
    m_remembered = m_selected >= 0 ? GetItemUserData(m_selected) : -1;
}

void CCntComboExControl::Paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_popup, &ps);
    RECT rc;
    GetClientRect(m_popup, &rc);
    HBRUSH back = CreateSolidBrush(m_back);
    FillRect(dc, &rc, back);
    DeleteObject(back);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, m_text);
    for (int line = m_top, y = 0; line < int(m_items.size()) && y < rc.bottom; ++line, y += m_lineHeight) {
        RECT r{0, y, rc.right, y + m_lineHeight};
        if (line == m_selected) {
            HBRUSH sel = CreateSolidBrush(m_selectedBack);
            FillRect(dc, &r, sel);
            DeleteObject(sel);
        }
        r.left += 4;
        DrawText(dc, m_items[line].text.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    EndPaint(m_popup, &ps);
}

LRESULT CCntComboExControl::PopupProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    auto* combo = reinterpret_cast<CCntComboExControl*>(GetWindowLongPtr(h, GWLP_USERDATA));
    if (!combo) return DefWindowProc(h, msg, w, l);
    switch (msg) {
    case WM_PAINT: combo->Paint(); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: {
        RECT rc;
        GetClientRect(h, &rc);
        const POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        const bool inside = PtInRect(&rc, p);
        const int line = inside ? combo->m_top + p.y / combo->m_lineHeight : -1;
        if (inside && line < int(combo->m_items.size()) && line != combo->m_selected) {
            combo->m_selected = line;
            InvalidateRect(h, nullptr, FALSE);
        }
        if (msg == WM_LBUTTONUP) {
            combo->m_chosen = inside && line < int(combo->m_items.size());
            combo->CloseWithResult();
        }
        return 0;
    }
    default: return DefWindowProc(h, msg, w, l);
    }
}

CCntComboExControl* CContent::CreateComboEx(int anchor, int below, int height, int, ComboMode, CCntControlInterface* owner,
                                            RECT*, int, CControlPreload*) {
    CNTCHILD* c = GetChild(anchor);
    if (!c || !c->hResp || c->control.kind != kCntControlNone) return nullptr;
    auto* combo = new CCntComboExControl(this, anchor, below, height, owner);
    c->control.kind = kCntControlPopupClick;
    c->control.object = combo;
    return combo;
}

}  // namespace panel
