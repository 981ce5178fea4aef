#pragma once
// One text line of a picture-text dialog (the About box), from its string
// "x,y,w,h,font,size,style,colour,text": the ninth field takes the rest, commas included;
// style letters b, i, u, s (either case); colour "#" and hexadecimal digits (red in the
// low byte) or a decimal number; "%ProductVersion", "%FileVersion" and "%ProductBuild" in
// the text are replaced by the version texts.
#include <cstdint>
#include <optional>
#include <string>

namespace mainapp {

struct PictureTextLine {
    int x = 0, y = 0, width = 0, height = 0;
    std::string font;
    int style = 0;  // bit 0 bold, 1 italic, 2 underline, 3 strike-out
    int size = 0;   // tenths of a point
    uint32_t colour = 0;
    std::string text;
};

struct VersionTexts {
    std::string productVersion, fileVersion, productBuild;
};

inline constexpr int kStyleBold = 1, kStyleItalic = 2, kStyleUnderline = 4, kStyleStrikeOut = 8;
inline constexpr size_t kMaxPictureTextLength = 1023;
inline constexpr int kMaxPictureTextLines = 16;

// Nothing for a string with fewer than nine fields, a malformed number or an over-long
// text (refused, never cut). With `wholeText` the whole string is the text.
std::optional<PictureTextLine> ParsePictureTextLine(const std::string& source, bool wholeText,
                                                    const VersionTexts& versions);

}  // namespace mainapp
