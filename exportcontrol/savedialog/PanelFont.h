#pragma once
// The save dialog panel's font follows the system's default ANSI code page: the face name
// is an ExprRes text, the character set a fixed value.

namespace exportcontrol {

struct PanelFontChoice {
    int faceText;  // ExprRes text holding the face name
    int charSet;
};

PanelFontChoice PanelFontFor(int codePage);

// The ANSI code page of the locale (LC_ALL, LC_CTYPE, LANG): 932 for Japanese, 936 and 950
// for Chinese, 949 Korean, 1250 to 1257 for the languages of those pages; else 1252.
int SystemAnsiCodePage();
// Puts a code page in place of the locale's (0: the locale's again); for tests.
void SetAnsiCodePageOverride(int codePage);

}  // namespace exportcontrol
