#include "platform/dispatch/Guid.h"

#include <cstdio>

namespace platform::dispatch {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// `digits` hexadecimal digits at text[pos].
bool ReadHex(std::string_view text, size_t pos, int digits, uint64_t& out) {
    out = 0;
    for (int i = 0; i < digits; ++i) {
        int v = HexValue(text[pos + i]);
        if (v < 0) return false;
        out = out << 4 | uint64_t(v);
    }
    return true;
}

}  // namespace

std::optional<GUID> ParseGuid(std::string_view text) {
    // {01234567-0123-0123-0123-0123456789AB}: 38 characters.
    if (text.size() != 38 || text.front() != '{' || text.back() != '}') return std::nullopt;
    if (text[9] != '-' || text[14] != '-' || text[19] != '-' || text[24] != '-') return std::nullopt;
    GUID g;
    uint64_t v = 0;
    if (!ReadHex(text, 1, 8, v)) return std::nullopt;
    g.data1 = uint32_t(v);
    if (!ReadHex(text, 10, 4, v)) return std::nullopt;
    g.data2 = uint16_t(v);
    if (!ReadHex(text, 15, 4, v)) return std::nullopt;
    g.data3 = uint16_t(v);
    for (int i = 0; i < 8; ++i) {
        size_t pos = i < 2 ? 20 + 2 * i : 25 + 2 * (i - 2);
        if (!ReadHex(text, pos, 2, v)) return std::nullopt;
        g.data4[i] = uint8_t(v);
    }
    return g;
}

std::string FormatGuid(const GUID& g) {
    char b[39];
    std::snprintf(b, sizeof b, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.data1, g.data2, g.data3,
                  g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
    return b;
}

GUID GuidFrom(std::string_view text) { return ParseGuid(text).value_or(GUID{}); }

}  // namespace platform::dispatch
