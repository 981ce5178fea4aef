#pragma once
// The item text the card album hands over for a chosen card: 29 fields joined by "||"
// in the album's order (thumbnail, name, layout, image type, template, then each font
// info's six fields and its text, music, effect, folder). Split with the album's joined-record
// codec; the names it gives are checked so that no card can point the page outside its
// folders.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace modules {

// A font info's six fields as text; empty fields take the defaults (Arial, 12, 0, 0, 0, 0).
struct CardFontFields {
    std::string face = "Arial";
    std::string size = "12";
    std::string bold = "0";
    std::string italic = "0";
    std::string underline = "0";
    std::string colour = "0";
};

struct CardItemText {
    static constexpr size_t kFieldCount = 29;
    enum Part { kReceiver = 0, kMessage = 1, kSender = 2 };

    std::string item;       // field 0 (the thumbnail): its file name is the cards' album preselection
    std::string layout;     // field 2: the card layout file (".cnt"), a plain name inside the card folder
    std::string imageType;  // ".jpg" when empty
    std::string pageTemplate;  // a plain name inside the card folder
    std::array<CardFontFields, 3> fonts;
    std::array<std::string, 3> texts;  // "%r%n" made CR LF
    std::string music;   // a plain name inside "Music", or empty (None)
    std::string effect;  // a plain name inside "Effect", or empty (None)
    std::string folder;  // the card folder, as given (trailing separator of either kind)
};

// None, with a one-line reason, for a text that is not exactly 29 fields, a layout or
// template that is not a plain name, an image type not like ".jpg", or an empty folder.
// A music or effect that is not a plain name becomes empty.
std::optional<CardItemText> ParseCardItemText(std::string_view text, std::string* error = nullptr);

// "%r%n" as CR LF.
std::string ExpandLineBreaks(std::string_view text);

}  // namespace modules
