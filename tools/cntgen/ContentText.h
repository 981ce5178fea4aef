#pragma once
// The text form of a .cnt file that cntdump prints and cntgen compiles. One item per line,
// '#' starts a comment:
//   designer=<36 hex digits>        header bytes 4..21 (when not all zero)
//   header-tail=<16 hex digits>     header bytes 22..29 (when not all zero)
//   block-tail=<16 hex digits>      block bytes 8..15 (when not all zero)
//   block-size=N                    when it is not 24 + 32 x children
//   background "NAME" [pad=blank]   image names; the field is filled with NUL (or blanks)
//   face "NAME" [pad=blank]
//   child "NAME" [pad=nul] resp=X,Y,W,H image=X,Y,W,H face=X,Y frames=N
//                                   names are filled with blanks (or NUL)
//   trailing=<hex>                  bytes after the last record
// Strings take \\, \" and \xHH escapes. Printing then compiling gives the same bytes.
#include <string>

#include "panel/content/ContentFileImage.h"

namespace cnttext {

std::string PrintContent(const panel::ContentFileImage& file);
// False with "line N: what" in `error` when the text is not a content description.
bool ParseContent(const std::string& text, panel::ContentFileImage& out, std::string* error);

}  // namespace cnttext
