/*
 * Runs a modal dialog drawn as panel content over a control skin. DoModal opens the dialog from a
 * named or in-memory template with this object as its parameter; DialogProc stores the pointer at
 * WM_INITDIALOG and calls OnInitDialog. With a skin, OnInitDialog paints a background from skin
 * pieces, adds caption, close-button and pressed-image children and moves the template's controls
 * below the title, then attaches the content to the window. After that the panel hooks handle
 * Enter and Escape, dragging by the title and the close button. Subclasses fill MeasureDialog,
 * AddDialogChildren, InitDialogTexts and OnOK; the base versions do nothing, and OnCancel ends the
 * dialog with 2.
 */
#include "panel/dialogs/ContentDialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "panel/dialogs/ControlSkin.h"
#include "platform/diag/Diagnostics.h"
#include "platform/win/Gdi.h"
#include "platform/win/Resources.h"
#include "platform/win/User.h"

namespace panel {

using namespace platform::win;

namespace {
// Child indices follow the order OnInitDialog adds them: the caption first, then the close button.
constexpr int kTitleTextChild = 0;
constexpr int kCloseChild = 1;
}  // namespace

// Without a skin, m_skin keeps its default value; either way the content's preload and mapping
// point into this copy.
CContentDialog::CContentDialog(HINSTANCE instance, const char* templateName, HWND owner, CControlPreload* skin)
    : m_instance(instance), m_templateName(templateName), m_owner(owner) {
    if (skin) m_skin = *skin;
    m_controlPreload = m_skin.preload;
    m_controlMapping = m_skin.mapping;
    m_skinBorrowed = 1;
}

// The null template name makes DoModal take the in-memory template path.
CContentDialog::CContentDialog(HINSTANCE instance, const DialogTemplate& dialogTemplate, HWND owner,
                               CControlPreload* skin)
    : CContentDialog(instance, static_cast<const char*>(nullptr), owner, skin) {
    m_template = dialogTemplate;
}

// A dialog still open is ended with 0 before the font is deleted.
CContentDialog::~CContentDialog() {
    if (m_dialog && IsWindow(m_dialog)) EndContentDialog(0);
    if (m_font) DeleteObject(m_font);
}

// A template name takes precedence; with neither a name nor a template the result is -1 and no
// dialog is shown.
INT_PTR CContentDialog::DoModal() {
    const auto param = reinterpret_cast<LPARAM>(this);
    if (m_templateName) return DialogBoxParam(m_instance, m_templateName, m_owner, &CContentDialog::DialogProc, param);
    if (!m_template) return -1;
    return DialogBoxIndirectParam(m_instance, *m_template, m_owner, &CContentDialog::DialogProc, param);
}

// m_dialog is cleared before EndDialog, so a second call or the destructor does nothing more.
void CContentDialog::EndContentDialog(INT_PTR result) {
    HWND dialog = m_dialog;
    m_dialog = nullptr;
    if (dialog && IsWindow(dialog)) EndDialog(dialog, result);
}

LRESULT CContentDialog::DialogProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_CTLCOLORSTATIC) {
        // Static controls write on the panel's background.
        SetBkMode(reinterpret_cast<HDC>(w), TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    }
    if (msg == WM_COMMAND && HIWORD(w) == 0 && !GetWindowLongPtr(hwnd, GWLP_USERDATA)) {
        // A dialog without skin has no panel procedure: Enter and Escape arrive here.
        auto* dialog = reinterpret_cast<CContentDialog*>(GetWindowLongPtr(hwnd, DWL_USER));
        if (dialog && LOWORD(w) == IDOK) dialog->OnOK();
        if (dialog && LOWORD(w) == IDCANCEL) dialog->OnCancel();
        // Answers 1 (handled) whenever the object pointer is stored, even for ids other than OK
        // and Cancel.
        return dialog ? 1 : 0;
    }
    // Every other message returns 0 and is left to the default dialog handling.
    if (msg != WM_INITDIALOG) return 0;
    auto* dialog = reinterpret_cast<CContentDialog*>(l);
    // The object is stored in DWL_USER so later WM_COMMAND messages can find it.
    SetWindowLongPtr(hwnd, DWL_USER, l);
    return dialog ? dialog->OnInitDialog(hwnd) : 0;
}

