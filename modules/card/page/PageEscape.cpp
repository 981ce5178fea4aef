/*
 * Escapes values for the two places a card page puts them and tracks script elements while
 * scanning. JsStringEscape writes risky bytes as \xHH, ScriptContext moves forward once through a
 * text and remembers whether it is inside <script>, and FileUrl percent-encodes a path. Both
 * escapes share one upper-case hex table.
 */
#include "modules/card/page/PageEscape.h"

#include <cctype>

namespace card::page {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Compares lower-cased text with `word`, which must itself be lower case; false when the word
// would run past the end.
bool StartsNoCase(std::string_view text, size_t at, std::string_view word) {
    if (at + word.size() > text.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != word[i]) return false;
    return true;
}

}  // namespace

std::string JsStringEscape(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(value[i]);
        // U+2028 and U+2029 end a line in older script engines.
        if (c == 0xE2 && i + 2 < value.size() && static_cast<unsigned char>(value[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(value[i + 2]) == 0xA8 || static_cast<unsigned char>(value[i + 2]) == 0xA9)) {
            out += static_cast<unsigned char>(value[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
            // Skips the two following bytes of the sequence, already written above.
            i += 2;
            continue;
        }
        if (c == '\\') {
            out += "\\\\";
        } else if (c < 0x20 || c == 0x7F || c == '"' || c == '\'' || c == '<' || c == '>' || c == '&' || c == '%' ||
                   c == '`') {
            // Example: a double quote (0x22) becomes \x22 and a newline \x0A; the percent sign is
            // encoded too, so no placeholder survives.
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

bool ScriptContext::Advance(std::string_view text, size_t to) {
    // Scanning resumes where the last call stopped, so calls must come with rising `to` over the
    // same text.
    for (; at_ < to && at_ < text.size(); ++at_) {
        if (text[at_] != '<') continue;
        if (!inScript_ && StartsNoCase(text, at_, "<script")) {
            const size_t close = text.find('>', at_);
            // An opening tag not closed before `to` counts as inside a script, and the scan
            // resumes at `to`.
            if (close == std::string_view::npos || close >= to) {
                at_ = to;
                inScript_ = true;
                break;
            }
            inScript_ = true;
            // Jumping to the '>' skips the tag's attributes; the loop's increment then steps past
            // it.
            at_ = close;
        } else if (inScript_ && StartsNoCase(text, at_, "</script")) {
            inScript_ = false;
        }
    }
    return inScript_;
}

std::string FileUrl(const std::string& path) {
    std::string out = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace card::page
