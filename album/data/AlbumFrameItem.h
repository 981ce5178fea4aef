#pragma once
// The record of a frame of the album, read from the section "FrameInfo" of the frame's ini
// file. Every text is cut to its field's size less one.
#include <cstddef>
#include <string>
#include <vector>

namespace album {

struct ALBUMFRAMEITEM {
    std::string thumbnail;    // 260, key Thumbnail
    std::string name;         // 260, Name
    std::string content;      // 40, Content
    std::string region;       // 40, Rgn
    std::string mask;         // 40, Mask
    std::string image;        // 40, Image
    std::string defaultFont;  // 128, DefaultFont
    std::string link;         // 260, Link
    std::string category;     // the category folder, whole
    std::string description;  // 260, Description

    static constexpr size_t kDefaultFontField = 6;
    static constexpr size_t kFontInfoFields = 6;  // face, size, style, background, foreground, transparent

    // The 9 values of the joined frame record (common::AlbumFrameRecordFormat), in order.
    std::vector<std::string> JoinedFields() const;
    // The joined record; its default font may be a font info of six values (then the text
    // has 14 fields). Empty when a value would not split back the same way.
    std::string Joined() const;
};

ALBUMFRAMEITEM ReadFrameItem(const std::string& iniPath, const std::string& category);

}  // namespace album