// Copies the skin piece with this code, shifting its response and image rectangles by dx, dy; a
// piece at x = 120 with dx = -100 lands at 20. A missing piece gives a zeroed record with faceX
// -1, and a given name replaces the piece's own, truncated and terminated.
CNTCHILDREC CContentDialog::SkinRecord(int code, int dx, int dy, const char* name) const {
    CNTCHILDREC r{};
    r.faceX = -1;
    const CNTCHILD* c = SkinPiece(Skin(), code);
    if (!c) return r;
    std::memcpy(r.name, c->name, sizeof r.name);
    r.resp = {int16_t(c->resp.x + dx), int16_t(c->resp.y + dy), c->resp.cx, c->resp.cy};
    r.image = {int16_t(c->image.x + dx), int16_t(c->image.y + dy), c->image.cx, c->image.cy};
    r.faceX = c->faceX;
    r.faceY = c->faceY;
    r.frames = c->frames;
    if (name) {
        std::memset(r.name, 0, sizeof r.name);
        std::strncpy(r.name, name, sizeof r.name - 1);
    }
    return r;
}

// Does nothing when either bitmap is missing or the source rectangle is empty; both DCs get their
// old objects back before they are deleted.
void CContentDialog::CopyFromSkin(const RECT& from, int x, int y) {
    if (!m_background || !m_skin.preload || !m_skin.preload->background || from.width() <= 0 || from.height() <= 0)
        return;
    HDC dst = CreateCompatibleDC(nullptr);
    HDC src = CreateCompatibleDC(nullptr);
    HGDIOBJ oldDst = SelectObject(dst, m_background);
    HGDIOBJ oldSrc = SelectObject(src, m_skin.preload->background);
    BitBlt(dst, x, y, from.width(), from.height(), src, from.left, from.top, SRCCOPY);
    SelectObject(src, oldSrc);
    SelectObject(dst, oldDst);
    DeleteDC(src);
    DeleteDC(dst);
}

