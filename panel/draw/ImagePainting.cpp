// How an image window paints: the look chosen by the child's kind and state, the face-strip
// cell or the background under it, the text, and the attached object's drawing.
#include <algorithm>

#include "panel/content/CntWindowTag.h"
#include "panel/content/Content.h"
#include "panel/draw/CellTable.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"

namespace panel {

using namespace platform::win;

int CContent::LinkedImageChild(int index) const {
    const CNTCHILD* c = GetChild(index);
    if (!c) return -1;
    int link = c->imageLink;
    for (int steps = 0; link > 0 && link < m_count && steps < m_count; ++steps) {
        const char k = m_children[link].kind();
        const char sub = m_children[link].name[1];
        if (k == kKindImageChild && sub != kKindLoop && sub != kKindHoverAnim && sub != kKindOnce) return link;
        link = m_children[link].imageLink;
    }
    return -1;
}

POINT CContent::ChildWindowOrigin(HWND hwnd) const {
    POINT p{};
    if (hwnd && m_hwnd) MapWindowPoints(hwnd, m_hwnd, &p, 1);
    return p;
}

void CContent::BlitClipped(HDC dc, int dx, int dy, int w, int h, HBITMAP source, int sx, int sy) {
    BITMAP bm{};
    if (!source || w <= 0 || h <= 0 || !GetObject(source, sizeof bm, &bm)) return;
    // Clip the source rectangle to the bitmap; nothing outside it is read.
    if (sx < 0) dx -= sx, w += sx, sx = 0;
    if (sy < 0) dy -= sy, h += sy, sy = 0;
    w = std::min(w, bm.bmWidth - sx);
    h = std::min(h, bm.bmHeight - sy);
    if (w <= 0 || h <= 0) return;
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, source);
    BitBlt(dc, dx, dy, w, h, mem, sx, sy, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
}

void CContent::BlitCell(HDC dc, int dx, int dy, const CNTCHILD& c, int cell) const {
    const int columns = std::max(1, int(m_columns));
    const int x = c.faceX + (cell % columns) * c.image.cx;
    const int y = c.faceY + (cell / columns) * c.image.cy;
    BlitClipped(dc, dx, dy, c.image.cx, c.image.cy, m_face, x, y);
}

void CContent::PaintLinkedFace(int index, HDC dc, POINT origin) {
    // A window that holds its response window cannot hide, and it lies above its linked image
    // child (created later): the face that child shows (a switch's checked face, a button's
    // pressed cell) is drawn here too, or the background would cover it.
    const int l = LinkedImageChild(index);
    if (l < 0 || !m_children[l].hImage) return;
    const ImageLook look = ChooseImageLook(l);
    if (look.kind != ImageLook::Cell) return;
    const POINT at = ChildWindowOrigin(m_children[l].hImage);
    BlitCell(dc, at.x - origin.x, at.y - origin.y, m_children[l], look.cell);
}

ImageLook CContent::ChooseImageLook(int index) {
    ImageLook look;
    CNTCHILD* cp = GetChild(index);
    if (!cp) return look;
    CNTCHILD& c = *cp;
    const char kind = c.kind();
    const CNTCHILD* owner = &c;
    if (kind == kKindImageChild) owner = GetChild(c.target);
    HWND resp = (!owner || IsPlaceholderKind(kind)) ? nullptr : owner->hResp;
    const bool enabled = resp && (IsWindowEnabled(resp) || c.frames == 0);
    auto cell = [&](int n) {
        if (n >= 0) look = ImageLook{ImageLook::Cell, n};
        return look;
    };
    if (!enabled) {
        if (kind == kKindImageChild) return look;
        return cell(DisabledCell(c.frames, c.faceSet));
    }
    const bool checked = c.state & kCntChecked;
    switch (kind) {
    case kKindPlaceholder: case kKindStatic: case kKindStatic2:
        if (checked) return look;
        if (c.faceX >= 0) return cell(StaticCell(c.frames, c.faceSet));
        if (c.insideImage) look.kind = ImageLook::ResponseBackground;
        return look;
    case kKindLoop:
        return c.frames > 0 ? cell(c.currentFrame()) : look;
    case kKindSlider: case kKindTrack:
        return c.faceX >= 0 ? cell(0) : look;
    case kKindImageChild: {
        const char sub = c.name[1];
        if (sub == kKindLoop || sub == kKindHoverAnim || sub == kKindOnce) {
            look.kind = ImageLook::Keep;
            return look;
        }
        if (!owner || owner->imageLink == 0) return look;
        if (owner->state & kCntChecked) return cell(0);
        if ((owner->state & kCntPressed) && owner->kind() != kKindToggle) return cell(owner->buttonState);
        return look;
    }
    default:
        break;
    }
    if (kind == kKindHoverAnim && c.frames > 0 && c.control.kind >= 1 && c.control.kind <= 6) {
        HWND focus = GetFocus();
        return focus && resp && (focus == resp || IsChild(resp, focus)) ? cell(c.currentFrame()) : look;
    }
    if (checked && c.imageLink) return look;
    if (c.state == 0) {
        if (kind == kKindOnce && c.currentFrame() > 0 && c.currentFrame() < c.frames) return cell(c.currentFrame());
        if (kind == kKindOnce) c.currentFrame() = 0;
        return cell(NormalCell(c.frames, c.faceSet));
    }
    if (c.state == kCntHover) {
        if (kind == kKindOnce) {
            c.currentFrame() = 1;
            return cell(1);
        }
        if (kind == kKindHoverAnim) return cell(c.currentFrame());
        return c.faceX >= 0 ? cell(HoverCell(c.frames, c.faceSet)) : look;
    }
    return look;
}

void CContent::PaintImageWindow(int index, HWND hwnd) {
    PAINTSTRUCT ps;
    HDC windowDc = BeginPaint(hwnd, &ps);
    CNTCHILD* cp = GetChild(index);
    if (!cp || !m_background || !m_face) {
        EndPaint(hwnd, &ps);
        return;
    }
    CNTCHILD& c = *cp;
    RECT client{};
    GetClientRect(hwnd, &client);
    const bool buffered = IsChildBufferDraw(index, c.name) != 0;
    HDC dc = windowDc;
    HDC mem = nullptr;
    HBITMAP buffer = nullptr;
    HGDIOBJ oldBuffer = nullptr;
    // The buffer holds only what this paint can reach (a window that lies partly outside the
    // panel, however large, is painted only where it can be seen), at its place in the window.
    RECT reach{};
    GetClipBox(windowDc, &reach);
    const int reachWidth = std::max<LONG>(reach.right - reach.left, 1), reachHeight = std::max<LONG>(reach.bottom - reach.top, 1);
    if (buffered) {
        mem = CreateCompatibleDC(windowDc);
        buffer = CreateCompatibleBitmap(windowDc, reachWidth, reachHeight);
        oldBuffer = SelectObject(mem, buffer);
        SetViewportOrgEx(mem, -reach.left, -reach.top, nullptr);
        dc = mem;
    }
    const ImageLook look = ChooseImageLook(index);
    if (look.kind == ImageLook::Keep) {
        if (buffered) {
            SelectObject(mem, oldBuffer);
            DeleteObject(buffer);
            DeleteDC(mem);
        }
        EndPaint(hwnd, &ps);
        return;
    }
    const CNTCHILD* owner = c.kind() == kKindImageChild ? GetChild(c.target) : &c;
    HWND resp = owner && !IsPlaceholderKind(c.kind()) ? owner->hResp : nullptr;
    const bool respInside = resp && IsChild(hwnd, resp);
    const POINT origin = ChildWindowOrigin(hwnd);
    bool drawn = false;
    if (look.kind == ImageLook::Cell) {
        BlitCell(dc, 0, 0, c, look.cell);
        drawn = true;
    } else if (look.kind == ImageLook::ResponseBackground && resp) {
        const POINT r = ChildWindowOrigin(resp);
        RECT rr{};
        GetClientRect(resp, &rr);
        BlitClipped(dc, r.x - origin.x, r.y - origin.y, rr.right, rr.bottom, m_background, r.x, r.y);
        drawn = true;
    } else if (respInside) {
        const bool hides = c.kind() == kKindImageChild || (c.kind() == kKindRadio && (c.state & kCntChecked));
        if (hides) {
            ShowWindow(hwnd, SW_HIDE);
        } else {
            BlitClipped(dc, 0, 0, client.right, client.bottom, m_background, origin.x, origin.y);
            PaintLinkedFace(index, dc, origin);
        }
    } else {
        ShowWindow(hwnd, SW_HIDE);
    }
    if (drawn && !IsWindowVisible(hwnd)) {
        ShowWindow(hwnd, SW_SHOWNA);
        if (resp && !respInside) SetWindowPos(resp, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    AfterChildPaint(index, c.name, dc);
    if (buffered) {
        if (IsChildText(index, c.name)) ChildDrawText(index, c.name, hwnd, dc);
        BitBlt(windowDc, reach.left, reach.top, reachWidth, reachHeight, mem, reach.left, reach.top, SRCCOPY);
        SelectObject(mem, oldBuffer);
        DeleteObject(buffer);
        DeleteDC(mem);
    }
    EndPaint(hwnd, &ps);
}

LRESULT CContent::ImageProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    CntWindowTag* tag = ChildWindowTag(hwnd);
    if (!tag) return DefWindowProc(hwnd, msg, w, l);
    CContent* content = tag->owner;
    switch (msg) {
    case WM_PAINT:
        content->PaintImageWindow(tag->index, hwnd);
        return 0;
    case WM_TIMER:
        if (w == kAnimationTimer) {
            content->AnimationTick(tag->index);
            return 0;
        }
        return DefWindowProc(hwnd, msg, w, l);
    case WM_ERASEBKGND:
        if (content->m_background && content->m_face) {
            const CNTCHILD* c = content->GetChild(tag->index);
            return content->ChildErase(tag->index, c ? c->name : "");
        }
        return DefWindowProc(hwnd, msg, w, l);
    case WM_DESTROY:
        if (CNTCHILD* c = content->GetChild(tag->index)) {
            if (c->hResp == hwnd) c->hResp = nullptr;
            if (c->hImage == hwnd) c->hImage = nullptr;
        }
        UntagChildWindow(hwnd);
        return 1;
    default:
        return DefWindowProc(hwnd, msg, w, l);
    }
}

}  // namespace panel
