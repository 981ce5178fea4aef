// The card's three edit boxes and the text toolbar: focus, fonts, the keys of the page's
// accelerator table, and the card image drawn with the texts.
#include <strings.h>

#include <cstdio>

#include "modules/card/CCardMainCnt.h"
#include "modules/card/main/CardPageParts.h"
#include "modules/card/main/CardStrings.h"
#include "modules/card/main/EditFonts.h"
#include "modules/card/view/CCardViewCnt.h"
#include "modules/card/view/CTextToolbarCnt.h"
#include "modules/card/view/CardImage.h"
#include "modules/card/view/CardViewMessages.h"
#include "modules/card/view/FontToolbarLists.h"
#include "panel/extras/ComboExControl.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"
#include "platform/win/WinMessages.h"

using namespace card::main;
namespace win = platform::win;

namespace {

// Indexes into the three-entry style arrays in ChangeFocusedFont: bold 0, italic 1, underline 2,
// the same order in which the toolbar's bold(), italic() and underline() are read there.
enum Style { kBold, kItalic, kUnderline };

}  // namespace

// Gives a box's one-based number: 1 receiver, 2 message, 3 sender, following the array order. A
// null window, no card view, or a window that is none of the three boxes gives kNoEdit. Because
// the number starts at 1, every caller subtracts one before indexing current_ or
// cardView_->edit().
int CCardMainCnt::EditIndexOf(HWND window) const {
    if (!cardView_ || !window) return kNoEdit;
    for (int i = 0; i < 3; ++i)
        if (cardView_->edit(i) && cardView_->edit(i)->ControlWindow() == window) return i + 1;
    return kNoEdit;
}

// Takes the one-based number from EditIndexOf. A number outside 1..3 or a box that does not exist
// is ignored, so passing kNoEdit does nothing.
void CCardMainCnt::FocusEdit(int which) {
    if (!cardView_ || which < 1 || which > 3 || !cardView_->edit(which - 1)) return;
    win::SetFocus(cardView_->edit(which - 1)->ControlWindow());
}

// Runs when one of the three boxes gains the focus. It records the box and its window, shows that
// box's font on the toolbar, rewrites the other two boxes from the view's stored texts, and brings
// the toolbar up. A window that is not one of the boxes changes nothing.
void CCardMainCnt::EditFocus(HWND window) {
    const int which = EditIndexOf(window);
    if (which == kNoEdit) return;
    focusedEdit_ = which;
    focusedWindow_ = window;
    SetFontToolbar(&current_[size_t(which - 1)].Font);
    for (int i = 0; i < 3; ++i)
        if (i != which - 1 && cardView_->edit(i)) cardView_->edit(i)->SetText(cardView_->text(i).c_str());
    // The comparison ignores case. A box still holding its default text, for example "Enter
    // Message", gets its whole text selected (EM_SETSEL 0 to -1), so the first key typed replaces
    // it.
    if (::strcasecmp(cardView_->text(which - 1).c_str(), defaults_[size_t(which - 1)].Text) == 0)
        win::SendMessage(window, win::EM_SETSEL, 0, win::LPARAM(-1));
    if (toolbar_) toolbar_->ShowContent(win::SW_SHOW);
}

// Acts only when the focus leaves one of the boxes for something that is not another box. Moving
// from box to box is left to EditFocus.
void CCardMainCnt::KillEditFocus(HWND lost, HWND gained) {
    if (EditIndexOf(lost) == kNoEdit || EditIndexOf(gained) != kNoEdit) return;
    // Focus going to the toolbar or to any of its children keeps the toolbar shown and keeps the
    // focused box's number, so the toolbar's buttons still apply to that box.
    if (toolbar_ && toolbar_->m_hwnd && gained && (gained == toolbar_->m_hwnd || win::IsChild(toolbar_->m_hwnd, gained)))
        return;
    // The toolbar's colour dialog takes the focus for a while: the text it colours stays the
    // focused one and the toolbar stays up.
    if (toolbar_ && toolbar_->colourDialogOpen()) return;
    if (toolbar_) toolbar_->ShowContent(win::SW_HIDE);
    // Only the number is cleared. focusedWindow_ keeps the last box, and BeforeProc uses it to
    // restore the number before handling a key command.
    focusedEdit_ = kNoEdit;
}

// Copies each box's text from the view into current_. SetEditText cuts each text to 511 bytes.
void CCardMainCnt::EditUpdate() {
    if (!cardView_) return;
    for (int i = 0; i < 3; ++i) SetEditText(current_[size_t(i)], cardView_->text(i));
}

