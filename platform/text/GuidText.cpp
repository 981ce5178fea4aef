/*
 * Converts between the braced 38-character text and 16 bytes. Each byte is two hex digits taken in
 * written order, with no byte swapping of the first groups.
 */
#include "platform/text/GuidText.h"

#include <cstdio>

namespace platform::text {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Offsets count the opening brace as 0. The groups are 8, 4, 4, 4 and 12 digits long, so the
// dashes fall at 9, 14, 19 and 24.
bool IsDashAt(size_t i) { return i == 9 || i == 14 || i == 19 || i == 24; }

}  // namespace

bool ReadGuidText(std::string_view text, GuidDigits& digits) {
    // 38 characters is 2 braces, 32 digits and 4 dashes.
    if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
    // The result is built in a local, so `digits` is left untouched when the text is refused.
    GuidDigits out{};
    size_t n = 0;
    for (size_t i = 1; i < 37; ++i) {
        if (IsDashAt(i)) {
            if (text[i] != '-') return false;
            continue;
        }
        // Pairs never straddle a dash: every group has an even number of digits.
        const int hi = HexValue(text[i]), lo = HexValue(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out[n++] = uint8_t(hi << 4 | lo);
        ++i;
    }
    digits = out;
    return true;
}

std::string GuidTextOf(const GuidDigits& b) {
    // 38 characters plus the terminating null.
    char s[39];
    std::snprintf(s, sizeof s, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[0], b[1], b[2],
                  b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return s;
}

}  // namespace platform::text
