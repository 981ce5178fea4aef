/*
 * Reads a frame package's ini into a FramePackageInfo. It first checks that the file exists, can
 * be loaded and has an [info] section. It then resolves the content, rgn and mask names inside the
 * ini's own folder and reads the image type, font, colours and the four placement numbers. Each
 * step stops at the first failure with one message naming the file and, where there is one, the
 * key. Absent or blank keys keep the values of a fresh FramePackageInfo, and only content is
 * required.
 */
#include "tools/stillplayer/FramePackageInfo.h"

#include <charconv>
#include <cmath>
#include <sys/stat.h>

#include "platform/io/IniFile.h"
#include "platform/io/Paths.h"

namespace stillplayer {

namespace {

constexpr const char* kSection = "info";

bool Fail(std::string* error, const std::string& what) {
    if (error) *error = what;
    return false;
}

// With no slash the folder is ".". With only a leading slash, as in "/x", the folder is empty, so
// a name joined to it becomes "/name".
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Strips only spaces and tabs. A string made only of them becomes empty, which the callers treat
// as an absent key.
std::string Trim(std::string s) {
    const size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Accepts only regular files, so a directory with the right name counts as missing. stat follows
// symbolic links.
bool IsFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool ReadFramePackageInfo(const std::string& iniPath, FramePackageInfo& out, std::string* error) {
    // The output is reset first, so keys the ini leaves out, or reads that fail halfway, leave
    // defaults rather than values from an earlier call.
    out = FramePackageInfo{};
    if (!IsFile(iniPath)) return Fail(error, iniPath + ": no such file");
    platform::io::IniFile ini;
    if (!ini.Load(iniPath)) return Fail(error, iniPath + ": cannot be read");
    if (!ini.HasSection(kSection)) return Fail(error, iniPath + ": no [info] section");
    const std::string folder = FolderOf(iniPath);

    // A plain name of the ini's folder; empty stays empty.
    auto file = [&](const char* key, std::string& path) {
        const std::string name = Trim(ini.GetString(kSection, key, ""));
        if (name.empty()) return true;
        // Any slash or backslash is refused, and so is any ".." even inside a name such as "a..b".
        // Every accepted name therefore stays in the ini's folder.
        if (name.find_first_of("/\\") != std::string::npos || name == "." || name == ".." || name.find("..") != std::string::npos)
            return Fail(error, iniPath + ": [info] " + key + " '" + name + "' is not a plain file name");
        path = platform::io::FindCaseInsensitive(folder + "/" + name);
        if (!IsFile(path)) return Fail(error, iniPath + ": [info] " + key + " names '" + name + "', which is missing");
        return true;
    };
    auto integer = [&](const char* key, int& value) {
        const std::string text = Trim(ini.GetString(kSection, key, ""));
        if (text.empty()) return true;
        long long v = 0;
        // from_chars accepts no leading '+' and no trailing text, so "+5" and "12px" fail. Values
        // outside the 32-bit int range fail too, and a blank key leaves `value` as it was.
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (ec != std::errc() || end != text.data() + text.size() || v < INT32_MIN || v > INT32_MAX)
            return Fail(error, iniPath + ": [info] " + key + " '" + text + "' is not a whole number");
        value = int(v);
        return true;
    };
    auto real = [&](const char* key, float& value) {
        const std::string text = Trim(ini.GetString(kSection, key, ""));
        if (text.empty()) return true;
        double v = 0;
        // The whole text must parse as a finite number of at most 1e6 in magnitude: "1e3" passes,
        // while "inf", "nan" and "2e6" fail.
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v) || std::fabs(v) > 1e6)
            return Fail(error, iniPath + ": [info] " + key + " '" + text + "' is not a number");
        value = float(v);
        return true;
    };

    frameplayer::STILLPLAYERINFO& p = out.player;
    if (!file("content", p.content) || !file("rgn", p.region) || !file("mask", p.mask)) return false;
    // content is the one file the package must name.
    if (p.content.empty()) return Fail(error, iniPath + ": [info] content names no frame layout");
    const std::string image = Trim(ini.GetString(kSection, "image", ".jpg"));
    // A missing or blank key gives ".jpg", "png" becomes ".png", and ".bmp" is kept as written.
    p.imageType = image.empty() ? ".jpg" : image[0] == '.' ? image : "." + image;
    const std::string font = Trim(ini.GetString(kSection, "fontname", ""));
    if (!font.empty()) p.fontName = font;
    if (!integer("fontsize", p.fontSize) || !integer("fontstyle", p.fontStyle) ||
        !integer("background", p.background) || !integer("foreground", p.foreground) ||
        !integer("transparent", p.transparent))
        return false;
    frameplayer::FRAMEEDITINFO& e = out.edit;
    if (!real("FP_ROTATE", e.rotate) || !real("FP_SCALE", e.scale) || !real("FP_TRANSLATEX", e.translateX) ||
        !real("FP_TRANSLATEY", e.translateY))
        return false;
    // A scale of zero or below, as with FP_SCALE=0 or -2, becomes 1. Absent keys keep the default
    // scale.
    if (e.scale <= 0) e.scale = 1;
    return true;
}

}  // namespace stillplayer
