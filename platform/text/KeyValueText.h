#pragma once
// Small settings texts of "key=value" lines: the first line is a fixed header, then empty
// lines, comments ("#...") and pairs. At most 64 KiB; "\r\n" ends a line as "\n" does.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace platform::text {

struct KeyValueTextRules {
    std::string_view header;           // the exact first line
    std::string_view kind;             // what the text is, for "not a <kind>" errors
    bool refuseControlChars = false;   // a byte below 0x20 other than tab is an error
};

// Reads the text, handing each pair to `pair`, which answers an empty string to go on or
// the reason the pair is refused. False with "line N: why" in `error` on the first fault;
// `lines` is the number of lines read.
bool ReadKeyValueText(std::span<const uint8_t> bytes, const KeyValueTextRules& rules,
                      const std::function<std::string(const std::string& key, const std::string& value)>& pair,
                      size_t& lines, std::string* error);

// A decimal integer of at most 12 characters in [low, high], nothing else around it.
bool ParseBoundedInteger(const std::string& text, int64_t low, int64_t high, int64_t& out);

}  // namespace platform::text
