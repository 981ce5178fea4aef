/*
 * Implements a drop menu chosen in TrackPopup's own message loop. TrackPopup copies a skin,
 * measures the lines and creates a topmost popup below the anchor, or at the cursor when there is
 * no anchor. It then captures the mouse and reads the messages itself, hit testing with LineAt and
 * highlighting with Select. The popup's window procedure paints and sets the cursor; the loop
 * handles the mouse and keys. The popup, m_window and the skin copy exist only during TrackPopup.
 */
#include "panel/extras/MenuControl.h"

#include <algorithm>

#include "panel/content/Content.h"
#include "panel/draw/FontMaker.h"
#include "panel/extras/SkinnedList.h"
#include "platform/win/Cursor.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"

namespace panel {

using namespace platform::win;

namespace {
constexpr const char* kPopupClass = "CntMenuPopup";
constexpr int kMinLine = 16;
constexpr int kSpacing = 2;
constexpr int kPadding = 6;

// The class is registered only if this module has not registered it already.
void RegisterPopupClass(WNDPROC proc) {
    WNDCLASS wc;
    if (GetClassInfo(ContentInstance(), kPopupClass, &wc)) return;
    wc = WNDCLASS{};
    wc.lpfnWndProc = proc;
    wc.hInstance = ContentInstance();
    wc.lpszClassName = kPopupClass;
    RegisterClass(wc);
}
}  // namespace

CCntMenuControl::CCntMenuControl(CContent* content, int anchor, int below, CCntControlInterface* owner)
    : COwnedControl(owner, nullptr), m_content(content), m_anchor(anchor), m_below(below) {}

CCntMenuControl::~CCntMenuControl() {
    if (m_font) DeleteObject(m_font);
}

void CCntMenuControl::SetFont(const char* face, int size) {
    // If the new font cannot be made, the old one stays in use.
    HFONT font = MakeFont(nullptr, face, size, size, 0);
    if (!font) return;
    if (m_font) DeleteObject(m_font);
    m_font = font;
}

int CCntMenuControl::AddItem(int position, const char* text, HBITMAP bitmap, int id, int) {
    Item item{text ? text : "", bitmap, id};
    if (position < 0 || position >= int(m_items.size())) {
        m_items.push_back(item);
        return int(m_items.size()) - 1;
    }
    m_items.insert(m_items.begin() + position, item);
    return position;
}

void CCntMenuControl::SetColor(COLORREF text, COLORREF selected, COLORREF background) {
    m_text = text;
    m_selectedBack = selected;
    m_back = background;
}

LRESULT CCntMenuControl::PopupProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    auto* menu = reinterpret_cast<CCntMenuControl*>(GetWindowLongPtr(h, GWLP_USERDATA));
    // Mouse and key messages are handled by TrackPopup's loop before dispatch.
    if (menu && msg == WM_PAINT) {
        menu->Paint(h);
        return 0;
    }
    if (msg == WM_ERASEBKGND) return 1;
    if (menu && msg == WM_SETCURSOR && menu->m_content && menu->m_content->controlCursor()) {
        SetCursor(reinterpret_cast<HCURSOR>(menu->m_content->controlCursor()));
        return TRUE;
    }
    return DefWindowProc(h, msg, w, l);
}

void CCntMenuControl::Paint(HWND popup) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(popup, &ps);
    RECT rc;
    GetClientRect(popup, &rc);
    std::vector<std::string> lines;
    lines.reserve(m_items.size());
    for (const Item& item : m_items) lines.push_back(item.text);
    ListPaint p;
    p.lines = &lines;
    p.selected = m_selected;
    p.lineHeight = m_lineHeight;
    p.padding = kPadding;
    p.font = m_font;
    p.text = m_text;
    p.selectedBack = m_selectedBack;
    p.back = m_back;
    PaintList(dc, rc, &m_skin, p);
    EndPaint(popup, &ps);
}

int CCntMenuControl::LineAt(HWND popup, POINT screen) const {
    RECT r;
    GetWindowRect(popup, &r);
    RECT client{0, 0, r.width(), r.height()};
    const RECT area = ListTextArea(&m_skin, client, false);
    const int x = screen.x - r.left, y = screen.y - r.top;
    if (x < area.left || x >= area.right || y < area.top || y >= area.bottom) return -1;
    const int line = (y - area.top) / std::max(1, m_lineHeight);
    return line < int(m_items.size()) ? line : -1;
}

void CCntMenuControl::Select(HWND popup, int line) {
    // UpdateWindow repaints the highlight at once instead of waiting for the next WM_PAINT.
    if (line == m_selected) return;
    m_selected = line;
    InvalidateRect(popup, nullptr, FALSE);
    UpdateWindow(popup);
}

