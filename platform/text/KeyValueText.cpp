/*
 * Reads the text line by line. The first line must equal the header; every later line that is not
 * empty or a comment is split at its first '=' and handed to the callback. The first refusal stops
 * the read.
 */
#include "platform/text/KeyValueText.h"

#include <cerrno>
#include <cstdlib>

namespace platform::text {

bool ReadKeyValueText(std::span<const uint8_t> bytes, const KeyValueTextRules& rules,
                      const std::function<std::string(const std::string& key, const std::string& value)>& pair,
                      size_t& lines, std::string* error) {
    auto fail = [&](size_t line, const std::string& why) {
        if (error) *error = "line " + std::to_string(line) + ": " + why;
        return false;
    };
    lines = 0;
    if (bytes.size() > 64 * 1024) return fail(0, "larger than 64 KiB");
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = pos;
        while (end < bytes.size() && bytes[end] != '\n') ++end;
        std::string line(bytes.begin() + static_cast<ptrdiff_t>(pos), bytes.begin() + static_cast<ptrdiff_t>(end));
        // Skips the newline. A final newline adds no empty line, because the loop ends when pos
        // reaches the size. Example: "h\n" is one line, and "h" without a newline is also one
        // line.
        pos = end + 1;
        ++lines;
        // The carriage return is stripped before the control-character check, so "\r\n" endings
        // are not refused as control characters.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (rules.refuseControlChars)
            for (char c : line)
                if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return fail(lines, "control character");
        if (lines == 1) {
            if (line != rules.header)
                return fail(1, "not a " + std::string(rules.kind) + " (no \"" + std::string(rules.header) + "\" line)");
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) return fail(lines, "no '='");
        // Splits at the first '=' only, so the value may itself contain '=' and the key may be
        // empty.
        const std::string why = pair(line.substr(0, eq), line.substr(eq + 1));
        if (!why.empty()) return fail(lines, why);
    }
    // Reached only for zero bytes, because any byte makes at least one line.
    if (lines == 0) return fail(0, "empty file");
    return true;
}

bool ParseBoundedInteger(const std::string& text, int64_t low, int64_t high, int64_t& out) {
    // At most 12 characters keeps every accepted value far inside the range of long long.
    if (text.empty() || text.size() > 12) return false;
    char* end = nullptr;
    // errno is cleared so that an ERANGE seen afterwards can only come from this call.
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // A non-null *end means characters follow the number, and the text is refused.
    if (errno || *end || v < low || v > high) return false;
    out = v;
    return true;
}

}  // namespace platform::text
