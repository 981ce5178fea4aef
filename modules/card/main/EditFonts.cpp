/*
 * Converts the card's fixed-size text and font records to and from the settings' string forms.
 * Faces and texts are cut to fit their arrays and always end in a null. The reverse conversions
 * use strnlen, so even a full array without a null gives a bounded string.
 */
#include "modules/card/main/EditFonts.h"

#include <algorithm>
#include <cstring>

namespace card::main {

EditFontStruct ToEditFont(const settings::FontInfo& font) {
    EditFontStruct out{};
    // out{} zeroes the array and strncpy copies at most 31 bytes, so the last byte stays the null.
    std::strncpy(out.FaceName, font.face.c_str(), sizeof out.FaceName - 1);
    out.Size = font.size;
    out.Bold = font.bold ? 1 : 0;
    out.Italic = font.italic ? 1 : 0;
    out.Underline = font.underline ? 1 : 0;
    out.Color = font.color;
    return out;
}

settings::FontInfo ToFontInfo(const EditFontStruct& font) {
    settings::FontInfo out;
    out.face.assign(font.FaceName, strnlen(font.FaceName, sizeof font.FaceName));
    out.size = font.Size;
    out.bold = font.Bold ? 1 : 0;
    out.italic = font.Italic ? 1 : 0;
    out.underline = font.Underline ? 1 : 0;
    out.color = font.Color;
    return out;
}

int EditFontStyle(const EditFontStruct& font) {
    // Bold and italic give 3; all three styles give 7.
    return (font.Bold ? 1 : 0) + (font.Italic ? 2 : 0) + (font.Underline ? 4 : 0);
}

void SetEditText(EditInfoStruct& info, const std::string& text) {
    // A 600-byte text keeps its first 511 bytes plus the null.
    const size_t n = std::min(text.size(), sizeof info.Text - 1);
    std::memcpy(info.Text, text.data(), n);
    info.Text[n] = '\0';
}

std::string EditText(const EditInfoStruct& info) { return std::string(info.Text, strnlen(info.Text, sizeof info.Text)); }

EditInfoStruct MakeEditInfo(const std::string& text, const std::string& fontInfo) {
    EditInfoStruct info{};
    SetEditText(info, text);
    info.Font = ToEditFont(settings::FontInfo::Parse(fontInfo));
    return info;
}

}  // namespace card::main
