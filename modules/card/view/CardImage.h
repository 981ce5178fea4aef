#pragma once
// The card image: the card's background picture with its three texts drawn where the card
// view's edit boxes are, saved as the JPEG the card page is made with.
#include <string>

#include "modules/card/settings/FontInfo.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"

namespace card::view {

// One text of the card, its font and where it goes (in the background's pixels).
struct CardImageText {
    std::string text;
    card::settings::FontInfo font;
    platform::win::RECT rect{};
    // The edit box the text is typed into: the text starts at its left margin, and the
    // message is drawn with its lines. Without one the text starts at the rectangle's left
    // edge and the message is wrapped in its rectangle.
    platform::win::HWND edit = nullptr;
};

struct CardImageTexts {
    CardImageText receiver, message, sender;
};

// The text of a multi-line edit box line by line as the box has wrapped it (each line up to
// 259 characters), the lines joined by CR LF.
std::string WrappedEditText(platform::win::HWND edit);

// The style bits of a font (bold 1, italic 2, underline 4).
int FontStyleOf(const card::settings::FontInfo& font);

// Draws the three texts transparently into the bitmap, each in its own font and colour and
// only inside its rectangle, placed as its edit box shows it: from the box's left margin,
// the first line low enough that the accents of capitals stay whole inside the box;
// receiver and sender as one line, the message with the box's lines. dc is the context the
// memory context is made compatible with (null: the screen). 1 on success.
int DrawCardTexts(platform::win::HDC dc, platform::win::HBITMAP background, const CardImageTexts& texts);

// Draws the texts into the background and saves it as a JPEG of quality 100 at jpegPath;
// 1 when written, else 0 with the reason in error (when given).
int DrawCardImage(platform::win::HDC dc, platform::win::HBITMAP background, const CardImageTexts& texts,
                  const char* jpegPath, std::string* error = nullptr);

}  // namespace card::view
