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

// The text in its font and colour inside `box`, its lines laid out in `lines`.
void DrawOne(HDC dc, const CardImageText& t, const char* text, const RECT& box, RECT lines, UINT format) {
    CTextFont font;
    font.Create(dc, t.font.face.c_str(), 10 * t.font.size, 10 * t.font.size, FontStyleOf(t.font));
    SetTextColor(dc, COLORREF(t.font.color));
    HGDIOBJ old = font.Handle() ? SelectObject(dc, font.Handle()) : nullptr;
    // The lines start where the text field shows them: low enough that the accents of
    // capitals, which rise above the font's cell, stay inside the box, clear of its top edge.
    // The room is kept by clipping to the box, not to the lines' rectangle, whose top edge
    // would cut the accents off again.
    lines.top += CapitalAccentRoom(dc);
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, box.left, box.top, box.right, box.bottom);
    // The user's text as typed: an '&' is a letter, not a mark for the next one.
    if (*text) DrawText(dc, text, -1, &lines, format | DT_NOPREFIX | DT_NOCLIP);
    RestoreDC(dc, saved);
    if (old) SelectObject(dc, old);
}

// The text's rectangle and that of its lines: inside the edit box's margins, the right one
// added to the right as the message has always been drawn.
void Place(const CardImageText& t, RECT* box, RECT* lines) {
    *box = *lines = t.rect;
    if (!t.edit) return;
    const LRESULT margins = SendMessage(t.edit, EM_GETMARGINS, 0, 0);
    lines->left += LOWORD(uintptr_t(margins));
    lines->right += HIWORD(uintptr_t(margins));
    box->right = lines->right;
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
    RECT box, lines;
    Place(texts.receiver, &box, &lines);
    DrawOne(mem, texts.receiver, texts.receiver.text.c_str(), box, lines, 0);
    Place(texts.message, &box, &lines);
    const std::string message = texts.message.edit ? WrappedEditText(texts.message.edit) : texts.message.text;
    DrawOne(mem, texts.message, message.c_str(), box, lines, DT_EDITCONTROL | DT_WORDBREAK);
    Place(texts.sender, &box, &lines);
    DrawOne(mem, texts.sender, texts.sender.text.c_str(), box, lines, 0);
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
