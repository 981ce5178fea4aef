#pragma once
// A font given in tenths of a logical unit of a device context, with the character set of
// the program's ANSI code page: the face the dialogs use under a double-byte code page.
#include "platform/win/WinTypes.h"

namespace voxbench {

class CDialogFont {
public:
    // Style bits.
    static constexpr int kBold = 1, kItalic = 2, kUnderline = 4, kStrikeOut = 8;

    CDialogFont() = default;
    ~CDialogFont() { Release(); }
    CDialogFont(const CDialogFont&) = delete;
    CDialogFont& operator=(const CDialogFont&) = delete;

    // Makes the font on dc: height and width in tenths of a unit (a width of 0 leaves the
    // width to the font; equal height and width give its natural width). The face name is
    // cut to 31 characters. 1 when a font exists afterwards. The context is left as found.
    int Create(platform::win::HDC dc, const char* face, int height, int width, int style);
    void Release();
    platform::win::HFONT Font() const { return font_; }

private:
    platform::win::HFONT font_ = nullptr;
};

}  // namespace voxbench
