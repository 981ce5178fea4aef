#pragma once
// Text is UTF-8 inside the program. Names and texts of the 8-bit world (stored paths, ini
// values, file names written by older programs) are taken as UTF-8 when they are valid
// UTF-8, else as Windows-1252.
#include <string>
#include <string_view>

namespace platform::text {

// Well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool IsValidUtf8(std::string_view bytes);
// Windows-1252 to UTF-8; the five unassigned bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) become
// the C1 controls of the same number, as Windows maps them.
std::string Cp1252ToUtf8(std::string_view bytes);
// The bytes as they are when they are valid UTF-8, else read as Windows-1252.
std::string LegacyToUtf8(std::string_view bytes);
// One character's UTF-8 bytes appended to `out`.
void AppendUtf8(std::string& out, char32_t codepoint);
// The characters of UTF-8 text; malformed and cut-off bytes are skipped.
std::u32string DecodeUtf8(std::string_view bytes);

}  // namespace platform::text
