/*
 * Builds a skinned message box on the dialog base: the constructor keeps the text, caption and
 * button rows and passes a template with no controls. MeasureDialog fixes the caption, wraps the
 * text in the dialog's font, stores the text size, and sizes and places the window.
 * AddDialogChildren reads that text size and the background bitmap's size to put one skin button
 * per row along the bottom and a text child above them, recording each button's face.
 * InitDialogTexts then labels those faces and fills in the caption and text, and ChildClick and
 * OnOK end the box with the answer of the chosen or default button.
 */
#include "panel/dialogs/ContentMessageBox.h"

#include <algorithm>
#include <cstdio>

#include "panel/dialogs/ControlSkin.h"
#include "panel/dialogs/MessageBoxLayout.h"
#include "panel/draw/ProfileValues.h"
#include "panel/draw/TextBlock.h"
#include "platform/io/IniFile.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"

namespace panel {

using namespace platform::win;

namespace {

constexpr DWORD kSetForeground = 0x200;

// Button pieces of the skin by picture: OK, No, Cancel, plain.
constexpr int kButtonPiece[] = {kSkinBtnOk, kSkinBtnNo, kSkinBtnCan, kSkinBtn};

// DT_CALCRECT makes DrawText measure without drawing. With no word-break flag, lines split only at
// the text's own line breaks, so the size is the widest line by the height of all lines;
// DT_NOPREFIX keeps '&' as a plain character.
SIZE MeasureText(HDC dc, const std::string& text) {
    RECT r{0, 0, 0, 0};
    DrawText(dc, text.c_str(), int(text.size()), &r, DT_CALCRECT | DT_NOPREFIX);
    return {r.width(), r.height()};
}

}  // namespace

// A null text or caption becomes empty, and MeasureDialog replaces an empty caption; the owner's
// window, when there is an owner, owns the dialog.
CContentMessageBox::CContentMessageBox(CContent* owner, const char* text, const char* caption,
                                       std::vector<MSGBUTTONLIST> rows, CControlPreload* skin)
    : CContentDialog(ContentInstance(), BoxTemplate(), owner ? owner->m_hwnd : nullptr, skin),
      m_ownerContent(owner),
      m_text(text ? text : ""),
      m_caption(caption ? caption : ""),
      m_rows(std::move(rows)) {}

// The 20 x 20 size is only a start, since MeasureDialog resizes and moves the window; DS_SETFONT
// gives the dialog the font that MeasureDialog gets back through WM_GETFONT.
DialogTemplate CContentMessageBox::BoxTemplate() {
    DialogTemplate t;
    t.style = WS_POPUP | DS_SETFONT | kSetForeground;
    t.cx = 20;
    t.cy = 20;
    t.fontName = "MS Shell Dlg";
    t.pointSize = 16;
    return t;
}

void CContentMessageBox::MeasureDialog(RECT* client) {
    HDC dc = GetDC(m_dialog);
    HGDIOBJ oldFont = nullptr;
    // Measuring with the dialog's own font keeps the sizes in step with it; when it has none, the
    // DC's default font is used.
    if (auto font = reinterpret_cast<HFONT>(SendMessage(m_dialog, WM_GETFONT, 0, 0))) oldFont = SelectObject(dc, font);
    // An empty caption becomes the owner's message-profile value under cTBody, or Unknown when
    // there is no profile or no value.
    if (m_caption.empty()) {
        m_caption = "Unknown";
        if (m_ownerContent && m_ownerContent->m_messageProfile[0])
            m_caption = platform::io::ProfileGetString(m_ownerContent->m_messageProfile,
                                                       m_ownerContent->m_messageSection, "cTBody", "Unknown");
    }
    SIZE caption;
    GetTextExtentPoint32(dc, m_caption.c_str(), int(m_caption.size()), &caption);
    const int halfScreen = GetSystemMetrics(SM_CXSCREEN) / 2;
    m_wrapped = m_text;
    SIZE text = MeasureText(dc, m_wrapped);
    // Only a text wider than half the screen is rewrapped, with GetTextExtentPoint32 in this same
    // DC as the width function; it is then measured again, so the stored size is that of the lines
    // shown.
    if (text.cx > halfScreen) {
        m_wrapped = WrapMessageText(m_text, halfScreen, [dc](std::string_view s) {
            SIZE sz;
            GetTextExtentPoint32(dc, s.data(), int(s.size()), &sz);
            return int(sz.cx);
        });
        text = MeasureText(dc, m_wrapped);
    }
    if (oldFont) SelectObject(dc, oldFont);
    ReleaseDC(m_dialog, dc);
    m_textWidth = text.cx;
    m_textHeight = text.cy;

    // Every button is measured by the plain button piece, whatever picture it gets later.
    const RECT button = SkinRect(Skin(), kSkinBtn);
    MessageBoxMetrics m{caption.cx, m_textWidth, m_textHeight, button.width(), button.height(), int(m_rows.size()),
                        m_margin};
    // With margin 32, caption 80, text 200 x 40, buttons 60 x 20 and two rows, the client is 264 x
    // 156; the title height is added because MessageBoxClientSize leaves it out.
    const SIZE size = MessageBoxClientSize(m);
    *client = {0, 0, size.cx, size.cy + m_titleHeight};
    RECT ownerRect;
    // The owner's rectangle is used only when GetWindowRect succeeds; otherwise the box is centred
    // on the screen.
    const bool hasOwner = m_owner && GetWindowRect(m_owner, &ownerRect);
    const POINT at = PlaceMessageBox({client->right, client->bottom}, hasOwner ? &ownerRect : nullptr,
                                     {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
    SetWindowPos(m_dialog, nullptr, at.x, at.y, client->right, client->bottom, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CContentMessageBox::AddDialogChildren() {
    const CControlPreload* skin = Skin();
    BITMAP bm{};
    // Without a background bitmap the width and height stay 0.
    if (m_background) GetObject(m_background, sizeof bm, &bm);
    const int width = bm.bmWidth, height = bm.bmHeight;
    const RECT frame = SkinRect(skin, kSkinDialog), inner = SkinRect(skin, kSkinDialogBk);
    // The frame's thickness below its inner piece, never negative.
    const int bottomFrame = std::max(0, int(frame.bottom - inner.bottom));
    const RECT plain = SkinRect(skin, kSkinBtn);
    // The button row sits above the bottom frame by the larger of the button height and the
    // margin: a 168-pixel background, a 6-pixel bottom frame and margin 32 give top 130.
    const int top = height - bottomFrame - std::max(int(plain.height()), m_margin);
    MessageBoxMetrics m{0, 0, 0, plain.width(), plain.height(), int(m_rows.size()), m_margin};
    const std::vector<int> lefts = MessageButtonLefts(m, width);
    for (size_t i = 0; i < m_rows.size(); ++i) {
        // The face says what the button does: the picture that carries its word, else the
        // plain picture with the word drawn on it.
        const std::string word = MessageButtonWord(m_rows[i], ProfileLabel(m_rows[i].name));
        // A picture the skin lacks falls back to the plain piece; a row whose plain piece is
        // missing too gets no button and no face.
        MessageButtonPicture picture = PictureForWord(word);
        if (!SkinPiece(skin, kButtonPiece[picture])) picture = kPicturePlain;
        const int piece = kButtonPiece[picture];
        const CNTCHILD* source = SkinPiece(skin, piece);
        if (!source) continue;
        // dx and dy move the piece from its place in the skin image to its slot in the row, and
        // the pressed piece gets the same shift.
        const int dx = lefts[i] - source->resp.x, dy = top - source->resp.y;
        CNTCHILDREC button = SkinRecord(piece, dx, dy, m_rows[i].name);
        const int index = AddChild(&button);
        if (index < 0) continue;
        // The first button's index is the lower bound IsButtonChild uses.
        if (m_firstButton < 0) m_firstButton = index;
        m_faces.push_back({index, word, picture});
        CopyFromSkin(SkinRect(skin, piece), lefts[i], top);
        // An image child names its target by two digits.
        if (index > 99 || !SkinPiece(skin, piece + 1)) continue;
        // The pressed picture is the skin code after the button's piece; for button index 3 its
        // name is _03.
        char pressedName[10];
        std::snprintf(pressedName, sizeof pressedName, "_%02d", index % 100);
        CNTCHILDREC pressed = SkinRecord(piece + 1, dx, dy, pressedName);
        AddChild(&pressed);
    }
    // The text child is added after all buttons, so its index is the upper bound of the button
    // range in IsButtonChild.
    CNTCHILDREC text{};
    std::snprintf(text.name, sizeof text.name, "#Text");
    // The text box is 4 pixels larger than the text and is centred across the width and between
    // the title and the button row: width 264, text 200 x 40, title 12 and top 130 give x 30 and y
    // 49.
    const int w = m_textWidth + 4, h = m_textHeight + 4;
    const int x = (width - w) / 2;
    const int y = m_titleHeight + (top - m_titleHeight - h) / 2;
    text.resp = {int16_t(x), int16_t(y), int16_t(w), int16_t(h)};
    text.image = text.resp;
    text.faceX = -1;
    m_textChild = AddChild(&text);
}

std::string CContentMessageBox::ProfileLabel(const char* buttonName) const {
    // Without an owner profile there is no label, so the button falls back to its fixed word or
    // its name.
    if (!m_ownerContent || !m_ownerContent->m_messageProfile[0]) return {};
    return platform::io::ProfileGetString(m_ownerContent->m_messageProfile, m_ownerContent->m_messageSection,
                                          ProfileKeyPrefix(buttonName) + "_text", "");
}

// Runs after the profile texts are loaded: picture faces lose any text, and plain faces keep a
// non-empty profile text or else get their word centred on one line across the button.
void CContentMessageBox::LabelButtons() {
    for (const ButtonFace& face : m_faces) {
        CNTCHILD* c = GetChild(face.index);
        if (!c) continue;
        if (face.picture != kPicturePlain) {
            // The picture carries the word: a profile text would write it a second time.
            if (c->text) SetChildText(face.index, "");
            continue;
        }
        if (c->text && c->text->text[0]) continue;  // the profile's text in the profile's style
        // When setting the text fails or leaves no text record, the style is left alone.
        if (!SetChildText(face.index, face.word.c_str()) || !c->text) continue;
        c->text->style.rect = RECT{0, 0, c->resp.cx, c->resp.cy};
        c->text->style.align = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    }
}

int CContentMessageBox::InitDialogTexts() {
    // Profile texts load first so LabelButtons can tell which plain buttons the profile has
    // already labelled.
    if (m_ownerContent && m_ownerContent->m_messageProfile[0])
        LoadTextFromProfile(m_ownerContent->m_messageProfile, m_ownerContent->m_messageSection);
    LabelButtons();
    if (m_titleTextChild >= 0) SetChildText(m_titleTextChild, m_caption.c_str());
    if (m_textChild >= 0) SetChildText(m_textChild, m_wrapped.c_str());
    return 1;
}

bool CContentMessageBox::IsButtonChild(int index) const {
    // A button is any non-image child from the first button up to, but not including, the text
    // child; the pressed pictures in that range are image children and so are left out.
    return m_firstButton >= 0 && index >= m_firstButton && (m_textChild < 0 || index < m_textChild) &&
           GetChild(index) && GetChild(index)->kind() != kKindImageChild;
}

int CContentMessageBox::ChildClick(int index, const char* name) {
    if (!IsButtonChild(index)) return CContentDialog::ChildClick(index, name);
    // Other children, such as the title bar's close button, go to the base. A button name with no
    // answer still counts as handled and leaves the box open; Yes_All answers its row id 1.
    if (auto answer = MessageAnswerForButton(GetChild(index)->name, m_rows)) EndContentDialog(*answer);
    return 1;
}

void CContentMessageBox::OnOK() {
    // Enter chooses the first default row that has an answer; with none, the box stays open.
    for (const auto& row : m_rows) {
        if (!row.isDefault) continue;
        if (auto answer = MessageAnswerForButton(row.name, m_rows)) {
            EndContentDialog(*answer);
            return;
        }
    }
}

}  // namespace panel
