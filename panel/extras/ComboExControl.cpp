/*
 * Implements a skinned drop-down whose list is a topmost popup window that never takes activation.
 * The constructor registers the popup class once and measures the line height. Open sizes the
 * popup and places it under the anchor joined with the positioning child, captures the mouse and
 * reports 7. PopupProc moves the selection as the mouse hovers and calls CloseWithResult when the
 * button is released. That call writes the selected text into the control window and the field
 * child, then reports. Painting and hit testing share the same state: m_items, m_selected, m_top
 * (the first shown line), m_lineHeight and m_skin.
 */
#include "panel/extras/ComboExControl.h"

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
// The class is registered once per instance module, and every combo's popup uses it.
constexpr const char* kListClass = "CntListPopup";
// Worked example for the line height: a font whose "Tg" is 13 pixels tall gives max(13, 16) + 2 =
// 18.
constexpr int kMinLine = 16;
constexpr int kSpacing = 2;
}  // namespace

// A given skin is copied and flagged in m_skinGiven; without one, the panel's skin is built here
// and rebuilt on each Open.
CCntComboExControl::CCntComboExControl(CContent* content, int anchor, int below, int height,
                                       CCntControlInterface* owner, const CControlPreload* skin)
    : COwnedControl(owner, nullptr), m_content(content), m_anchor(anchor), m_below(below), m_height(height),
      m_skin(skin ? *skin : CControlPreload{content->m_controlPreload, content->m_controlMapping}),
      m_skinGiven(skin != nullptr) {
    // Notify and SetCurSel write to m_window only when it is set, so a missing anchor leaves them
    // silent.
    if (const CNTCHILD* c = content->GetChild(anchor)) m_window = c->hResp;
    WNDCLASS wc;
    // GetClassInfo succeeds once an earlier combo has registered the class, so registration
    // happens only the first time.
    if (!GetClassInfo(ContentInstance(), kListClass, &wc)) {
        wc = WNDCLASS{};
        wc.lpfnWndProc = &CCntComboExControl::PopupProc;
        wc.hInstance = ContentInstance();
        wc.lpszClassName = kListClass;
        RegisterClass(wc);
    }
    // No font is set yet, so this measures the screen's default font.
    m_lineHeight = MeasureLineHeight();
}

CCntComboExControl::~CCntComboExControl() {
    // The popup may already be destroyed, so IsWindow is checked before destroying it.
    if (m_popup && IsWindow(m_popup)) DestroyWindow(m_popup);
    if (!m_font) return;
    // The field child's font is cleared before the font is deleted, so the child never holds a
    // deleted handle.
    m_content->SetChildTextFont(FieldChild(), nullptr);
    DeleteObject(m_font);
}

int CCntComboExControl::MeasureLineHeight() const {
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = m_font ? SelectObject(screen, m_font) : nullptr;
    SIZE tg;
    GetTextExtentPoint32(screen, "Tg", 2, &tg);
    if (old) SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    // The "Tg" pair covers both the tallest ascender and a descender. The result is at least 16
    // pixels plus the 2-pixel spacing.
    return std::max(int(tg.cy), kMinLine) + kSpacing;
}

void CCntComboExControl::SetFont(const char* face, int size, int width, int style) {
    HFONT font = MakeFont(nullptr, face, size, width, style);
    if (!font) return;
    // The field is switched to the new font before the old one is deleted. A nonzero return means
    // the field shows text, which then needs a repaint.
    const bool shown = m_content->SetChildTextFont(FieldChild(), font) != 0;
    if (m_font) DeleteObject(m_font);
    m_font = font;
    m_lineHeight = MeasureLineHeight();
    if (shown) RepaintField();
    if (IsOpen()) InvalidateRect(m_popup, nullptr, FALSE);
}

int CCntComboExControl::AddItem(int position, const char* text, HBITMAP bitmap, LPARAM data, int) {
    Item item{text ? text : "", bitmap, data};
    // A negative or past-the-end position appends the item, and the new index is returned.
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
    // Deleting the selected line clears the selection; later lines shift down by one. The
    // remaining count is returned, or -1 for a bad line.
    if (m_selected == line) m_selected = -1;
    else if (m_selected > line) --m_selected;
    return int(m_items.size());
}

