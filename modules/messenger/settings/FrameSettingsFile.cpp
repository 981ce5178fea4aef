/*
 * Reads and writes the messenger's [Main] section through IniFile, finding each key by its row in
 * the frame setting map through SettingsKey. ReadFrameSettings gives every key its own default
 * when it is absent: it treats an overlong path as not found, limits the format to 1 to 4, and
 * parses fractions with ReadFraction. WriteFrameSettings first works out the stored names of the
 * layout, model and script and refuses one that has no folder or holds a control character. Then,
 * in a single UpdateProfile pass, it lays the template into an empty file and sets all its keys.
 * WriteFrameKeys sets just the keys it is given in one such pass. Fractions go through to_chars
 * and from_chars, which ignore the C locale.
 */
#include "modules/messenger/settings/FrameSettingsFile.h"

#include "modules/card/settings/CardNames.h"
#include "modules/card/settings/SettingsText.h"
#include "modules/messenger/settings/FrameInfo.h"
#include "modules/messenger/settings/FrameSettingMap.h"

#include "platform/io/IniFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace messenger::settings {
namespace {

using card::settings::Quoted;
using card::settings::StoredName;
using card::settings::StoredPathName;

// The stored name of a model or script: below the user's album when it lies there, else as
// the program folder's album stores it.
std::string StoredAlbumName(const std::string& userAlbum, const std::string& album, const std::string& path) {
    // Only a non-empty name that does not begin with '/' counts as lying in the user's album. Any
    // other result falls through to the name relative to the program folder's album.
    if (!userAlbum.empty()) {
        const std::string inUserAlbum = StoredPathName(userAlbum, path);
        if (!inUserAlbum.empty() && inUserAlbum[0] != '/') return inUserAlbum;
    }
    return StoredPathName(album, path);
}

// ReadFraction cuts its text to this many characters. For example, "123.456789" is read as
// "123.45678".
constexpr size_t kFractionChars = 9;  // what a ten-byte buffer holds
// PathValue turns any stored value longer than this into kNotFound.
constexpr size_t kMaxPath = 259;

// A stored path longer than a path buffer cannot have been written by us: treat it as absent.
std::string PathValue(const platform::io::IniFile& ini, const char* key) {
    // A missing key and an overlong value give the same kNotFound, so callers need to handle only
    // one case.
    std::string v = ini.GetString(kFrameSettingsSection, key, kNotFound);
    return v.size() > kMaxPath ? std::string(kNotFound) : v;
}

int IntValue(const platform::io::IniFile& ini, const char* key, int def) {
    // An absent key gives `def` directly. A present one goes through ReadDecimal with `def` as its
    // fallback.
    if (!ini.HasKey(kFrameSettingsSection, key)) return def;
    return ReadDecimal(ini.GetString(kFrameSettingsSection, key), def);
}

// Makes the file's text start from the template when the file is new (or empty).
void StartFromTemplate(platform::io::IniFile& ini) {
    // Only a file with no text at all gets the template, so a new file has the keys in template
    // order. A file that already has text is left as it is here.
    if (ini.Text().empty()) ini.Parse(FrameSettingsTemplate());
}

}  // namespace

std::string FrameSettingsTemplate() {
    return "[Main]\r\n"
           "FrameName=\r\n"
           "TjmFile=\r\n"
           "TpsFile=\r\n"
           "content=\r\n"
           "image=\".jpg\"\r\n"
           "rgn=\"\"\r\n"
           "mask=\"\"\r\n"
           "QVAutoPlay=0\r\n"
           "QVLoop=0\r\n"
           "fontname=\"Arial\"\r\n"
           "fontsize=180\r\n"
           "fontstyle=0\r\n"
           "background=0\r\n"
           "foreground=65536\r\n"
           "transparent=1\r\n"
           "link=\"\"\r\n"
           "Format=4\r\n";
}

std::string FormatFraction(float value) {
    // Sixty-four characters hold even the largest finite float written in full fixed form (39
    // integer digits plus sign, point and two decimals), so the result's error code is not
    // checked.
    char text[64];
    // Fixed form with two decimals. For example, 1.5f gives "1.50" and -0.004f gives "-0.00",
    // whatever the current locale.
    const auto r = std::to_chars(text, text + sizeof text, double(value), std::chars_format::fixed, 2);
    return std::string(text, r.ptr);
}