// The toolbar's button is toggled even when no box has the focus; only the record is left alone
// then. The new state is read back from the toolbar rather than negated, so the record always
// matches what the toolbar shows.
void CCardMainCnt::ChangeFocusedFont(int what) {
    if (!toolbar_) return;
    const int on[3] = {toolbar_->bold(), toolbar_->italic(), toolbar_->underline()};
    toolbar_->SetStyle(what, on[what] ? 0 : 1);
    if (focusedEdit_ == kNoEdit || !cardView_) return;
    EditFontStruct& font = current_[size_t(focusedEdit_ - 1)].Font;
    const int now[3] = {toolbar_->bold(), toolbar_->italic(), toolbar_->underline()};
    (what == kBold ? font.Bold : what == kItalic ? font.Italic : font.Underline) = now[what];
    CreateEditFont(&font, cardView_->edit(focusedEdit_ - 1));
}

void CCardMainCnt::FontBoldClicked() { ChangeFocusedFont(kBold); }
void CCardMainCnt::FontItalicClicked() { ChangeFocusedFont(kItalic); }
void CCardMainCnt::FontUnderlineClicked() { ChangeFocusedFont(kUnderline); }

// Copies the toolbar's size into the focused box's record, rebuilds the box's font, and then puts
// the focus back in the box.
void CCardMainCnt::FontSizeChanged() {
    if (!toolbar_ || focusedEdit_ == kNoEdit || !cardView_) return;
    EditFontStruct& font = current_[size_t(focusedEdit_ - 1)].Font;
    font.Size = toolbar_->size();
    CreateEditFont(&font, cardView_->edit(focusedEdit_ - 1));
    FocusEdit(focusedEdit_);
}

void CCardMainCnt::FontNameChanged() {
    if (!toolbar_ || focusedEdit_ == kNoEdit || !cardView_) return;
    EditFontStruct& font = current_[size_t(focusedEdit_ - 1)].Font;
    // Using "%s" with snprintf cuts the face to 31 characters and always ends it with a null, even
    // when the toolbar's face is longer.
    std::snprintf(font.FaceName, sizeof font.FaceName, "%s", toolbar_->face().c_str());
    CreateEditFont(&font, cardView_->edit(focusedEdit_ - 1));
    FocusEdit(focusedEdit_);
}

// The colour goes to the record and to the box's text colour. The font is rebuilt and the box
// repainted so the new colour shows at once. The focus then returns to the box once the colour
// dialog is gone.
void CCardMainCnt::FontColorSelected() {
    if (!toolbar_ || focusedEdit_ == kNoEdit || !cardView_) return;
    EditFontStruct& font = current_[size_t(focusedEdit_ - 1)].Font;
    font.Color = toolbar_->colour();
    panel::CCntEditControl* edit = cardView_->edit(focusedEdit_ - 1);
    if (edit) {
        edit->SetTextColor(font.Color);
        CreateEditFont(&font, edit);
        win::InvalidateRect(edit->ControlWindow(), nullptr, win::TRUE);
    }
    FocusEdit(focusedEdit_);
}

void CCardMainCnt::CreateEditFont(const EditFontStruct* font, panel::CCntEditControl* edit) {
    if (!font || !edit) return;
    // Both size arguments are ten times the record's pixel size, so a Size of 14 passes 140, which
    // the tests read back as an lfHeight of -14. The style is a bit sum; bold with underline gives
    // 5.
    edit->SetFont(font->FaceName, 10 * font->Size, 10 * font->Size, EditFontStyle(*font));
}

void CCardMainCnt::SetFontToolbar(const EditFontStruct* font) {
    if (!toolbar_ || !font) return;
    toolbar_->ShowFont(ToFontInfo(*font));
}

// Returns 0 without drawing when any input is missing or there is no content path. Otherwise it
// returns DrawCardImage's result, after showing a message when that result is 0.
int CCardMainCnt::DrawCntBackImage(const char* jpegPath, const EditInfoStruct* texts) {
    if (!jpegPath || !texts || !cardView_ || contentPath_.empty()) return 0;
    // The texts go onto a fresh copy of the card's background, so that earlier texts never
    // show through.
    const std::string folder = contentPath_.substr(0, contentPath_.find_last_of("/\\") + 1);
    const std::string file = contentPath_.substr(contentPath_.find_last_of("/\\") + 1);
    panel::CCntPreload* card =
        PreloadContent(nullptr, folder.c_str(), file.c_str(), folder.c_str(), "bmp", panel::kNoWindowRegion);
    if (!card) {
        Message(kMsgPreloadCard);
        return 0;
    }
    card::view::CardImageTexts drawn;
    // The three parts follow the array order (receiver, message, sender), so texts[i], textRect(i)
    // and edit(i) all describe the same text.
    card::view::CardImageText* parts[3] = {&drawn.receiver, &drawn.message, &drawn.sender};
    for (int i = 0; i < 3; ++i) {
        parts[i]->text = EditText(texts[i]);
        parts[i]->font = ToFontInfo(texts[i].Font);
        parts[i]->rect = cardView_->textRect(i);
        if (cardView_->edit(i)) parts[i]->edit = cardView_->edit(i)->ControlWindow();
    }
    // The page window's DC is held only for the drawing. It is released before the preloaded card
    // is destroyed, whether or not the drawing worked.
    win::HDC dc = win::GetDC(m_hwnd);
    std::string error;
    const int ok = card::view::DrawCardImage(dc, card->background, drawn, jpegPath, &error);
    win::ReleaseDC(m_hwnd, dc);
    DestroyPreload(card);
    if (!ok) Message(card::view::kMsgSaveCardImage);
    return ok;
}

