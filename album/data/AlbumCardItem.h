#pragma once
// The record of a card of the album, read from the section "CardInfo" of the card's ini
// file. Every text is cut to its field's size less one.
#include <cstddef>
#include <string>
#include <vector>

namespace album {

struct ALBUMCARDITEM {
    std::string thumbnail;        // 260, key Thumbnail
    std::string name;             // 260, Name
    std::string content;          // 40, Content
    std::string image;            // 40, Image
    std::string pageFile;         // 40, HtmlFile
    std::string toDefaultFont;    // 128, ToDefaultFont
    std::string toDefaultText;    // 128, ToDefaultText
    std::string bodyDefaultFont;  // 128, BodyDefaultFont
    std::string bodyDefaultText;  // 512, BodyDefaultText
    std::string fromDefaultFont;  // 128, FromDefaultFont
    std::string fromDefaultText;  // 128, FromDefaultText
    std::string music;            // 40, Music
    std::string effect;           // 40, Effect
    std::string category;         // the category folder, whole
    std::string description;      // 260, Description

    // The 14 values of the joined card record (common::AlbumCardRecordFormat), in order.
    std::vector<std::string> JoinedFields() const;
    static constexpr size_t kToFontField = 5, kBodyFontField = 7, kFromFontField = 9;
    static constexpr size_t kFontInfoFields = 6;  // face, size, bold, italic, underline, colour
    // The joined text, each font info giving its six values (29 fields in all); values that
    // cannot be joined safely (a separator elsewhere, a font of another count) give an
    // empty text.
    std::string Joined() const;
};

// Reads the card record of `iniPath`; `category` is the category folder. A missing file or
// section gives empty fields.
ALBUMCARDITEM ReadCardItem(const std::string& iniPath, const std::string& category);

}  // namespace album
