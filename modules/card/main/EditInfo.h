#pragma once
// The card's three texts and their fonts as the page and its message editing hand them
// round: kept in arrays of three, in the order receiver, message, sender.
#include "platform/win/WinTypes.h"

struct EditFontStruct {
    char FaceName[32];
    int Size;  // character height in pixels
    int Bold;
    int Italic;
    int Underline;  // each 0 or 1
    platform::win::COLORREF Color;
};

struct EditInfoStruct {
    char Text[512];  // line ends CR LF
    EditFontStruct Font;
};
