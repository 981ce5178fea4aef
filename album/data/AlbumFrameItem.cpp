#include "album/data/AlbumFrameItem.h"

#include "album/data/IniSectionReader.h"
#include "common/JoinedRecord.h"

namespace album {

std::vector<std::string> ALBUMFRAMEITEM::JoinedFields() const {
    return {thumbnail, name, content, region, mask, image, defaultFont, link, category};
}

std::string ALBUMFRAMEITEM::Joined() const {
    // The default font is a font info, six values joined by "||" themselves: the messenger
    // reads the joined text as 14 fields. Any other value must not hold the separator.
    // A font the ini gives only in part (or not at all) is completed from the default font,
    // as the messenger completes it: the frame can still be chosen.
    std::vector<std::string> fields = JoinedFields();
    std::vector<std::string> font = common::SplitFields(fields[kDefaultFontField]);
    if (font.size() > kFontInfoFields) return {};
    const std::vector<std::string> defaults = common::SplitFields(common::kDefaultFrameFont);
    if (fields[kDefaultFontField].empty()) font.clear();
    for (size_t i = font.size(); i < kFontInfoFields; ++i) font.push_back(defaults[i]);
    fields[kDefaultFontField] = common::JoinFields(font);
    std::vector<std::string> checked = fields;
    checked[kDefaultFontField] = "font";
    if (!common::AlbumFrameRecordFormat().Join(checked)) return {};
    return common::JoinFields(fields);
}

ALBUMFRAMEITEM ReadFrameItem(const std::string& iniPath, const std::string& category) {
    const CIniSectionReader r("FrameInfo", iniPath);
    ALBUMFRAMEITEM f;
    f.thumbnail = r.Read("Thumbnail", 260);
    f.name = r.Read("Name", 260);
    f.content = r.Read("Content", 40);
    f.region = r.Read("Rgn", 40);
    f.mask = r.Read("Mask", 40);
    f.image = r.Read("Image", 40);
    f.defaultFont = r.Read("DefaultFont", 128);
    f.link = r.Read("Link", 260);
    f.category = category;  // a folder path whole: a cut one would name another folder
    f.description = r.Read("Description", 260);
    return f;
}

}  // namespace album
