#pragma once
// Command lines written for the original platform, split the way its C runtime splits them.
#include <string>
#include <vector>

namespace platform::text {

// The arguments of `line` (no program name in front): blanks and tabs separate them
// outside double quotes; 2n backslashes before a quote give n backslashes and the quote
// opens or closes a quoted part, 2n+1 give n backslashes and a literal quote; other
// backslashes are kept; "" inside a quoted part is a literal quote.
std::vector<std::string> SplitWindowsArguments(const std::string& line);

}  // namespace platform::text
