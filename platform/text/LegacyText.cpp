/*
 * Turns legacy 8-bit text into UTF-8 and reads UTF-8 into code points. LegacyToUtf8 keeps bytes
 * that IsValidUtf8 accepts as strict UTF-8 and otherwise passes all of them to Cp1252ToUtf8. That
 * function maps each byte to one code point and encodes it with AppendUtf8. DecodeUtf8 is a
 * separate, lenient reader.
 */
#include "platform/text/LegacyText.h"

#include <cstdint>

namespace platform::text {
namespace {

// 0x80..0x9F of Windows-1252.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        // U+00FC, for example, gives 0xC0 | 0x03 = 0xC3, then 0x80 | 0x3C = 0xBC.
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const uint8_t b = uint8_t(s[i]);
        // n counts the continuation bytes the lead byte announces; 4 marks a byte that cannot
        // start a sequence.
        size_t n = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : 4;
        if (n == 4 || s.size() - i <= n) {
            ++i;  // a stray or cut-off byte
            continue;
        }
        char32_t c = n == 0 ? b : n == 1 ? (b & 0x1F) : n == 2 ? (b & 0x0F) : (b & 0x07);
        bool ok = true;
        for (size_t k = 1; k <= n; ++k) {
            const uint8_t t = uint8_t(s[i + k]);
            ok = ok && (t & 0xC0) == 0x80;
            c = (c << 6) | (t & 0x3F);
        }
        if (!ok) {
            // Only the lead byte is dropped, so the bytes after it are read again as possible
            // starts.
            ++i;
            continue;
        }
        out += c;
        i += n + 1;
    }
    return out;
}

bool IsValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const uint8_t b = uint8_t(s[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        size_t n;
        uint32_t c, min;
        if ((b & 0xE0) == 0xC0) n = 1, c = b & 0x1F, min = 0x80;
        else if ((b & 0xF0) == 0xE0) n = 2, c = b & 0x0F, min = 0x800;
        else if ((b & 0xF8) == 0xF0) n = 3, c = b & 0x07, min = 0x10000;
        else return false;
        if (s.size() - i <= n) return false;
        for (size_t k = 1; k <= n; ++k) {
            const uint8_t t = uint8_t(s[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            c = (c << 6) | (t & 0x3F);
        }
        // min rejects overlong forms: 0xC0 0xAF builds 0x2F, which is below 0x80.
        if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

std::string Cp1252ToUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size() * 2);
    for (char ch : s) {
        const uint8_t b = uint8_t(ch);
        // Only 0x80..0x9F go through the table; every other byte becomes the code point of the
        // same value.
        AppendUtf8(out, b >= 0x80 && b < 0xA0 ? char32_t(kHighControls[b - 0x80]) : char32_t(b));
    }
    return out;
}

// One bad byte sends the whole string through Windows-1252, its valid sequences included.
std::string LegacyToUtf8(std::string_view s) { return IsValidUtf8(s) ? std::string(s) : Cp1252ToUtf8(s); }

}  // namespace platform::text