float ReadFraction(const std::string& text, float fallback) {
    std::string t = text.substr(0, kFractionChars);
    // An empty or all-whitespace text reads as 0, not as `fallback`. So a blank scale reads 0.
    size_t at = t.find_first_not_of(" \t\r\n\v\f");
    if (at == std::string::npos) return 0;
    bool negative = false;
    // from_chars takes neither leading whitespace nor '+', so one sign is consumed here and
    // applied at the end. For example, " -1.5x" reads -1.5.
    if (t[at] == '+' || t[at] == '-') negative = t[at++] == '-';
    // A second sign, as in "--1" or "+-2", reads as 0.
    if (at < t.size() && (t[at] == '+' || t[at] == '-')) return 0;
    double value = 0;
    const auto r = std::from_chars(t.data() + at, t.data() + t.size(), value, std::chars_format::general);
    // Nothing parseable after the sign, as in "-" or "abc", reads as 0.
    if (r.ec == std::errc::invalid_argument) return 0;
    // A double out of range such as "1e999", or an "inf" or "nan" text, gives `fallback`.
    if (r.ec == std::errc::result_out_of_range || !std::isfinite(value)) return fallback;
    const float f = float(negative ? -value : value);
    // A value finite as a double can still overflow when narrowed. For example, "1e39" becomes
    // infinite as a float and so gives `fallback`.
    return std::isfinite(f) ? f : fallback;
}

StoredFrameSettings ReadFrameSettings(const std::string& path) {
    platform::io::IniFile ini;
    // Load's result is not checked. Every read below carries its own default for a key that is
    // absent.
    ini.Load(path);
    const char* s = kFrameSettingsSection;
    StoredFrameSettings r;
    r.frameName = ini.GetString(s, SettingsKey("frame name"), kNotFound);
    r.tjmFile = PathValue(ini, SettingsKey("model"));
    r.tpsFile = PathValue(ini, SettingsKey("script"));
    r.content = PathValue(ini, SettingsKey("layout"));
    r.rgn = PathValue(ini, SettingsKey("region"));
    r.mask = PathValue(ini, SettingsKey("mask"));
    r.image = ini.GetString(s, SettingsKey("image type"), ".jpg");
    // The face name is cut to kMaxFaceLength characters.
    r.fontName = ini.GetString(s, SettingsKey("font face"), "Arial").substr(0, kMaxFaceLength);
    r.loop = IntValue(ini, SettingsKey("loop"), 0);
    r.autoPlay = IntValue(ini, SettingsKey("auto-play"), 0);
    r.fontSize = IntValue(ini, SettingsKey("font size"), 160);
    r.fontStyle = IntValue(ini, SettingsKey("font style"), 0);
    r.background = IntValue(ini, SettingsKey("background"), 0);
    r.foreground = IntValue(ini, SettingsKey("foreground"), 65536);
    r.transparent = IntValue(ini, SettingsKey("transparent"), 1);
    r.format = IntValue(ini, SettingsKey("format"), 4);
    // A stored 0 or 5, for example, reads as 4.
    if (r.format < 1 || r.format > 4) r.format = 4;
    // A default FrameEdit supplies the fallbacks for non-finite values: 0 for the moves and the
    // turn, and 1 for the scale.
    const FrameEdit none;
    r.edit.translateX = ReadFraction(ini.GetString(s, SettingsKey("move x"), "0.0"), none.translateX);
    r.edit.translateY = ReadFraction(ini.GetString(s, SettingsKey("move y"), "0.0"), none.translateY);
    r.edit.rotate = ReadFraction(ini.GetString(s, SettingsKey("rotate"), "0.0"), none.rotate);
    r.edit.scale = ReadFraction(ini.GetString(s, SettingsKey("scale"), "1.0"), none.scale);
    return r;
}

bool WriteFrameKeys(const std::string& path, std::initializer_list<std::pair<const char*, std::string>> keys,
                    std::string* error) {
    return platform::io::UpdateProfile(
        path,
        [&](platform::io::IniFile& ini) {
            // All keys are set in one UpdateProfile callback, so the file is replaced once. Unlike
            // WriteFrameSettings, this does not lay the template into an empty file.
            for (const auto& [key, value] : keys) ini.SetString(kFrameSettingsSection, key, value);
        },
        error);
}

