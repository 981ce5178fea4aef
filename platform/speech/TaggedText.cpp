/*
 * Splits tagged text from left to right into pieces. At a backslash ReadTag tries to read a whole
 * tag; when it cannot, the backslash becomes an ordinary character piece. So every byte ends up in
 * exactly one piece, whose offset points back into the input.
 */
#include "platform/speech/TaggedText.h"

#include <cctype>
#include <string>

namespace platform::speech {

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

TagKind KindOf(std::string_view name) {
    std::string lower;
    // Tag names match without regard to case, so "\PIT=90\" is a pitch tag.
    for (char c : name) lower += char(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "pit") return TagKind::kPitch;
    if (lower == "spd") return TagKind::kSpeed;
    if (lower == "vol") return TagKind::kVolume;
    if (lower == "rst") return TagKind::kReset;
    return TagKind::kOther;
}

// A tag at `at` (the opening backslash): its piece and the position after it, or false.
bool ReadTag(std::string_view s, size_t at, TextPiece& piece, size_t& next) {
    size_t i = at + 1;
    const size_t nameStart = i;
    while (i < s.size() && IsLetter(s[i])) ++i;
    if (i == nameStart) return false;
    const std::string_view name = s.substr(nameStart, i - nameStart);
    uint64_t value = 0;
    if (i < s.size() && s[i] == '=') {
        ++i;
        const size_t digits = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            value = value * 10 + uint64_t(s[i] - '0');
            // Saturating after each digit keeps the value within 32 bits and stops the 64-bit sum
            // from overflowing on long runs of digits.
            if (value > 0xFFFFFFFFull) value = 0xFFFFFFFFull;
            ++i;
        }
        // An '=' with no digits, as in "\pit=\", is no tag.
        if (i == digits) return false;
    }
    if (i >= s.size() || s[i] != '\\') return false;
    piece.isTag = true;
    piece.offset = uint32_t(at);
    piece.tag = KindOf(name);
    piece.value = uint32_t(value);
    next = i + 1;
    return true;
}

}  // namespace

std::vector<TextPiece> SplitTaggedText(std::string_view tagged) {
    std::vector<TextPiece> pieces;
    // Each piece takes at least one byte, so the input size bounds the count.
    pieces.reserve(tagged.size());
    size_t i = 0;
    while (i < tagged.size()) {
        TextPiece piece;
        size_t next = 0;
        if (tagged[i] == '\\' && ReadTag(tagged, i, piece, next)) {
            pieces.push_back(piece);
            i = next;
            continue;
        }
        piece.offset = uint32_t(i);
        piece.c = tagged[i++];
        pieces.push_back(piece);
    }
    return pieces;
}

}  // namespace platform::speech