int CCntComboExControl::SetCurSel(int line, int redraw) {
    // A line of -1 clears the selection: the window text and the field become empty.
    if (line < -1 || line >= int(m_items.size())) return -1;
    m_selected = line;
    if (m_window) SetWindowText(m_window, line >= 0 ? m_items[line].text.c_str() : "");
    ShowChosenText();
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

// Hide only hides the popup, so an existing window may still be closed.
bool CCntComboExControl::IsOpen() const { return m_popup && IsWindow(m_popup) && IsWindowVisible(m_popup); }

void CCntComboExControl::Notify(unsigned short code) {
    if (!m_window) return;
    // The command's low word is the control window's ID and its high word is the code; lParam
    // carries this combo.
    SendMessage(m_window, WM_COMMAND, MAKEWPARAM(unsigned(GetDlgCtrlID(m_window)), code), reinterpret_cast<LPARAM>(this));
}

void CCntComboExControl::Open() {
    const CNTCHILD* anchor = m_content->GetChild(m_anchor);
    if (!anchor || !anchor->hResp || IsOpen()) return;
    // The panel's skin is rebuilt at each opening, so changes to the panel's preload show in the
    // next list.
    if (!m_skinGiven) m_skin = CControlPreload{m_content->m_controlPreload, m_content->m_controlMapping};
    // The list opens under the whole drop-down: the field and its small button.
    RECT a;
    GetWindowRect(anchor->hResp, &a);
    if (const CNTCHILD* below = m_content->GetChild(m_below); below && below->hResp) {
        RECT b;
        GetWindowRect(below->hResp, &b);
        UnionRect(&a, &a, &b);
    }
    const int bottom = a.bottom;
    const int visible = VisibleLines();
    // The last page is full.
    m_top = std::clamp(m_selected, 0, std::max(0, int(m_items.size()) - visible));
    // At least one line is shown, even with no items.
    const int lines = std::min(visible, std::max(1, int(m_items.size())));
    // As wide as the anchor, and wide enough for the longest item and the skin's frame.
    const SIZE extra = ListFrameExtra(&m_skin, Scrolled());
    // Example: an anchor 120 pixels wide with a frame of 10 starts at 110. A 130-pixel text raises
    // it to 138, and adding the frame back gives 148.
    int width = a.width() - extra.cx;
    HDC screen = GetDC(nullptr);
    HGDIOBJ oldFont = m_font ? SelectObject(screen, m_font) : nullptr;
    for (const Item& item : m_items) {
        SIZE s;
        GetTextExtentPoint32(screen, item.text.c_str(), int(item.text.size()), &s);
        width = std::max(width, int(s.cx) + 8);
    }
    if (oldFont) SelectObject(screen, oldFont);
    ReleaseDC(nullptr, screen);
    width += extra.cx;
    const int height = lines * m_lineHeight + extra.cy;
    if (!m_popup || !IsWindow(m_popup)) {
        // The popup is created on the first opening and then reused, moved to the anchor's left
        // edge below the joined rectangle.
        m_popup = CreateWindowEx(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kListClass, nullptr, WS_POPUP, a.left, bottom,
                                 width, height, nullptr, nullptr, ContentInstance(), nullptr);
        if (!m_popup) return;
        // PopupProc finds the combo through this pointer; messages that arrive before it is set go
        // to DefWindowProc.
        SetWindowLongPtr(m_popup, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    } else {
        SetWindowPos(m_popup, HWND_TOPMOST, a.left, bottom, width, height, SWP_NOACTIVATE);
    }
    ShowWindow(m_popup, SW_SHOWNA);
    UpdateWindow(m_popup);
    // SW_SHOWNA leaves activation alone, and focus stays on the control window.
    if (m_window) SetFocus(m_window);
    // With the capture, a release anywhere reaches PopupProc; outside the lines it closes with
    // nothing chosen.
    SetCapture(m_popup);
    m_chosen = false;
    Notify(kPopupOpened);
}

void CCntComboExControl::Hide() {
    if (!m_popup) return;
    ShowWindow(m_popup, SW_HIDE);
    // The capture is released only if the popup still holds it.
    if (GetCapture() == m_popup) ReleaseCapture();
}

void CCntComboExControl::CloseWithResult() {
    Hide();
    // The selected line's text is written even when nothing was chosen; it is empty when no line
    // is selected.
    if (m_window) SetWindowText(m_window, GetItemText(m_selected).c_str());
    ShowChosenText();
    // m_chosen is read and cleared before the notifications are sent.
    const bool chosen = m_chosen;
    m_chosen = false;
    Notify(kPopupClosed);
    Notify(chosen ? kPopupChosen : kPopupNoneChosen);
}

void CCntComboExControl::CloseWithoutResult() {
    Hide();
    // This sends no notification, unlike CloseWithResult.
    m_remembered = m_selected >= 0 ? GetItemUserData(m_selected) : -1;
}

RECT CCntComboExControl::LineOnScreen(int line) const {
    // Only lines from m_top up to the last visible one get a rectangle.
    const int shown = std::min(int(m_items.size()), m_top + VisibleLines());
    if (!IsOpen() || line < m_top || line >= shown) return RECT{};
    RECT rc;
    GetClientRect(m_popup, &rc);
    const RECT area = ListTextArea(&m_skin, rc, Scrolled());
    POINT a{area.left, area.top + (line - m_top) * m_lineHeight};
    POINT b{area.right, a.y + m_lineHeight};
    ClientToScreen(m_popup, &a);
    ClientToScreen(m_popup, &b);
    return RECT{a.x, a.y, b.x, b.y};
}

int CCntComboExControl::VisibleLines() const {
    // The skin's text area holds the lines; without a skin the caller's height does.
    const int room = HasListLook(&m_skin) ? ListTextHeight(&m_skin) : m_height;
    // Example: a room of 100 pixels with 18-pixel lines gives 5 lines, and never fewer than 1.
    return std::max(1, room / std::max(1, m_lineHeight));
}

int CCntComboExControl::FieldChild() const { return m_content->GetChild(m_below) ? m_below : m_anchor; }

void CCntComboExControl::ShowChosenText() {
    const int field = FieldChild();
    // SetChildText may create the child's text block, so the font is applied after it. If setting
    // the text fails, nothing is applied or repainted.
    if (!m_content->SetChildText(field, GetItemText(m_selected).c_str())) return;
    if (m_font) m_content->SetChildTextFont(field, m_font);
    RepaintField();
}

void CCntComboExControl::RepaintField() {
    if (const CNTCHILD* c = m_content->GetChild(FieldChild())) {
        // Both the image window and the response window of the field are invalidated.
        if (c->hImage) InvalidateRect(c->hImage, nullptr, FALSE);
        if (c->hResp) InvalidateRect(c->hResp, nullptr, FALSE);
    }
}

void CCntComboExControl::Paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_popup, &ps);
    RECT rc;
    GetClientRect(m_popup, &rc);
    // PaintList takes the texts as strings, so they are copied out of the items on each paint.
    std::vector<std::string> lines;
    lines.reserve(m_items.size());
    for (const Item& item : m_items) lines.push_back(item.text);
    ListPaint p;
    p.lines = &lines;
    p.top = m_top;
    p.selected = m_selected;
    p.lineHeight = m_lineHeight;
    p.font = m_font;
    p.text = m_text;
    p.selectedBack = m_selectedBack;
    p.back = m_back;
    PaintList(dc, rc, &m_skin, p);
    EndPaint(m_popup, &ps);
}

