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
    const std::vector<std::string> fields = JoinedFields();
    std::vector<std::string> checked = fields;
    const size_t parts = common::SplitFields(fields[kDefaultFontField]).size();
    if (parts != 1 && parts != kFontInfoFields) return {};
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
    f.category = CutToField(category, 259);
    f.description = r.Read("Description", 260);
    return f;
}

}  // namespace album
