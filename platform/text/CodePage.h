#pragma once
// The ANSI code page of the program, as the charset and font rules of the windows use it:
// derived from the locale (LC_ALL, else LC_CTYPE, else LANG), settable for tests.
#include <string_view>

namespace platform::text {

// ja -> 932, zh_CN (and zh, zh_SG) -> 936, ko -> 949, zh_TW (and zh_HK) -> 950,
// ru -> 1251; anything else, "C" and "POSIX" included, -> 1252.
unsigned CodePageForLocale(std::string_view locale);
// The code page in force: the one set by SetAnsiCodePage, else the locale's.
unsigned AnsiCodePage();
// 0 puts the locale's back.
void SetAnsiCodePage(unsigned codePage);
// The font character set of a code page: 932 -> 128, 936 -> 134, 949 -> 129, 950 -> 136,
// 1250 -> 238, 1251 -> 204, 1253 -> 161, 1254 -> 162, 1255 -> 177, 1256 -> 178,
// 1257 -> 186, any other -> 0.
unsigned char CharsetForCodePage(unsigned codePage);

}  // namespace platform::text