int CCntMenuControl::TrackPopup(HWND owner, CControlPreload* skin) {
    // An empty menu returns -1 without creating a window.
    if (m_items.empty()) return -1;
    m_skin = skin ? *skin
                  : (m_content ? CControlPreload{m_content->m_controlPreload, m_content->m_controlMapping}
                               : CControlPreload{});
    const SIZE extra = ListFrameExtra(&m_skin, false);
    RegisterPopupClass(&CCntMenuControl::PopupProc);
    // Size: the widest item, at least the anchor's width; one line per item.
    HDC screen = GetDC(nullptr);
    HGDIOBJ oldFont = m_font ? SelectObject(screen, m_font) : nullptr;
    SIZE tg;
    GetTextExtentPoint32(screen, "Tg", 2, &tg);
    // This uses the same rule as the combo: "Tg" height, at least 16, plus 2 pixels of spacing.
    m_lineHeight = std::max(int(tg.cy), kMinLine) + kSpacing;
    int width = 0;
    for (const Item& item : m_items) {
        SIZE s;
        GetTextExtentPoint32(screen, item.text.c_str(), int(item.text.size()), &s);
        width = std::max(width, int(s.cx) + 2 * kPadding);
    }
    if (oldFont) SelectObject(screen, oldFont);
    ReleaseDC(nullptr, screen);
    POINT at;
    GetCursorPos(&at);
    // Without an anchor, the menu opens at the cursor position read above.
    const CNTCHILD* anchor = m_content ? m_content->GetChild(m_anchor) : nullptr;
    const CNTCHILD* below = m_content ? m_content->GetChild(m_below) : nullptr;
    if (anchor && anchor->hResp) {
        RECT a;
        GetWindowRect(anchor->hResp, &a);
        at.x = a.left;
        at.y = a.bottom;
        width = std::max(width, int(a.width()) - int(extra.cx));
        if (below && below->hResp) {
            RECT b;
            GetWindowRect(below->hResp, &b);
            // The positioning child only lowers the top edge; x and the width still follow the
            // anchor.
            at.y = b.bottom;
        }
    }
    HWND popup = CreateWindowEx(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kPopupClass, nullptr, WS_POPUP, at.x, at.y,
                                width + extra.cx, m_lineHeight * int(m_items.size()) + extra.cy, owner, nullptr,
                                ContentInstance(), nullptr);
    if (!popup) return -1;
    // The pointer is set before the popup is shown, so its first WM_PAINT finds the menu.
    SetWindowLongPtr(popup, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_window = popup;
    m_selected = -1;
    ShowWindow(popup, SW_SHOWNA);
    UpdateWindow(popup);
    SetCapture(popup);
    int result = -1;
    MSG msg;
    for (bool done = false; !done;) {
        // The capture is checked on each pass, so losing it ends the loop with -1.
        if (GetCapture() != popup) break;  // taken away: dismissed
        const int got = GetMessage(&msg, nullptr, 0, 0);
        if (got <= 0) {
            // GetMessage returns 0 for WM_QUIT, which is posted again so the outer loop also ends;
            // -1 means an error.
            if (got == 0) PostQuitMessage(int(msg.wParam));
            break;
        }
        // A message the filter handles is skipped entirely.
        if (CallMsgFilter(&msg, MSGF_MENU)) continue;
        switch (msg.message) {
        case WM_MOUSEMOVE: Select(popup, LineAt(popup, msg.pt)); break;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            // A press outside the window dismisses the menu; a press on the popup's frame is
            // ignored.
            if (LineAt(popup, msg.pt) < 0) {
                RECT r;
                GetWindowRect(popup, &r);
                if (!PtInRect(&r, msg.pt)) done = true;  // outside: dismissed
            }
            break;
        case WM_LBUTTONUP: {
            const int line = LineAt(popup, msg.pt);
            if (line >= 0) {
                result = m_items[line].id;
                done = true;
            }
            break;
        }
        case WM_KEYDOWN:
            if (msg.wParam == VK_ESCAPE) {
                done = true;
            } else if (msg.wParam == VK_RETURN) {
                // Enter returns the highlighted item's id, or -1 when no line is highlighted.
                if (m_selected >= 0) result = m_items[m_selected].id;
                done = true;
            } else if (msg.wParam == VK_DOWN) {
                Select(popup, std::min(m_selected + 1, int(m_items.size()) - 1));
            } else if (msg.wParam == VK_UP) {
                Select(popup, std::max(m_selected - 1, 0));
            }
            break;
        case WM_KEYUP:
        case WM_CHAR:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONUP: break;
        default:
            // Every other message, paint included, is translated and dispatched as usual.
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    if (GetCapture() == popup) ReleaseCapture();
    m_window = nullptr;
    DestroyWindow(popup);
    // The borrowed skin is dropped so nothing refers to it after the call.
    m_skin = {};
    return result;
}

CCntMenuControl* CContent::CreateDropMenu(int anchor, int below, CCntControlInterface* owner) {
    return new CCntMenuControl(this, anchor, below, owner);
}

int CContent::DestroyDropMenu(CCntMenuControl* menu) {
    // The destructor frees the menu's font; the return is always 1.
    delete menu;
    return 1;
}

}  // namespace panel
