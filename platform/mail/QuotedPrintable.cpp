#include "platform/mail/QuotedPrintable.h"

#include <array>
#include <cstdint>

namespace platform::mail {
namespace {

constexpr size_t kSoftBreakAt = 72;

// 1: the byte is written as "=XX".
constexpr std::array<uint8_t, 256> MakeEncodedTable() {
    std::array<uint8_t, 256> t{};
    for (int b = 0; b < 256; ++b) t[b] = (b < 0x20 && b != '\t' && b != '\n') || b >= 0x80 || b == '=';
    return t;
}
constexpr std::array<uint8_t, 256> kEncoded = MakeEncodedTable();
constexpr char kHex[] = "0123456789ABCDEF";

}  // namespace

std::string QuotedPrintable(std::string_view text) {
    // At most three characters per byte plus a soft break every 24 encoded bytes.
    std::string out;
    out.resize(text.size() * 3 + text.size() / 24 * 3 + 16);
    char* const begin = out.data();
    char* o = begin;
    char* lineStart = o;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    unsigned char previous = 'X';
    while (p < end) {
        unsigned char b = *p++;
        if (b == '\r' && p < end && *p == '\n') b = *p++;  // CR LF is one line end
        if (b == '\n') {
            if (previous == ' ' || previous == '\t') *o++ = '=', *o++ = '\r', *o++ = '\n';
            *o++ = '\r', *o++ = '\n';
            lineStart = o;
            previous = b;
            continue;
        }
        const bool atEnd = p == end;
        if (kEncoded[b] || (b == '.' && previous == '\n') || (atEnd && (b == ' ' || b == '\t'))) {
            *o++ = '=', *o++ = kHex[b >> 4], *o++ = kHex[b & 15];
        } else {
            *o++ = char(b);
        }
        previous = b;
        if (size_t(o - lineStart) >= kSoftBreakAt && !atEnd) {
            *o++ = '=', *o++ = '\r', *o++ = '\n';
            lineStart = o;
        }
    }
    out.resize(size_t(o - begin));
    return out;
}

}  // namespace platform::mail
