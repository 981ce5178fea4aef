#pragma once
// Filling a page template: the one-character placeholders after a percent sign, and the
// "%script" lines that write the encoded container into the page.
#include <cstdint>
#include <string>
#include <string_view>

namespace exportcontrol::pages {

// The player settings a page carries. Colours are RGB values (0x00BBGGRR).
struct PageSettings {
    std::string modelName;   // file name with extension, no folder
    std::string scriptName;  // the same for the script
    int32_t posX = 0, posY = 0, sizeW = 0, sizeH = 0;
    int32_t controlStyle = 0, borderStyle = 0, menuStyle = 0;
    int32_t autoPlay = 0, autoLoop = 0, textStyle = 0;
    uint32_t backColor = 0, foreColor = 0;
    std::string fontName;
    int32_t fontSize = 0, fontStyle = 0, lifeMode = 0;
};

// Text made safe inside HTML text and attribute values; a percent sign becomes "&#37;"
// so that a value never forms a placeholder.
std::string HtmlEscape(std::string_view text);

// Replaces every placeholder of `page` (%1 the encoded container, %2 to %j the
// settings); a percent sign followed by any other character is kept, and the character
// after it is looked at again.
std::string FillPlaceholders(std::string_view page, const PageSettings& settings, std::string_view encoded);

// The encoded text as page script lines: `o("<line>");` CR LF for each of its lines.
std::string ScriptLines(std::string_view encoded);
// Replaces every "%script" of `page` by ScriptLines(encoded).
std::string ExpandScriptLines(std::string_view page, std::string_view encoded);
// Replaces every "%1" of `page` by `encoded`.
std::string ReplaceEncoded(std::string_view page, std::string_view encoded);

}  // namespace exportcontrol::pages
