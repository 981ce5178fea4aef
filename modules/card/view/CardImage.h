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
};

struct CardImageTexts {
    CardImageText receiver, message, sender;
    // The message edit box: the message is drawn with its lines and margins. Without one the
    // message text is wrapped in its rectangle.
    platform::win::HWND messageEdit = nullptr;
};

// The text of a multi-line edit box line by line as the box has wrapped it (each line up to
// 259 characters), the lines joined by CR LF.
std::string WrappedEditText(platform::win::HWND edit);

// The style bits of a font (bold 1, italic 2, underline 4).
int FontStyleOf(const card::settings::FontInfo& font);

// Draws the three texts transparently into the bitmap, each in its own font and colour:
// receiver and sender as one line from the rectangle's top left corner, the message as the
// edit box shows it. dc is the context the memory context is made compatible with (null:
// the screen). 1 on success.
int DrawCardTexts(platform::win::HDC dc, platform::win::HBITMAP background, const CardImageTexts& texts);

// Draws the texts into the background and saves it as a JPEG of quality 100 at jpegPath;
// 1 when written, else 0 with the reason in error (when given).
int DrawCardImage(platform::win::HDC dc, platform::win::HBITMAP background, const CardImageTexts& texts,
                  const char* jpegPath, std::string* error = nullptr);

}  // namespace card::view
