/*
 * Specialises the content panel for the tip dialog. Its click and mouse hooks forward to the
 * owning CTipsDlg. The "%Show" child's checked bit is read and set directly. "#Img" is drawn
 * buffered, first with its saved background and then with the owner's current picture. The panel's
 * own WM_DESTROY triggers the owner's write-back before the base handler runs.
 */
#include "mainapp/TipsPanel.h"

#include <strings.h>

#include <algorithm>

#include "mainapp/TipsDlg.h"
#include "panel/content/CntChild.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"

namespace mainapp {

namespace win = platform::win;

namespace {
bool NameIs(const char* name, const char* wanted) { return name && strcasecmp(name, wanted) == 0; }
}  // namespace

TipsPanel::~TipsPanel() {
    if (imageBackground_) win::DeleteObject(imageBackground_);
}

void TipsPanel::PreparePicture() {
    const int image = GetChildByName("#Img");
    if (image < 0) return;
    CreateCustomImage(image, 1);
    if (imageBackground_) win::DeleteObject(imageBackground_);
    // The background bitmap is kept by the panel and freed here when replaced and in the
    // destructor.
    imageBackground_ = GetRespBackground(image, nullptr);
}

bool TipsPanel::SwitchOn() const {
    const int index = GetChildByName("%Show");
    const panel::CNTCHILD* c = index >= 0 ? GetChild(index) : nullptr;
    return c && (c->state & panel::kCntChecked) != 0;
}

void TipsPanel::SetSwitch(bool on) {
    const int index = GetChildByName("%Show");
    panel::CNTCHILD* c = index >= 0 ? GetChild(index) : nullptr;
    if (!c) return;
    if (on) c->state |= panel::kCntChecked;
    else c->state &= uint16_t(~panel::kCntChecked);
    // Repaints the switch so the changed checked state shows.
    RepaintChildImages(index, true);
}

void TipsPanel::ShowText(const char* text) {
    const int index = GetChildByName("#TEXT2");
    if (index >= 0) {
        SetChildText(index, text);
        // Invalidating both children makes them repaint with the new text and the owner's new
        // picture.
        if (win::HWND w = GetChildImageHWND(index)) win::InvalidateRect(w, nullptr, win::FALSE);
    }
    const int image = GetChildByName("#Img");
    if (image >= 0)
        if (win::HWND w = GetChildImageHWND(image)) win::InvalidateRect(w, nullptr, win::FALSE);
}

win::DWORD TipsPanel::BeforeProc(win::HWND hwnd, win::UINT message, win::WPARAM w, win::LPARAM l) {
    // The hwnd check limits the write-back to the panel's own window.
    if (message == win::WM_DESTROY && hwnd == m_hwnd) owner_.OnPanelDestroyed();
    return CContent::BeforeProc(hwnd, message, w, l);
}

int TipsPanel::ChildClick(int index, const char* name) {
    if (NameIs(name, "Next")) {
        // The next tip is loaded before the base click handling runs, and the dialog is ended only
        // afterwards, so the base handler still works on a live dialog.
        const bool found = owner_.OnNext();
        const int r = CContent::ChildClick(index, name);
        if (!found) owner_.End(win::IDCANCEL);
        return r;
    }
    if (NameIs(name, "Close") || NameIs(name, "Exit") || NameIs(name, "Cancel")) {
        owner_.End(win::IDOK);
        return 0;
    }
    // The switch's state is passed to the owner, which saves it to the tips file at once.
    if (NameIs(name, "%Show")) owner_.OnSwitch(SwitchOn());
    return CContent::ChildClick(index, name);
}

int TipsPanel::ChildMouseDown(int index, const char* name, win::UINT keyFlags, short button, short x, short y) {
    if ((keyFlags & win::MK_LBUTTON) && NameIs(name, "#Title") && owner_.dialog()) {
        // Releasing the capture and sending a caption hit to the dialog lets the system drag the
        // dialog as if its title bar were held.
        win::ReleaseCapture();
        win::SendMessage(owner_.dialog(), win::WM_NCLBUTTONDOWN, win::HTCAPTION, 0);
        return 0;
    }
    return CContent::ChildMouseDown(index, name, keyFlags, button, x, y);
}

int TipsPanel::IsChildBufferDraw(int index, const char* name) {
    if (NameIs(name, "#Img")) return 1;
    return CContent::IsChildBufferDraw(index, name);
}

int TipsPanel::AfterChildPaint(int index, const char* name, win::HDC dc) {
    if (!NameIs(name, "#Img")) return CContent::AfterChildPaint(index, name, dc);
    const panel::CNTCHILD* c = GetChild(index);
    if (!c) return 1;
    const int cw = c->resp.cx, ch = c->resp.cy;
    if (imageBackground_) BlitClipped(dc, 0, 0, cw, ch, imageBackground_, 0, 0);
    if (win::HBITMAP picture = owner_.picture()) {
        win::BITMAP info{};
        win::GetObject(picture, sizeof info, &info);
        const int pw = info.bmWidth, ph = info.bmHeight;
        // A smaller picture is centred and a larger one is cropped evenly on both sides. For
        // example, a 200x150 child and a 300x100 picture give dx 0, sx 50, dy 25 and sy 0, so a
        // 200x100 area is copied from (50, 0) to (0, 25).
        const int dx = pw <= cw ? (cw - pw) / 2 : 0, sx = pw <= cw ? 0 : (pw - cw) / 2;
        const int dy = ph <= ch ? (ch - ph) / 2 : 0, sy = ph <= ch ? 0 : (ph - ch) / 2;
        BlitClipped(dc, dx, dy, std::min(pw, cw), std::min(ph, ch), picture, sx, sy);
    }
    return 1;
}

}  // namespace mainapp
