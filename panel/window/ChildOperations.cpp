// Operations pages call on children: enabling, double clicks, setting the face shown,
// moving response windows into their image windows.
#include "panel/content/CntControlObject.h"
#include "panel/content/Content.h"
#include "panel/window/Repaint.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"

namespace panel {

using namespace platform::win;

// Disabling shows a hidden image window so the disabled face is drawn, unless the page hides the
// response window; a visible image is only repainted. The linked image child is repainted as well.
// Returns 0 in every case.
int CContent::EnableChild(int index, int enable) {
    CNTCHILD* c = GetChild(index);
    if (!c) return 0;
    if (c->hResp) EnableWindow(c->hResp, enable ? TRUE : FALSE);
    if (c->control.object) c->control.object->Enable(enable ? TRUE : FALSE);
    if (c->hImage) {
        if (IsWindowVisible(c->hImage)) {
            RepaintWindow(c->hImage);
        } else if (!enable && !HiddenByPage(c->hResp)) {
            ShowWindow(c->hImage, SW_SHOWNA);
            RepaintWindow(c->hImage);
        }
    }
    if (int l = LinkedImageChild(index); l >= 0 && IsWindowVisible(m_children[l].hImage)) RepaintWindow(m_children[l].hImage);
    return 0;
}

void CContent::ShowAllButton(DWORD command) {
    // Any command other than SW_HIDE shows the windows without activating them.
    const int show = command == SW_HIDE ? SW_HIDE : SW_SHOWNA;
    for (int i = 0; i < m_count; ++i) {
        CNTCHILD& c = m_children[i];
        if (c.hImage) ShowWindow(c.hImage, show);
        if (c.hResp) ShowWindow(c.hResp, show);
    }
}

void CContent::EnableDoubleClick(int index, int enable) {
    // A negative index sets the flag on every child.
    if (index < 0) {
        for (int i = 0; i < m_count; ++i) m_children[i].dblClick = enable ? 1 : 0;
    } else if (CNTCHILD* c = GetChild(index)) {
        c->dblClick = enable ? 1 : 0;
    }
}

// The face is stored even when the page hides the child. In that case it returns 1 without showing
// anything; otherwise the image is shown and the response window raised above it.
int CContent::SetChildFace(int index, int face) {
    CNTCHILD* c = GetChild(index);
    if (!c) return 0;
    c->faceSet = int16_t(face);
    if (HiddenByPage(c->hResp)) return 1;
    if (c->hImage) {
        ShowWindow(c->hImage, SW_SHOWNA);
        RepaintWindow(c->hImage);
    }
    if (c->hResp) SetWindowPos(c->hResp, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return 1;
}

int CContent::SetChildButtonState(int index, int state) {
    CNTCHILD* c = GetChild(index);
    if (!c) return 0;
    c->buttonState = int16_t(state);
    if (c->hImage && IsWindowVisible(c->hImage)) RepaintWindow(c->hImage);
    return 1;
}

int CContent::SetChildChecked(int index, int checked) {
    CNTCHILD* c = GetChild(index);
    // Only toggle and radio children can be checked; other kinds return 0.
    if (!c || (c->kind() != kKindToggle && c->kind() != kKindRadio)) return 0;
    if (checked && c->kind() == kKindRadio) {
        // Walks the radio ring through ringLink, unchecking the other members. It stops on
        // returning to index, on an out-of-range link, or after m_count steps, so a broken ring
        // cannot loop forever. Example: ring 2→5→7→2, checking 2 visits 5 and 7.
        for (int j = c->ringLink, steps = 0; j != index && j >= 0 && j < m_count && steps < m_count;
             j = m_children[j].ringLink, ++steps) {
            CNTCHILD& m = m_children[j];
            // Members that are already unchecked are not repainted.
            if (!(m.state & kCntChecked)) continue;
            m.state &= uint16_t(~kCntChecked);
            RepaintChildImages(j, true);
        }
    }
    c->state = checked ? uint16_t(c->state | kCntChecked) : uint16_t(c->state & ~kCntChecked);
    RepaintChildImages(index, true);
    return 1;
}

int CContent::IsChildChecked(int index) const {
    const CNTCHILD* c = GetChild(index);
    return c && (c->kind() == kKindToggle || c->kind() == kKindRadio) && (c->state & kCntChecked) ? 1 : 0;
}

// The argument is ignored. Response windows lying wholly inside their image rectangle are
// reparented into the image window, with image-relative positions. Example: image at (10,10),
// response at (15,12) moves to (5,2). insideImage prevents doing this twice.
int CContent::OptimizeContent(int) {
    for (int i = 0; i < m_count; ++i) {
        CNTCHILD& c = m_children[i];
        if (!c.hResp || !c.hImage || c.insideImage) continue;
        const bool contains = c.image.x <= c.resp.x && c.image.y <= c.resp.y &&
                              c.image.x + c.image.cx >= c.resp.x + c.resp.cx &&
                              c.image.y + c.image.cy >= c.resp.y + c.resp.cy;
        if (!contains) continue;
        SetParent(c.hResp, c.hImage);
        SetWindowPos(c.hResp, nullptr, c.resp.x - c.image.x, c.resp.y - c.image.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
        c.insideImage = 1;
    }
    return 1;
}

int CContent::MappingCode(int index) const {
    const CNTCHILD* c = GetChild(index);
    return c ? c->mappingCode : -1;
}

int CContent::GetChildRect(int index, RECT* rect, CCntPreload* preload) const {
    // A preload supplies a separate child table, so rectangles can be read before the content is
    // installed.
    const CNTCHILD* children = preload ? preload->children : m_children;
    const int count = preload ? preload->count : m_count;
    if (!rect || index < 0 || index >= count) return 0;
    const CntRect16& r = children[index].resp;
    *rect = RECT{r.x, r.y, r.x + r.cx, r.y + r.cy};
    return 1;
}

// Gives the full size of the background bitmap at the origin. Returns 0 with no bitmap or when
// GetObject fails.
int CContent::GetRect(RECT* rect, CCntPreload* preload) const {
    HBITMAP background = preload ? preload->background : m_background;
    BITMAP bm{};
    if (!rect || !background || !GetObject(background, sizeof bm, &bm)) return 0;
    *rect = RECT{0, 0, bm.bmWidth, bm.bmHeight};
    return 1;
}

int CContent::GetChildButtonState(int index, int* state) const {
    const CNTCHILD* c = GetChild(index);
    // Only toggles report checked here; a checked radio gives 0, unlike IsChildChecked.
    const int checked = c && c->kind() == kKindToggle && (c->state & kCntChecked) ? 1 : 0;
    if (state) *state = checked;
    return checked;
}

void CContent::SetControlCursor(HICON cursor) { controlCursor_ = cursor; }

}  // namespace panel