int WriteFrameSettings(const std::string& path, const FrameSettings& c, const card::settings::CardFolders& folders,
                       std::string* error) {
    // The stored names are worked out before anything is written, so a refused name leaves the
    // file untouched.
    const std::string layout = StoredName(c.layoutPath),
                      model = StoredAlbumName(folders.userModels, folders.Models(), c.modelPath),
                      script = StoredAlbumName(folders.userScripts, folders.Scripts(), c.scriptPath);
    // A name with a line break or another control character would end its line early and
    // smuggle keys into the file: such a name is refused like one without a folder.
    auto storable = [](const std::string& stored, const std::string& full) {
        return !stored.empty() && std::none_of(full.begin(), full.end(), [](unsigned char ch) { return ch < 32 || ch == 127; });
    };
    // The layout check also scans the full region and mask paths. A control character in any of
    // the three therefore answers kLayoutNameError, and the checks stop at the first refusal in
    // the order layout, model, script.
    if (!storable(layout, c.layoutPath + c.regionPath + c.maskPath)) return kLayoutNameError;
    if (!storable(model, c.modelPath)) return kModelNameError;
    if (!storable(script, c.scriptPath)) return kScriptNameError;
    // Keeps everything up to and including the first backslash. For example, "classic\f1.cnt"
    // gives "classic\". With no backslash, npos + 1 wraps to 0 and the folder is empty.
    const std::string layoutFolder = layout.substr(0, layout.find('\\') + 1);
    // Region and mask are stored as the layout's folder plus their own file name. For example,
    // "/a/frame/classic/f1.rgn" becomes "classic\f1.rgn".
    auto fileName = [](const std::string& p) { return p.substr(p.find_last_of("/\\") + 1); };
    // Free-text values are cut at their first CR or LF so they cannot add lines to the file.
    auto line = [](const std::string& v) { return v.substr(0, v.find_first_of("\r\n")); };
    // A non-finite edit value is written as its default instead, so a later read finds a number.
    auto fraction = [](float v, float fallback) { return FormatFraction(std::isfinite(v) ? v : fallback); };
    const FrameEdit none;
    const bool written = platform::io::UpdateProfile(
        path,
        [&](platform::io::IniFile& ini) {
            // Runs inside the callback so the template is laid only into the file text as actually
            // read.
            StartFromTemplate(ini);
            const char* s = kFrameSettingsSection;
            const std::pair<const char*, std::string> keys[] = {
                {SettingsKey("frame name"), Quoted(line(c.frameName))},
                {SettingsKey("layout"), Quoted(layout)},
                {SettingsKey("region"), Quoted(layoutFolder + fileName(c.regionPath))},
                {SettingsKey("mask"), Quoted(layoutFolder + fileName(c.maskPath))},
                {SettingsKey("model"), Quoted(model)},
                {SettingsKey("script"), Quoted(script)},
                {SettingsKey("image type"), line(c.imageType)},
                {SettingsKey("loop"), std::to_string(c.loop)},
                {SettingsKey("auto-play"), std::to_string(c.autoPlay)},
                {SettingsKey("format"), std::to_string(c.format)},
                {SettingsKey("font face"), line(c.fontName)},
                {SettingsKey("font size"), std::to_string(c.fontSize)},
                {SettingsKey("font style"), std::to_string(c.fontStyle)},
                {SettingsKey("background"), std::to_string(c.background)},
                {SettingsKey("foreground"), std::to_string(c.foreground)},
                {SettingsKey("transparent"), std::to_string(c.transparent)},
                {SettingsKey("link"), line(c.link)},
                {SettingsKey("move x"), fraction(c.edit.translateX, none.translateX)},
                {SettingsKey("move y"), fraction(c.edit.translateY, none.translateY)},
                {SettingsKey("rotate"), fraction(c.edit.rotate, none.rotate)},
                {SettingsKey("scale"), fraction(c.edit.scale, none.scale)},
            };
            for (const auto& [key, value] : keys) ini.SetString(s, key, value);
        },
        error);
    // A failed write answers kWriteError, and `error` carries the reason UpdateProfile gave.
    return written ? 0 : kWriteError;
}

}  // namespace messenger::settings
