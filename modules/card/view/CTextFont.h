#pragma once
// A font for one of the card's texts, made on a device context so that its size is a
// character height in pixels (ten times the size is passed in, as the edit boxes take it).
#include "platform/win/Gdi.h"

namespace card::view {

// Style bits of a card text's font.
inline constexpr int kFontBold = 1;
inline constexpr int kFontItalic = 2;
inline constexpr int kFontUnderline = 4;
inline constexpr int kFontStrikeOut = 8;

class CTextFont {
public:
    CTextFont() = default;
    ~CTextFont() { Release(); }
    CTextFont(const CTextFont&) = delete;
    CTextFont& operator=(const CTextFont&) = delete;

    // Makes the font (an earlier one is deleted first); 1 when a font exists. height10 and
    // width10 are ten times the height and width in device units; width10 0 keeps the face's
    // own proportions.
    int Create(platform::win::HDC dc, const char* face, int height10, int width10, int style);
    // Deletes the font; 0 when there was none.
    int Release();
    platform::win::HFONT Handle() const { return font_; }

private:
    platform::win::HFONT font_ = nullptr;
};

}  // namespace card::view
