/*
 * Text helpers shared by the card settings: splitting on a delimiter, reading numbers and colours
 * in the card files' forms, keeping multi-line texts on one ini line, and quoting values.
 */
#include "modules/card/settings/SettingsText.h"

namespace card::settings {

bool SplitString(const std::string& text, const std::string& delimiter, std::vector<std::string>& pieces) {
    pieces.clear();
    if (delimiter.empty() || text.find(delimiter) == std::string::npos) return false;
    size_t at = 0;
    for (size_t hit; (hit = text.find(delimiter, at)) != std::string::npos; at = hit + delimiter.size())
        pieces.push_back(text.substr(at, hit - at));
    // The text after the last delimiter is always added, so "a||" gives "a" and "".
    pieces.push_back(text.substr(at));
    return true;
}

int32_t ParseNumber(const std::string& text, size_t* end) {
    int64_t value = 0;
    int base = 10, sign = 1;
    size_t i = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit = -1;
        // "#" may stand anywhere and only changes the base for the digits after it. "a" to "f"
        // count in base 10 too, so "1a" reads as 1*10+10 = 20.
        if (c == '#') {
            base = 16;
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c == '-') {
            sign = -1;
        } else if (c == '+') {
            sign = 1;
        } else {
            break;
        }
        // Kept in 32 bits as the platform's int would wrap.
        if (digit >= 0) value = int64_t(uint32_t(value * base + digit));
    }
    if (end) *end = i;
    // The sign is applied in unsigned arithmetic: "-5" gives -5 with no signed overflow.
    return int32_t(uint32_t(value) * uint32_t(sign));
}

uint32_t ParseHtmlColor(const std::string& text) {
    const uint32_t v = uint32_t(ParseNumber(text));
    // Swaps the lowest and third bytes: "#112233" reads as 0x112233 and becomes 0x332211.
    return (v & 0xFF00FF00u) | (v >> 16 & 0xFF) | (v & 0xFF) << 16;
}

std::string EncodeLineEnds(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // CR LF, a lone CR and a lone LF each become one "%r%n": "a\r\nb\nc" encodes as
        // "a%r%nb%r%nc".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;  // CR LF is one end
        if (text[i] == '\n' || text[i] == '\r')
            out += "%r%n";
        else
            out += text[i];
    }
    return out;
}

std::string DecodeLineEnds(const std::string& value) {
    std::string out;
    // Reading stops once 511 characters are produced; a CR LF added at 510 reaches 512, and the
    // resize below cuts it back.
    for (size_t i = 0; i < value.size() && out.size() < kMaxEditText; ++i) {
        if (value.compare(i, 4, "%r%n") == 0) {
            out += "\r\n";
            i += 3;
        } else {
            out += value[i];
        }
    }
    if (out.size() > kMaxEditText) out.resize(kMaxEditText);
    return out;
}

std::string Quoted(const std::string& value) { return "\"" + value + "\""; }

}  // namespace card::settings
