#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lipsync/util/SFile.h"

namespace lipsync {

// Every byte of the engine's dictionary files is stored XOR this key.
inline constexpr uint8_t kScrambleKey = 0x5A;

// Scrambles or unscrambles a text in place (the operation is its own inverse).
void Scramble(std::string& text);

// The next line, unscrambled, without its line feed; nothing at the end of the file. A
// byte that unscrambles to NUL also ends a line; a carriage return stays.
std::optional<std::string> ReadScrambledLine(SFile& file);
// Writes the text scrambled; returns the number of bytes written.
int32_t WriteScrambledString(SFile& file, std::string_view text);
// The next line that is not a comment line.
std::optional<std::string> ReadScrambledEntryLine(SFile& file);

// A line's first field (maximal run of characters other than space, tab and line feed).
std::string_view FirstField(std::string_view line);

}  // namespace lipsync
