#pragma once
// The small text helpers of the card settings: pieces between "||", numbers as the card
// files write them, colours, and texts kept on one ini line.
#include <cstdint>
#include <string>
#include <vector>

namespace card::settings {

// Every piece between the delimiters, the last one included (possibly empty). False
// and no pieces when the delimiter does not occur or is empty.
bool SplitString(const std::string& text, const std::string& delimiter, std::vector<std::string>& pieces);

// Reads a number: "#" switches to base 16, "a" to "f" are the digits 10 to 15 (in base 10
// too), "0" to "9" their digits, "-" and "+" set the sign; any other character stops.
// `end` (when given) is the index of the character that stopped the reading.
int32_t ParseNumber(const std::string& text, size_t* end = nullptr);

// An RGB value 0x00BBGGRR from "#rrggbb" (lower-case digits).
uint32_t ParseHtmlColor(const std::string& text);

// A text on one ini line: its line ends written as "%r%n"; back as CR LF, at most
// kMaxEditText characters.
constexpr size_t kMaxEditText = 511;
std::string EncodeLineEnds(const std::string& text);
std::string DecodeLineEnds(const std::string& value);

// A value written between double quotes (the profile reader takes one pair off).
std::string Quoted(const std::string& value);

}  // namespace card::settings
