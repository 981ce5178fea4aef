#pragma once
// The card's texts and fonts between the page's records and the settings' forms.
#include <string>

#include "modules/card/main/EditInfo.h"
#include "modules/card/settings/FontInfo.h"

namespace card::main {

// The face is cut to 31 characters.
EditFontStruct ToEditFont(const settings::FontInfo& font);
settings::FontInfo ToFontInfo(const EditFontStruct& font);
// Style bits: bold 1, italic 2, underline 4.
int EditFontStyle(const EditFontStruct& font);

// The text is cut to 511 bytes.
void SetEditText(EditInfoStruct& info, const std::string& text);
std::string EditText(const EditInfoStruct& info);

// One of the three texts: its text and font info as the settings give them.
EditInfoStruct MakeEditInfo(const std::string& text, const std::string& fontInfo);

}  // namespace card::main
