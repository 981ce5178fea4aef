#pragma once
// The font of one of the card's three texts, kept in the settings as
// face "||" size "||" bold "||" italic "||" underline "||" colour ("0xrrggbb").
#include <cstdint>
#include <string>

namespace card::settings {

struct FontInfo {
    std::string face = "Arial";
    int size = 12;
    int bold = 0, italic = 0, underline = 0;
    uint32_t color = 0;  // 0x00BBGGRR

    // Read from the front: each of the first five fields is taken only when "||" follows
    // it after at least one character, else it keeps its default; the rest is the colour.
    static FontInfo Parse(const std::string& text);
    std::string Format() const;
};

// The font every text starts with.
constexpr const char* kDefaultFontInfo = "Arial||12||0||0||0||0x000000";

}  // namespace card::settings