LRESULT CCntComboExControl::PopupProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    auto* combo = reinterpret_cast<CCntComboExControl*>(GetWindowLongPtr(h, GWLP_USERDATA));
    if (!combo) return DefWindowProc(h, msg, w, l);
    switch (msg) {
    case WM_PAINT: combo->Paint(); return 0;
    // The background is not erased here; WM_PAINT covers the whole client area.
    case WM_ERASEBKGND: return 1;
    case WM_SETCURSOR:
        if (combo->m_content && combo->m_content->controlCursor()) {
            SetCursor(reinterpret_cast<HCURSOR>(combo->m_content->controlCursor()));
            return TRUE;
        }
        return DefWindowProc(h, msg, w, l);
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: {
        RECT rc;
        GetClientRect(h, &rc);
        const RECT area = ListTextArea(&combo->m_skin, rc, combo->Scrolled());
        const POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        // This case is a release inside the popup but outside the lines' area.
        if (msg == WM_LBUTTONUP && PtInRect(&rc, p) && !PtInRect(&area, p)) {
            // On the frame or the scroll bar: a click beside the lines scrolls by one line
            // (up in the upper half, down in the lower) and keeps the list open.
            const int last = std::max(0, int(combo->m_items.size()) - combo->VisibleLines());
            // Example: with 10 items and 4 visible lines, the top can go up to 6. A release in the
            // lower half at top 6 stays at 6, so nothing changes.
            const int top = std::clamp(combo->m_top + (p.y < (rc.top + rc.bottom) / 2 ? -1 : 1), 0, last);
            // Only a release right of the text area scrolls; a release on the rest of the frame
            // just keeps the list open.
            if (p.x >= area.right && top != combo->m_top) {
                combo->m_top = top;
                InvalidateRect(h, nullptr, FALSE);
            }
            return 0;
        }
        const bool inside = PtInRect(&area, p);
        const int line = inside ? combo->m_top + (p.y - area.top) / combo->m_lineHeight : -1;
        // Hovering over an existing line selects it at once.
        if (inside && line < int(combo->m_items.size()) && line != combo->m_selected) {
            combo->m_selected = line;
            InvalidateRect(h, nullptr, FALSE);
        }
        if (msg == WM_LBUTTONUP) {
            // A line counts as chosen only when the release lands on an existing line; a release
            // outside reports 10.
            combo->m_chosen = inside && line < int(combo->m_items.size());
            combo->CloseWithResult();
        }
        return 0;
    }
    default: return DefWindowProc(h, msg, w, l);
    }
}

CCntComboExControl* CContent::CreateComboEx(int anchor, int below, int height, int, ComboMode, CCntControlInterface* owner,
                                            RECT*, int, CControlPreload* skin) {
    CNTCHILD* c = GetChild(anchor);
    // The child needs a response window and must not carry a control yet.
    if (!c || !c->hResp || c->control.kind != kCntControlNone) return nullptr;
    auto* combo = new CCntComboExControl(this, anchor, below, height, owner, skin);
    c->control.kind = kCntControlPopupClick;
    c->control.object = combo;
    return combo;
}

}  // namespace panel
