/*
 * Reads a card design's [CardInfo] ini. Each missing key takes a default: the struct's own for the
 * names, and the standard font info and texts for the three edit defaults, whose line ends are
 * decoded.
 */
#include "modules/card/settings/CardDesign.h"

#include "modules/card/settings/FontInfo.h"
#include "modules/card/settings/SettingsText.h"

#include "platform/io/IniFile.h"

#include <sys/stat.h>

namespace card::settings {

bool CardDesign::Load(const std::string& iniPath) {
    struct stat st {};
    // A missing path, a directory or any other non-regular file answers false and leaves the
    // fields untouched.
    if (iniPath.empty() || ::stat(iniPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    platform::io::IniFile ini;
    if (!ini.Load(iniPath)) return false;
    const char* s = "CardInfo";
    name = ini.GetString(s, "Name", kNotFound);
    thumbnail = ini.GetString(s, "Thumbnail", kNotFound);
    content = ini.GetString(s, "Content", kNotFound);
    image = ini.GetString(s, "Image", ".jpg");
    htmlFile = ini.GetString(s, "HtmlFile", kNotFound);
    music = ini.GetString(s, "Music", kNoneEntry);
    effect = ini.GetString(s, "Effect", "");
    to = {ini.GetString(s, "ToDefaultFont", kDefaultFontInfo), DecodeLineEnds(ini.GetString(s, "ToDefaultText", kDefaultReceiverText))};
    body = {ini.GetString(s, "BodyDefaultFont", kDefaultFontInfo), DecodeLineEnds(ini.GetString(s, "BodyDefaultText", kDefaultMessageText))};
    from = {ini.GetString(s, "FromDefaultFont", kDefaultFontInfo), DecodeLineEnds(ini.GetString(s, "FromDefaultText", kDefaultSenderText))};
    return true;
}

}  // namespace card::settings
