#include "modules/card/view/CardImage.h"

#include <cstring>

#include "modules/card/view/BitmapJpeg.h"
#include "modules/card/view/CTextFont.h"
#include "platform/win/TextRoom.h"
#include "platform/win/WinMessages.h"

namespace card::view {

using namespace platform::win;

namespace {

constexpr int kLineChars = 259;

void DrawOne(HDC dc, const CardImageText& t, const char* text, RECT rect, UINT format) {
    CTextFont font;
    font.Create(dc, t.font.face.c_str(), 10 * t.font.size, 10 * t.font.size, FontStyleOf(t.font));
    SetTextColor(dc, COLORREF(t.font.color));
    HGDIOBJ old = font.Handle() ? SelectObject(dc, font.Handle()) : nullptr;
    // The lines start where the text field shows them: low enough that the accents of
    // capitals stay inside the box, clear of its top edge.
    rect.top += CapitalAccentRoom(dc);
    // The user's text as typed: an '&' is a letter, not a mark for the next one.
    if (*text) DrawText(dc, text, -1, &rect, format | DT_NOPREFIX);
    if (old) SelectObject(dc, old);
}

}  // namespace

std::string WrappedEditText(HWND edit) {
    std::string out;
    if (!edit) return out;
    LRESULT count = SendMessage(edit, EM_GETLINECOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        LRESULT start = SendMessage(edit, EM_LINEINDEX, WPARAM(i), 0);
        if (start < 0) break;
        LRESULT length = SendMessage(edit, EM_LINELENGTH, WPARAM(start), 0);
        char line[kLineChars + 1] = {};
        WORD cap = WORD(length < kLineChars ? length : kLineChars);
        std::memcpy(line, &cap, sizeof cap);
        LRESULT got = cap ? SendMessage(edit, EM_GETLINE, WPARAM(i), reinterpret_cast<LPARAM>(line)) : 0;
        if (got < 0) got = 0;
        out.append(line, size_t(got < cap ? got : cap));
        out += "\r\n";
    }
    if (out.size() >= 2) out.resize(out.size() - 2);
    return out;
}

int FontStyleOf(const card::settings::FontInfo& font) {
    return (font.bold ? kFontBold : 0) | (font.italic ? kFontItalic : 0) | (font.underline ? kFontUnderline : 0);
}

int DrawCardTexts(HDC dc, HBITMAP background, const CardImageTexts& texts) {
    if (!background) return 0;
    HDC mem = CreateCompatibleDC(dc);
    if (!mem) return 0;
    HGDIOBJ oldBitmap = SelectObject(mem, background);
    if (!oldBitmap) {
        DeleteDC(mem);
        return 0;
    }
    SetBkMode(mem, TRANSPARENT);
    DrawOne(mem, texts.receiver, texts.receiver.text.c_str(), texts.receiver.rect, 0);
    RECT messageRect = texts.message.rect;
    std::string message = texts.message.text;
    if (texts.messageEdit) {
        LRESULT margins = SendMessage(texts.messageEdit, EM_GETMARGINS, 0, 0);
        messageRect.left += LOWORD(uintptr_t(margins));
        messageRect.right += HIWORD(uintptr_t(margins));
        message = WrappedEditText(texts.messageEdit);
    }
    DrawOne(mem, texts.message, message.c_str(), messageRect, DT_EDITCONTROL | DT_WORDBREAK);
    DrawOne(mem, texts.sender, texts.sender.text.c_str(), texts.sender.rect, 0);
    SelectObject(mem, oldBitmap);
    DeleteDC(mem);
    return 1;
}

int DrawCardImage(HDC dc, HBITMAP background, const CardImageTexts& texts, const char* jpegPath, std::string* error) {
    if (!DrawCardTexts(dc, background, texts)) {
        if (error) *error = "no card background to draw on";
        return 0;
    }
    return SaveBitmapAsJpeg(jpegPath, background, 100, error);
}

}  // namespace card::view
