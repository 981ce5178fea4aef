#pragma once
// The item text the frame album hands over for a chosen frame: the album's frame record
// joined by "||", its default font being six fields itself, so 14 fields in all.
#include <optional>
#include <string>
#include <string_view>

namespace modules {

struct FrameItemText {
    static constexpr size_t kFieldCount = 14;

    std::string thumbnail;  // its file name is what the frame album preselects
    std::string name;
    std::string layout;  // plain names inside the frame folder
    std::string region;
    std::string mask;
    std::string imageType = ".jpg";
    std::string fontFace = "Arial";
    int fontSize = 12;
    int fontStyle = 0;
    long background = 0;
    long foreground = 65536;
    int transparent = 1;
    std::string link;
    std::string folder;  // ending in a separator of either kind
};

// Why a frame item text was refused.
enum class FrameItemProblem {
    None,
    NoSeparator,   // not a joined text at all
    FieldCount,    // not exactly 14 fields
    NoFolder,      // field 13 empty
    NoLayout,      // field 2 empty or not a plain name
    NoRegion,      // field 3
    NoMask,        // field 4
    BadImageType,  // field 5 not like ".jpg"
};

// The frame, or none with the problem (and a one-line reason in error). Empty fields 5 to
// 11 take their defaults; a number field is read as a decimal number (an optional sign,
// then digits; anything after them is ignored).
std::optional<FrameItemText> ParseFrameItemText(std::string_view text, FrameItemProblem* problem = nullptr,
                                                std::string* error = nullptr);

}  // namespace modules