// The bitmap is at least 1 by 1 even for zero or negative sizes; without a skin background it is
// left as created.
void CContentDialog::BuildBackground(int width, int height) {
    if (m_background) DeleteObject(m_background);
    HDC screen = GetDC(nullptr);
    m_background = CreateCompatibleBitmap(screen, std::max(width, 1), std::max(height, 1));
    ReleaseDC(nullptr, screen);
    if (!m_background || !m_skin.preload || !m_skin.preload->background) return;
    HDC dst = CreateCompatibleDC(nullptr);
    HDC src = CreateCompatibleDC(nullptr);
    HGDIOBJ oldDst = SelectObject(dst, m_background);
    HGDIOBJ oldSrc = SelectObject(src, m_skin.preload->background);
    const CControlPreload* skin = Skin();
    // Title bar: its left part, its right part (from the close button on) and the body
    // piece tiled between them.
    const RECT title = SkinRect(skin, kSkinTitle), head = SkinRect(skin, kSkinTHead);
    const RECT body = SkinRect(skin, kSkinTBody), close = SkinRect(skin, kSkinTClose);
    const int th = m_titleHeight;
    const RECT left{title.left, title.top, head.right, title.top + th};
    const RECT right{close.left, title.top, title.right, title.top + th};
    // The right part is placed at the right edge. For width 300 and a 40-wide right part it is
    // drawn at x = 260, and the body piece is tiled from the left part's width to 260.
    BitBlt(dst, 0, 0, left.width(), th, src, left.left, left.top, SRCCOPY);
    BitBlt(dst, width - right.width(), 0, right.width(), th, src, right.left, right.top, SRCCOPY);
    TilePiece(dst, {left.width(), 0, width - right.width(), th}, src, {body.left, title.top, body.right, title.top + th});
    // Body: the frame around the inner piece, in nine parts.
    const RECT o = SkinRect(skin, kSkinDialog), in = SkinRect(skin, kSkinDialogBk);
    // Border thicknesses are how far the inner piece sits inside the outer one; o.left = 0 and
    // in.left = 4 give l = 4.
    const int l = in.left - o.left, t = in.top - o.top, r = o.right - in.right, b = o.bottom - in.bottom;
    // If the pieces are missing or the inner one pokes out of the outer one, the body is left
    // unpainted.
    if (o.width() > 0 && in.width() > 0 && l >= 0 && t >= 0 && r >= 0 && b >= 0) {
        // The body starts below the title; its corners are copied at their own size, and the edges
        // and centre are tiled to fill the rest.
        const int top = th, bottom = height;
        const int x1 = l, x2 = width - r, y1 = top + t, y2 = bottom - b;
        BitBlt(dst, 0, top, l, t, src, o.left, o.top, SRCCOPY);
        BitBlt(dst, x2, top, r, t, src, in.right, o.top, SRCCOPY);
        BitBlt(dst, 0, y2, l, b, src, o.left, in.bottom, SRCCOPY);
        BitBlt(dst, x2, y2, r, b, src, in.right, in.bottom, SRCCOPY);
        TilePiece(dst, {x1, top, x2, y1}, src, {in.left, o.top, in.right, in.top});
        TilePiece(dst, {x1, y2, x2, bottom}, src, {in.left, in.bottom, in.right, o.bottom});
        TilePiece(dst, {0, y1, x1, y2}, src, {o.left, in.top, in.left, in.bottom});
        TilePiece(dst, {x2, y1, width, y2}, src, {in.right, in.top, o.right, in.bottom});
        TilePiece(dst, {x1, y1, x2, y2}, src, in);
    }
    SelectObject(src, oldSrc);
    SelectObject(dst, oldDst);
    DeleteDC(src);
    DeleteDC(dst);
}

