/*
 * Parses an album's card record: 29 named fields split by the joined-record format. The layout and
 * template names must be plain and the image type must look like ".jpg". Three text parts each
 * carry six font fields and a text in which %r%n stands for a line break.
 */
#include "modules/common/CardItemText.h"

#include "common/JoinedRecord.h"
#include "modules/common/PlainName.h"

namespace modules {

namespace {

const common::JoinedRecordFormat& CardItemFormat() {
    // Built once on first use. ParseCardItemText reads fields by index in this order: 0–4 the
    // album fields, 5–11 "To", 12–18 "Body", 19–25 "From", then 26–28 music, effect and folder.
    static const common::JoinedRecordFormat format([] {
        std::vector<std::string> names = {"Thumbnail", "Name", "Content", "Image", "HtmlFile"};
        for (const char* part : {"To", "Body", "From"}) {
            for (const char* f : {"Face", "Size", "Bold", "Italic", "Underline", "Colour"})
                names.push_back(std::string(part) + f);
            names.push_back(std::string(part) + "Text");
        }
        names.insert(names.end(), {"Music", "Effect", "Folder"});
        return names;
    }());
    return format;
}

}  // namespace

std::string ExpandLineBreaks(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // "a%r%nb" becomes "a\r\nb": i += 3 plus the loop's step skips all four characters. A
        // short tail such as "%r%" is copied as is.
        if (text.substr(i, 4) == "%r%n") {
            out += "\r\n";
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::optional<CardItemText> ParseCardItemText(std::string_view text, std::string* error) {
    auto fields = CardItemFormat().Split(text, error);
    if (!fields) return std::nullopt;
    const std::vector<std::string>& f = *fields;
    auto refuse = [&](const std::string& why) -> std::optional<CardItemText> {
        if (error) *error = why;
        return std::nullopt;
    };
    CardItemText card;
    card.item = f[0];
    card.layout = f[2];  // the album's order: thumbnail, name, layout, image type, template
    // An empty image type falls back to ".jpg" before the check, so only a non-empty type can be
    // refused.
    card.imageType = f[3].empty() ? ".jpg" : f[3];
    card.pageTemplate = f[4];
    if (!IsPlainName(card.layout)) return refuse("the card layout \"" + card.layout + "\" is not a plain file name");
    if (!IsImageType(card.imageType)) return refuse("the image type \"" + card.imageType + "\" is not like \".jpg\"");
    if (!IsPlainName(card.pageTemplate))
        return refuse("the page template \"" + card.pageTemplate + "\" is not a plain file name");
    for (size_t part = 0; part < 3; ++part) {
        // Part 0 starts at field 5, part 1 at 12 and part 2 at 19; the seventh field of each part
        // is its text.
        const size_t at = 5 + part * 7;
        CardFontFields& font = card.fonts[part];
        std::string* values[] = {&font.face, &font.size, &font.bold, &font.italic, &font.underline, &font.colour};
        for (size_t k = 0; k < 6; ++k)
            if (!f[at + k].empty()) *values[k] = f[at + k];
        card.texts[part] = ExpandLineBreaks(f[at + 6]);
    }
    // A music or effect name that is not plain is dropped to empty instead of refusing the card,
    // unlike the layout and the template.
    card.music = IsPlainName(f[26]) ? f[26] : std::string();
    card.effect = IsPlainName(f[27]) ? f[27] : std::string();
    card.folder = f[28];
    // The folder is the only field whose emptiness refuses the card.
    if (card.folder.empty()) return refuse("the card has no folder");
    return card;
}

}  // namespace modules
