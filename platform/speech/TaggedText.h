#pragma once
// Tagged text: 8-bit text with control tags between backslashes ("\pit=120\", "\spd=180\",
// "\vol=4294967295\", "\rst\"). The engines read it piece by piece.
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform::speech {

enum class TagKind { kPitch, kSpeed, kVolume, kReset, kOther };

struct TextPiece {
    bool isTag = false;
    uint32_t offset = 0;  // byte offset of the piece in the tagged text
    char c = 0;           // a text character
    TagKind tag = TagKind::kOther;
    uint32_t value = 0;   // the tag's number (saturated at 0xFFFFFFFF); 0 without one
};

// Splits tagged text into characters and tags. A backslash that does not open a well-formed
// tag (a name of letters, an optional "=" and decimal digits, a closing backslash) is a
// character; tags of other names are kOther.
std::vector<TextPiece> SplitTaggedText(std::string_view tagged);

}  // namespace platform::speech