// ---- Keys ----------------------------------------------------------------------------------------------

CQVZOProcBase::DWORD CCardMainCnt::BeforeProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    // Clearing the list destroys the sub-pages closed from their own call-backs, now that those
    // call-backs have returned. Returning 1 keeps the message from the base procedure.
    if (message == kDeleteClosedPages && hwnd == m_hwnd) {
        if (parts_) parts_->closed.clear();
        return 1;
    }
    // The busy cursor is read from its file again, so that a changed file shows at once.
    if (cardView_ && message == win::WM_SETCURSOR && parts_) parts_->busyCursor.Reload();
    if (cardView_ && message == win::WM_COMMAND && hwnd == m_hwnd) {
        // KillEditFocus may have cleared the number while leaving focusedWindow_ set. This
        // restores the number from the last box, or gives kNoEdit when that window is no longer a
        // box.
        if (focusedWindow_) focusedEdit_ = EditIndexOf(focusedWindow_);
        const int id = win::LOWORD(w);
        // Only commands from kKeyFirst to kKeyBold reach KeyCommand. The message is swallowed only
        // when KeyCommand returns 1; the handled keys return 0 and still reach the base procedure.
        if (id >= kKeyFirst && id <= kKeyBold) {
            if (KeyCommand(id)) return 1;
        }
    }
    return CQVZOProcBase::BeforeProc(hwnd, message, w, l);
}

// kKeyNextEdit cycles with focusedEdit_ % 3 + 1, giving 1→2, 2→3 and 3→1, and with no box it
// starts at the receiver. kKeyPreviousEdit goes from the receiver, or from no box, to the sender,
// and otherwise to the number minus one.
int CCardMainCnt::KeyCommand(int id) {
    switch (id) {
    case kKeyNextEdit: FocusEdit(focusedEdit_ == kNoEdit ? kReceiverEdit : focusedEdit_ % 3 + 1); return 0;
    case kKeyPreviousEdit:
        FocusEdit(focusedEdit_ == kNoEdit || focusedEdit_ == kReceiverEdit ? kSenderEdit : focusedEdit_ - 1);
        return 0;
    case kKeySmaller:
    case kKeyLarger: {
        // Steps the toolbar's size list by one entry. A list with nothing selected (-1) goes to
        // entry 0 on kKeyLarger, and stays put on kKeySmaller. Entry 0 stays on kKeySmaller and
        // the last entry stays on kKeyLarger, both returning without any change.
        if (focusedEdit_ == kNoEdit || !toolbar_ || !toolbar_->sizeList()) return 0;
        int entry = toolbar_->sizeList()->GetCurSel();
        if (id == kKeySmaller) {
            if (entry <= 0) return 0;
            --entry;
        } else if (entry < 0) {
            entry = 0;
        } else if (entry >= card::view::kFontSizeCount - 1) {
            return 0;
        } else {
            ++entry;
        }
        // Every field but the size is overwritten from the toolbar, so ShowFont moves only the
        // size list. FontSizeChanged then reads the new size back into the focused record.
        card::settings::FontInfo shown = ToFontInfo(current_[size_t(focusedEdit_ - 1)].Font);
        shown.size = card::view::kFontSizes[entry];
        shown.face = toolbar_->face();
        shown.bold = toolbar_->bold();
        shown.italic = toolbar_->italic();
        shown.underline = toolbar_->underline();
        shown.color = toolbar_->colour();
        toolbar_->ShowFont(shown);
        FontSizeChanged();
        return 0;
    }
    case kKeyUnderline:
        if (focusedEdit_ != kNoEdit) FontUnderlineClicked();
        return 0;
    case kKeyItalic:
        if (focusedEdit_ != kNoEdit) FontItalicClicked();
        return 0;
    case kKeyBold:
        if (focusedEdit_ != kNoEdit) FontBoldClicked();
        return 0;
    // Reached by kKeyFirst and kKeyCloseColour. While the colour dialog is open, the command is
    // forwarded to the toolbar's window. Otherwise it acts as a click on the help child and is
    // swallowed.
    default:
        if (toolbar_ && toolbar_->colourDialogOpen()) {
            win::SendMessage(toolbar_->m_hwnd, win::WM_COMMAND, win::WPARAM(id), 0);
            return 0;
        }
        ChildClick(ChildOf(kCmdHelp), "HELP");
        return 1;
    }
}
