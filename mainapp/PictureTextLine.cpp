/*
 * Turns one configuration string into a PictureTextLine. Either the whole string is the text, or
 * eight comma-separated fields give the position, size, font, style and colour, and the rest of
 * the string is the text. The version macros are then substituted in both cases, and the line is
 * refused when substitution makes the text too long.
 */
#include "mainapp/PictureTextLine.h"

#include <charconv>
#include <vector>

namespace mainapp {

namespace {

// Only a number that fills the whole string is accepted. std::from_chars takes no leading spaces,
// '+' or "0x", so " 10" and "0x1F" both fail.
bool Number(const std::string& text, int base, long long* out) {
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out, base);
    return ec == std::errc() && end == text.data() + text.size();
}

void ReplaceAll(std::string& text, const std::string& macro, const std::string& value) {
    // The search resumes after the inserted value, so a value that itself contains the macro is
    // not expanded again.
    for (size_t at = text.find(macro); at != std::string::npos; at = text.find(macro, at + value.size()))
        text.replace(at, macro.size(), value);
}

}  // namespace

std::optional<PictureTextLine> ParsePictureTextLine(const std::string& source, bool wholeText,
                                                    const VersionTexts& versions) {
    PictureTextLine line;
    if (wholeText) {
        line.text = source;
    } else {
        std::vector<std::string> fields;
        size_t at = 0;
        // Exactly eight commas are consumed, and the text after the eighth keeps any later commas.
        // For example, "10,20,300,40,Arial,120,bi,#FF0000,Hi, %FileVersion" gives x 10, y 20,
        // width 300, height 40, font Arial, size 120, style 3, colour 16711680 and the text "Hi,
        // %FileVersion".
        while (fields.size() < 8) {
            const size_t comma = source.find(',', at);
            if (comma == std::string::npos) return std::nullopt;
            fields.push_back(source.substr(at, comma - at));
            at = comma + 1;
        }
        line.text = source.substr(at);
        long long v[5];
        // These are the indices of the numeric fields; field 4 is the font and field 6 the style.
        const int numeric[5] = {0, 1, 2, 3, 5};
        for (int i = 0; i < 5; ++i)
            if (!Number(fields[size_t(numeric[i])], 10, &v[i]) || v[i] < -100000 || v[i] > 100000) return std::nullopt;
        line.x = int(v[0]), line.y = int(v[1]), line.width = int(v[2]), line.height = int(v[3]), line.size = int(v[4]);
        line.font = fields[4];
        // Letters other than b, i, u and s are ignored, and a repeated letter sets the same bit
        // again.
        for (char c : fields[6]) {
            switch (c) {
            case 'b': case 'B': line.style |= kStyleBold; break;
            case 'i': case 'I': line.style |= kStyleItalic; break;
            case 'u': case 'U': line.style |= kStyleUnderline; break;
            case 's': case 'S': line.style |= kStyleStrikeOut; break;
            default: break;
            }
        }
        const std::string& colour = fields[7];
        long long c = 0;
        if (!colour.empty() && colour[0] == '#') {
            if (!Number(colour.substr(1), 16, &c)) return std::nullopt;
        } else if (!Number(colour, 10, &c)) {
            return std::nullopt;
        }
        if (c < 0 || c > 0xFFFFFFFFll) return std::nullopt;
        line.colour = uint32_t(c);
    }
    ReplaceAll(line.text, "%ProductVersion", versions.productVersion);
    ReplaceAll(line.text, "%FileVersion", versions.fileVersion);
    ReplaceAll(line.text, "%ProductBuild", versions.productBuild);
    // The length is checked after substitution, so a short template can still be refused when the
    // version texts lengthen it.
    if (line.text.size() > kMaxPictureTextLength) return std::nullopt;
    return line;
}

}  // namespace mainapp
