#include "album/data/AlbumCardItem.h"

#include "album/data/IniSectionReader.h"
#include "common/JoinedRecord.h"

namespace album {

std::vector<std::string> ALBUMCARDITEM::JoinedFields() const {
    return {thumbnail,       name,          content,         image,           pageFile,
            toDefaultFont,   toDefaultText, bodyDefaultFont, bodyDefaultText, fromDefaultFont,
            fromDefaultText, music,         effect,          category};
}

std::string ALBUMCARDITEM::Joined() const {
    // A font is a font info, six values joined by "||" themselves: the card page reads the
    // joined text as 29 fields. Any other value must not hold the separator.
    const std::vector<std::string> fields = JoinedFields();
    std::vector<std::string> checked = fields;
    for (size_t font : {kToFontField, kBodyFontField, kFromFontField}) {
        const size_t parts = common::SplitFields(fields[font]).size();
        if (parts != 1 && parts != kFontInfoFields) return {};
        checked[font] = "font";
    }
    if (!common::AlbumCardRecordFormat().Join(checked)) return {};
    return common::JoinFields(fields);
}

ALBUMCARDITEM ReadCardItem(const std::string& iniPath, const std::string& category) {
    const CIniSectionReader r("CardInfo", iniPath);
    ALBUMCARDITEM c;
    c.thumbnail = r.Read("Thumbnail", 260);
    c.name = r.Read("Name", 260);
    c.content = r.Read("Content", 40);
    c.image = r.Read("Image", 40);
    c.pageFile = r.Read("HtmlFile", 40);
    c.toDefaultFont = r.Read("ToDefaultFont", 128);
    c.toDefaultText = r.Read("ToDefaultText", 128);
    c.bodyDefaultFont = r.Read("BodyDefaultFont", 128);
    c.bodyDefaultText = r.Read("BodyDefaultText", 512);
    c.fromDefaultFont = r.Read("FromDefaultFont", 128);
    c.fromDefaultText = r.Read("FromDefaultText", 128);
    c.music = r.Read("Music", 40);
    c.effect = r.Read("Effect", 40);
    c.category = category;  // a folder path whole: a cut one would name another folder
    c.description = r.Read("Description", 260);
    return c;
}

}  // namespace album
