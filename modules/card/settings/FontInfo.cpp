/*
 * Converts a text's font between FontInfo and its settings form, with fields separated by "||" and
 * the colour last.
 */
#include "modules/card/settings/FontInfo.h"

#include "modules/card/settings/SettingsText.h"

#include <cctype>
#include <cstdio>

namespace card::settings {

FontInfo FontInfo::Parse(const std::string& text) {
    FontInfo f;
    std::string rest = text;
    std::string fields[5];
    bool taken[5] = {};
    for (int i = 0; i < 5; ++i) {
        // An empty field ("||" at the front) is not consumed, so every later field keeps its
        // default and the colour, which then starts with "|", reads as 0.
        const size_t at = rest.find("||");
        if (at == std::string::npos || at == 0) continue;
        fields[i] = rest.substr(0, at);
        taken[i] = true;
        rest.erase(0, at + 2);
    }
    if (taken[0]) f.face = fields[0];
    if (taken[1]) f.size = ParseNumber(fields[1]);
    if (taken[2]) f.bold = ParseNumber(fields[2]);
    if (taken[3]) f.italic = ParseNumber(fields[3]);
    if (taken[4]) f.underline = ParseNumber(fields[4]);
    // "0x" becomes "#" so that ParseNumber reads hexadecimal. Lower-casing is needed because
    // ParseNumber accepts only "a" to "f": "0xFF0000" becomes "#ff0000" and is stored as
    // 0x000000FF.
    if (rest.compare(0, 2, "0x") == 0 || rest.compare(0, 2, "0X") == 0) rest = "#" + rest.substr(2);
    for (char& c : rest) c = char(std::tolower(static_cast<unsigned char>(c)));
    f.color = rest.empty() ? 0 : ParseHtmlColor(rest);
    return f;
}

std::string FontInfo::Format() const {
    char colour[16];
    // The bytes are printed red first from the 0x00BBGGRR value, so 0x000000FF prints as
    // "0xff0000", the form Parse reads back.
    std::snprintf(colour, sizeof colour, "0x%.2x%.2x%.2x", unsigned(color & 0xFF), unsigned(color >> 8 & 0xFF),
                  unsigned(color >> 16 & 0xFF));
    return face + "||" + std::to_string(size) + "||" + std::to_string(bold) + "||" + std::to_string(italic) + "||" +
           std::to_string(underline) + "||" + colour;
}

}  // namespace card::settings
