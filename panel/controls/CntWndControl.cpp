/*
 * Wraps a real control window that sits on a panel child and answers its control-colour requests
 * with brushes cut from the panel's own images. The normal, face and disabled backgrounds are each
 * kept as a bitmap with a pattern brush, and Replace frees the old pair whenever one changes.
 * AttachControl calls TakeChildBackgrounds once. After that, ControlMessage calls ControlColor for
 * each WM_CTLCOLOR* message; it rebuilds the backgrounds after DropBackgrounds has marked them
 * stale and picks the face, normal or disabled brush. Each setter swaps its value and repaints the
 * control at once, and the destructor deletes every GDI object still held.
 */
#include "panel/controls/CntWndControl.h"

#include "panel/content/Content.h"
#include "panel/draw/FontMaker.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"

namespace panel {

using namespace platform::win;

CCntWndControl::CCntWndControl(CNTCHILD* child, CCntControlInterface* owner, HWND window)
    : COwnedControl(owner, window), m_child(child) {
    // The response window's client rectangle sizes the backgrounds cut from the content; an
    // unbound wrapper (null child) skips this.
    if (child && child->hResp) GetClientRect(child->hResp, &m_client);
}

CCntWndControl::~CCntWndControl() {
    // Every brush, bitmap and font still held is deleted here, including brushes handed in through
    // the Set*Brush calls.
    for (HGDIOBJ o : {HGDIOBJ(m_normalBrush), HGDIOBJ(m_normalBitmap), HGDIOBJ(m_faceBrush), HGDIOBJ(m_faceBitmap),
                      HGDIOBJ(m_disabledBrush), HGDIOBJ(m_disabledBitmap), HGDIOBJ(m_font)})
        if (o) DeleteObject(o);
}

// Deletes the old brush and bitmap, then keeps the given brush if there is one, else a pattern
// brush made from the new bitmap, else nothing; e.g. (bmp, nullptr) stores bmp with a new pattern
// brush, (nullptr, brush) stores no bitmap and the given brush.
void CCntWndControl::Replace(HBITMAP& bitmap, HBRUSH& brush, HBITMAP newBitmap, HBRUSH newBrush) {
    if (brush) DeleteObject(brush);
    if (bitmap) DeleteObject(bitmap);
    bitmap = newBitmap;
    brush = newBrush ? newBrush : newBitmap ? CreatePatternBrush(newBitmap) : nullptr;
}

void CCntWndControl::InitBackgrounds(HBITMAP normal, HBITMAP face) {
    Replace(m_normalBitmap, m_normalBrush, normal, nullptr);
    Replace(m_faceBitmap, m_faceBrush, face, nullptr);
    // Clearing the stale mark makes ControlColor use these bitmaps instead of cutting new ones.
    m_stale = 0;
}

void CCntWndControl::TakeChildBackgrounds(CContent& content, int index) {
    HBITMAP normal = content.GetRespBackground(index, &m_client);
    HBITMAP face = content.GetRespFace(index, &m_client, 0);
    // The owner is given the same handles the wrapper then keeps: 0 for the normal background and
    // 1 for the face, cut at frame 0.
    if (m_owner) {
        m_owner->InitBackground(0, normal);
        m_owner->InitBackground(1, face);
    }
    InitBackgrounds(normal, face);
}

void CCntWndControl::SetFont(const char* face, int size, int width, int style) {
    // A window is needed for the device context the font is made on.
    if (!m_window) return;
    HDC dc = GetDC(m_window);
    HFONT font = MakeFont(dc, face, size, width, style);
    ReleaseDC(m_window, dc);
    if (!font) return;
    ::platform::win::SendMessage(m_window, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    // The old font is deleted only after WM_SETFONT has moved the control onto the new one.
    if (m_font) DeleteObject(m_font);
    m_font = font;
}

void CCntWndControl::Enable(BOOL enable) {
    if (m_window) EnableWindow(m_window, enable);
}

LRESULT CCntWndControl::SendMessage(UINT msg, WPARAM w, LPARAM l) {
    return m_window ? ::platform::win::SendMessage(m_window, msg, w, l) : 0;
}

LONG_PTR CCntWndControl::SetStyle(DWORD style) {
    return m_window ? SetWindowLongPtr(m_window, GWL_STYLE, LONG_PTR(style)) : 0;
}

DWORD CCntWndControl::GetStyle() { return m_window ? DWORD(GetWindowLongPtr(m_window, GWL_STYLE)) : 0; }

BOOL CCntWndControl::Show(int cmdShow) { return m_window ? ShowWindow(m_window, cmdShow) : 0; }

// The wrapper takes the brush: it is deleted at the next replacement or in the destructor, and the
// bitmap slot is emptied.
void CCntWndControl::SetNormalBrush(HBRUSH brush) {
    Replace(m_normalBitmap, m_normalBrush, nullptr, brush);
    RepaintNow(true);
}
void CCntWndControl::SetFaceBrush(HBRUSH brush) {
    Replace(m_faceBitmap, m_faceBrush, nullptr, brush);
    RepaintNow(true);
}
void CCntWndControl::SetDisabledBrush(HBRUSH brush) {
    Replace(m_disabledBitmap, m_disabledBrush, nullptr, brush);
    RepaintNow(true);
}
void CCntWndControl::SetTextColor(COLORREF color) {
    m_textColor = color;
    RepaintNow(true);
}
void CCntWndControl::SetBkColor(COLORREF color) {
    m_bkColor = color;
    RepaintNow(true);
}
void CCntWndControl::DropBackgrounds() {
    Replace(m_normalBitmap, m_normalBrush, nullptr, nullptr);
    Replace(m_faceBitmap, m_faceBrush, nullptr, nullptr);
    // The stale mark makes the next ControlColor cut the normal, face and disabled backgrounds
    // again from the content.
    m_stale = 1;
    RepaintNow(true);
}

// Without a child there is nothing to cut from, so an unbound wrapper answers a null brush.
HBRUSH CCntWndControl::ControlColor(CContent& content, int index, HDC dc) {
    if (!m_child) return nullptr;
    const int frame = m_child->currentFrame();
    // After DropBackgrounds the client rectangle is re-read, and all three backgrounds are cut
    // again: the face at the current frame, the disabled one from the face cell numbered by the
    // child's frame count, or none when frames is 0.
    if (m_stale) {
        if (m_child->hResp) GetClientRect(m_child->hResp, &m_client);
        Replace(m_normalBitmap, m_normalBrush, content.GetRespBackground(index, &m_client), nullptr);
        Replace(m_faceBitmap, m_faceBrush, content.GetRespFace(index, &m_client, frame), nullptr);
        Replace(m_disabledBitmap, m_disabledBrush,
                m_child->frames > 0 ? content.GetRespFaceCell(index, &m_client, m_child->frames) : nullptr, nullptr);
        m_frame = frame;
        m_stale = 0;
    }
    // The face brush is used only while the control has the focus and a face exists.
    if (m_window && GetFocus() == m_window && m_faceBitmap) {
        SetBkMode(dc, m_transparent ? TRANSPARENT : OPAQUE);
        // While animating, the face follows the child's frame: if it moved from 0 to 2, the face
        // is cut again at frame 2.
        if (frame != m_frame) {
            Replace(m_faceBitmap, m_faceBrush, content.GetRespFace(index, &m_client, frame), nullptr);
            m_frame = frame;
        }
        // The brush origin goes back to 0,0 so the pattern lines up with the control's client
        // area.
        SetBrushOrgEx(dc, 0, 0, nullptr);
        ::platform::win::SetTextColor(dc, m_textColor);
        ::platform::win::SetBkColor(dc, m_bkColor);
        return m_faceBrush;
    }
    // The disabled brush is chosen only when the window exists, is disabled and a disabled brush
    // is held; on that path the text and back colours are left untouched.
    if (!m_window || IsWindowEnabled(m_window) || !m_disabledBrush) {
        ::platform::win::SetTextColor(dc, m_textColor);
        ::platform::win::SetBkColor(dc, m_bkColor);
        return m_normalBrush;
    }
    return m_disabledBrush;
}

}  // namespace panel