namespace {
struct MoveDownBy {
    HWND dialog;
    int by;
};
// EnumChildWindows also visits grandchildren, so only direct children of the dialog are moved.
// Each one's screen position is turned into client coordinates and shifted down by `by`; TRUE
// keeps the enumeration going.
BOOL MoveDown(HWND child, LPARAM param) {
    const auto* move = reinterpret_cast<const MoveDownBy*>(param);
    if (GetAncestor(child, GA_PARENT) != move->dialog) return TRUE;
    RECT r;
    GetWindowRect(child, &r);
    POINT p{r.left, r.top};
    ScreenToClient(GetParent(child), &p);
    SetWindowPos(child, nullptr, p.x, p.y + move->by, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}
}  // namespace

int CContentDialog::OnInitDialog(HWND hwnd) {
    m_dialog = hwnd;
    // Without a skin the dialog stays a plain window, and only the subclass texts are set.
    if (!m_skin.preload) {
        platform::diag::Print("No Control Content pre-load, couldnot create content dialog\n");
        return InitDialogTexts();
    }
    const CControlPreload* skin = Skin();
    const RECT title = SkinRect(skin, kSkinTitle);
    m_titleHeight = title.height();
    RECT rc;
    GetClientRect(hwnd, &rc);
    // The client area grows by the title height to make room for the drawn title bar;
    // MeasureDialog may then adjust the size.
    rc.bottom += m_titleHeight;
    MeasureDialog(&rc);
    m_face = m_skin.preload->face;
    m_faceBorrowed = 1;
    m_faceFile.clear();
    const int width = rc.width(), height = rc.height();
    BuildBackground(width, height);
    // The caption, the close button and its pressed image.
    const RECT body = SkinRect(skin, kSkinTBody), close = SkinRect(skin, kSkinTClose);
    // The caption is the title's body piece moved into dialog coordinates. Its width spans from
    // the body's start to the right part: width 300, title 0..200, close.left 160 and body.left 20
    // give 300 - 40 - 20 = 240.
    CNTCHILDREC text = SkinRecord(kSkinTBody, -title.left, -title.top);
    const int rightPart = title.right - close.left;
    text.resp.cx = int16_t(std::max(0, width - rightPart - (body.left - title.left)));
    text.image = text.resp;
    // faceX -1 gives the caption no face image.
    text.faceX = -1;
    m_titleTextChild = AddChild(&text);
    // dx lines up the title's right edge, and so the close button, with the dialog's right edge.
    const int dx = width - title.right, dy = -title.top;
    CNTCHILDREC closeButton = SkinRecord(kSkinTClose, dx, dy);
    AddChild(&closeButton);
    char pressedName[10];
    // The pressed image is named after the close child's index, giving "_01".
    std::snprintf(pressedName, sizeof pressedName, "_%02d", kCloseChild);
    CNTCHILDREC pressed = SkinRecord(kSkinTCloseImg, dx, dy, pressedName);
    AddChild(&pressed);
    const MoveDownBy move{hwnd, m_titleHeight};
    // The template's own controls are moved down so they sit below the drawn title.
    EnumChildWindows(hwnd, MoveDown, reinterpret_cast<LPARAM>(&move));
    // Subclass children are added before the windows of all m_count children are created.
    AddDialogChildren();
    AttachWindow(hwnd);
    CreateChildWindows(hwnd, m_count);
    CompleteAttach();
    OptimizeContent(0);
    SetFocus(hwnd);
    SetForegroundWindow(hwnd);
    // InitDialogTexts' result becomes WM_INITDIALOG's return value.
    return InitDialogTexts();
}

void CContentDialog::MeasureDialog(RECT*) {}
void CContentDialog::AddDialogChildren() {}
int CContentDialog::InitDialogTexts() { return 0; }
void CContentDialog::OnOK() {}
void CContentDialog::OnCancel() { EndContentDialog(2); }

DWORD CContentDialog::BeforeProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    // With a skin, the panel procedure sees commands first; Enter and Escape are handled here, and
    // 1 stops further processing.
    if (message == WM_COMMAND && HIWORD(w) == 0) {
        if (LOWORD(w) == IDOK) {
            OnOK();
            return 1;
        }
        if (LOWORD(w) == IDCANCEL) {
            OnCancel();
            return 1;
        }
    }
    if (message == WM_CTLCOLORSTATIC) return 1;  // the dialog procedure answers it
    return CContent::BeforeProc(hwnd, message, w, l);
}

// The capture is released and a caption-bar press at the cursor is sent, so the system starts
// moving the dialog.
void CContentDialog::StartTitleDrag() {
    if (!m_dialog) return;
    ReleaseCapture();
    POINT p;
    GetCursorPos(&p);
    SendMessage(m_dialog, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(unsigned(p.x), unsigned(p.y)));
}

int CContentDialog::MouseDown(short button, short x, short y) {
    // A left press (button 1) above the title height starts a drag instead of reaching the
    // content.
    if (button == 1 && y < m_titleHeight) {
        StartTitleDrag();
        return 1;
    }
    return CContent::MouseDown(button, x, y);
}

int CContentDialog::ChildMouseDown(int index, const char* name, UINT keyFlags, short button, short x, short y) {
    // index >= 0 keeps a negative title-child index from ever matching; a drag answers 0.
    if (button == 1 && index == m_titleTextChild && index >= 0) {
        StartTitleDrag();
        return 0;
    }
    return CContent::ChildMouseDown(index, name, keyFlags, button, x, y);
}

int CContentDialog::ChildClick(int index, const char* name) {
    // The close child cancels only when the skinned layout was built (caption index set); the base
    // ChildClick still runs afterwards.
    if (index == kCloseChild && m_titleTextChild >= 0) OnCancel();
    return CContent::ChildClick(index, name);
}

}  // namespace panel
