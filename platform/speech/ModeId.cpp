#include <cstdio>

#include "platform/speech/SpeechEngine.h"

namespace platform::speech {

namespace {
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

bool ParseModeId(std::string_view text, ModeId& id) {
    // {00112233-4455-6677-8899-AABBCCDDEEFF}
    if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
    uint8_t plain[16];
    size_t n = 0;
    for (size_t i = 1; i < 37; ++i) {
        if (i == 9 || i == 14 || i == 19 || i == 24) {
            if (text[i] != '-') return false;
            continue;
        }
        const int hi = HexValue(text[i]), lo = i + 1 < 37 ? HexValue(text[i + 1]) : -1;
        if (hi < 0 || lo < 0 || n >= 16) return false;
        plain[n++] = uint8_t(hi << 4 | lo);
        ++i;
    }
    if (n != 16) return false;
    // The first three groups are stored little-endian.
    const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    for (int i = 0; i < 16; ++i) id[size_t(i)] = plain[order[i]];
    return true;
}

std::string ModeIdText(const ModeId& b) {
    char s[40];
    std::snprintf(s, sizeof s, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[3], b[2], b[1],
                  b[0], b[5], b[4], b[7], b[6], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return s;
}

}  // namespace platform::speech
