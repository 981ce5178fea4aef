#pragma once
// The value syntax of panel text profiles. Values are lower-cased first.
//   numbers: decimal digits; '#' switches the rest to hexadecimal; a to f count 10 to 15 in
//            either base; '-' makes the number negative, '+' positive; the number ends at
//            the first other character.
//   colour:  "normal:", "click:", "roll:", "disable:" each followed by a number (0xRRGGBB).
//   offset:  the same words, each followed by x, one separator character, and y.
//   rect:    "left:", "right:", "top:", "bottom:" each followed by a number.
//   align:   the words right, hcenter, bottom, vcenter, singleline, wordbreak and
//            editcontrol anywhere in the value.
#include <cstdint>
#include <string>

#include "panel/draw/TextBlock.h"

namespace panel {

// The number at `pos` (lower-case text); `end` gets the position after it.
int32_t ParseProfileNumber(const std::string& text, size_t pos, size_t* end = nullptr);
// 0xRRGGBB as written becomes the COLORREF 0x00BBGGRR (lowest and third bytes swapped).
platform::win::COLORREF ProfileColor(int32_t value);

// Each applies the words present in `value` to the style and leaves the rest.
void ApplyColorValue(const std::string& value, CntTextStyle& style);
void ApplyOffsetValue(const std::string& value, CntTextStyle& style);
void ApplyRectValue(const std::string& value, platform::win::RECT& rect);
// The DT_* flags the words of an align value give.
uint32_t ParseAlignValue(const std::string& value);

// The key prefix of a child's values ("<prefix>_text" ...): its name with a leading '#'
// read as 'c', '%' as 'p', '@' as 'a'.
std::string ProfileKeyPrefix(const char* name);

}  // namespace panel
