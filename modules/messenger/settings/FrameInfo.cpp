/*
 * Reads a frame's ini section into FrameInfo. The defaultfont record is split into a face and five
 * numbers, and ReadDecimal turns each number text into an int.
 */
#include "modules/messenger/settings/FrameInfo.h"

#include "modules/card/settings/SettingsText.h"

#include "platform/io/IniFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <vector>

namespace messenger::settings {

int ReadDecimal(const std::string& text, int fallback) {
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // Where long is 64-bit, a value past int range is caught by the bounds check; where it is
    // 32-bit, ERANGE catches it. Text with no digits gives 0, and "12px" gives 12.
    if (errno == ERANGE || value < INT_MIN || value > INT_MAX) return fallback;
    return int(value);
}

bool GetFrameInfo(const std::string& iniPath, FrameInfo& info, const std::string& defaultFont) {
    struct stat st {};
    if (iniPath.empty() || ::stat(iniPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    platform::io::IniFile ini;
    if (!ini.Load(iniPath)) return false;
    const char* s = kFrameInfoSection;
    FrameInfo f;
    f.name = ini.GetString(s, "Name", kNotFound);
    f.thumbnail = ini.GetString(s, "Thumbnail", kNotFound);
    f.content = ini.GetString(s, "Content", kNotFound);
    f.image = ini.GetString(s, "Image", ".jpg");
    f.region = ini.GetString(s, "rgn", kNotFound);
    f.mask = ini.GetString(s, "mask", "");

    std::vector<std::string> fields, defaults;
    // When SplitString fails, the whole record is taken as the face alone. Missing fields come
    // from defaultFont's, and any still missing are empty and read as 0. For example,
    // "Tahoma||200" takes style through transparent from the default.
    if (!card::settings::SplitString(ini.GetString(s, "defaultfont", defaultFont), "||", fields))
        fields = {ini.GetString(s, "defaultfont", defaultFont)};
    if (!card::settings::SplitString(defaultFont, "||", defaults)) defaults.clear();
    defaults.resize(6);
    for (size_t i = fields.size(); i < 6; ++i) fields.push_back(defaults[i]);
    f.face = fields[0].substr(0, kMaxFaceLength);
    int* numbers[] = {&f.size, &f.style, &f.background, &f.foreground, &f.transparent};
    for (size_t i = 0; i < 5; ++i) *numbers[i] = ReadDecimal(fields[1 + i], 0);
    info = std::move(f);
    return true;
}

}  // namespace messenger::settings
