#pragma once
// Quoted-printable text (RFC 2045 section 6.7) of a page kept as lines: CR LF and a lone
// LF both end a line, and every line of the result ends in CR LF. Encoded as "=XX": the
// control bytes other than TAB (a lone CR and 0x1A included), bytes from 0x80, "=", a
// dot that starts a line (never the first byte of the text), and a blank or TAB that ends
// the text. A line that ends in a blank or TAB gets a soft break after it and then its
// line end; a line is broken softly ("=" CR LF) once it holds 72 characters or more.
#include <string>
#include <string_view>

namespace platform::mail {

std::string QuotedPrintable(std::string_view text);

}  // namespace platform::mail
