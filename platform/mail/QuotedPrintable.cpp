/*
 * Encodes a page as quoted-printable in one pass, writing into a preallocated string that doubles
 * when fewer than 8 places are free and is cut to length at the end. A table built at compile time
 * marks the bytes that always need "=XX". Context rules, such as a dot that starts a line, a blank
 * before a line end, or a blank at the end, are decided byte by byte from the previous byte and
 * from whether input remains.
 */
#include "platform/mail/QuotedPrintable.h"

#include <array>
#include <cstdint>

namespace platform::mail {
namespace {

constexpr size_t kSoftBreakAt = 72;

// 1: the byte is written as "=XX".
constexpr std::array<uint8_t, 256> MakeEncodedTable() {
    std::array<uint8_t, 256> t{};
    // LF is left out because the loop turns it into a line end before the table is consulted; TAB
    // stays plain.
    for (int b = 0; b < 256; ++b) t[b] = (b < 0x20 && b != '\t' && b != '\n') || b >= 0x80 || b == '=';
    return t;
}
constexpr std::array<uint8_t, 256> kEncoded = MakeEncodedTable();
constexpr char kHex[] = "0123456789ABCDEF";

}  // namespace

std::string QuotedPrintable(std::string_view text) {
    // Room for a page with a few encoded bytes; grown (rarely) while writing. No step
    // writes more than 6 characters.
    size_t room = text.size() + text.size() / 16 + 64;
    std::string out(room, '\0');
    char* o = out.data();
    size_t at = 0, lineStart = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    // Any start value other than LF, blank or TAB works, so a dot as the very first byte stays
    // plain.
    unsigned char previous = 'X';
    while (p < end) {
        if (at + 8 > room) {
            room *= 2;
            out.resize(room);
            o = out.data();
        }
        unsigned char b = *p++;
        if (b == '\r' && p < end && *p == '\n') b = *p++;  // CR LF is one line end
        if (b == '\n') {
            // The "=" soft break keeps the trailing blank or TAB from being the last character of
            // the line.
            if (previous == ' ' || previous == '\t') o[at++] = '=', o[at++] = '\r', o[at++] = '\n';
            o[at++] = '\r', o[at++] = '\n';
            lineStart = at;
            previous = b;
            continue;
        }
        const bool atEnd = p == end;
        if (kEncoded[b] || (b == '.' && previous == '\n') || (atEnd && (b == ' ' || b == '\t'))) {
            o[at++] = '=', o[at++] = kHex[b >> 4], o[at++] = kHex[b & 15];
        } else {
            o[at++] = char(b);
        }
        previous = b;
        // With 71 characters and then "=" written as "=3D", the line holds 74, so a soft break
        // follows; after the last byte no break is written.
        if (at - lineStart >= kSoftBreakAt && !atEnd) {
            o[at++] = '=', o[at++] = '\r', o[at++] = '\n';
            lineStart = at;
        }
    }
    out.resize(at);
    return out;
}

}  // namespace platform::mail
