#pragma once
// The braced text form of a 128-bit identifier, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}",
// as 16 bytes in the order their digits are written.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::text {

using GuidDigits = std::array<uint8_t, 16>;

// Reads the braced form, hexadecimal digits in either case; false for anything else.
bool ReadGuidText(std::string_view text, GuidDigits& digits);
// The braced form in upper case.
std::string GuidTextOf(const GuidDigits& digits);

}  // namespace platform::text
