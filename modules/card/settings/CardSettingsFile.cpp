/*
 * Reads and writes a card's settings profile. A fresh file is made from a fixed template when none
 * exists or the existing one is over the size limit. Single keys or the whole set are written
 * through UpdateProfile, and reading fills each missing value with its default. WriteCardSetting
 * and WriteCardSettings ensure the file first, so callers need not create it.
 */
#include "modules/card/settings/CardSettingsFile.h"

#include "modules/card/settings/CardDesign.h"
#include "modules/card/settings/CardNames.h"
#include "modules/card/settings/FontInfo.h"
#include "modules/card/settings/SettingsText.h"

#include "platform/io/FileIO.h"
#include "platform/io/IniFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace card::settings {
namespace {

// The three arrays run in parallel, indexed receiver, message, sender, matching the texts and
// fonts of CardSettings.
constexpr const char* kTextKeys[3] = {"ReceiverEditText", "ContentEditText", "SenderEditText"};
constexpr const char* kFontKeys[3] = {"ReceiverEditFontInfo", "ContentEditFontInfo", "SenderEditFontInfo"};
constexpr const char* kTextDefaults[3] = {kDefaultReceiverText, kDefaultMessageText, kDefaultSenderText};
// The largest profile the ini reader reads and updates.
constexpr uint64_t kMaxSettingsBytes = uint64_t(64) << 20;

}  // namespace

std::string CardSettingsTemplate() {
    return "[Main]\r\n"
           "HtmlFile=\r\n"
           "TjmFile=\r\n"
           "TpsFile=\r\n"
           "CardCnt=\r\n"
           "\tImageType=\".jpg\"\r\n"
           "\tMusicFile=\"None\"\r\n"
           "\tEffect=\"\"\r\n"
           "\tQVAutoPlay=0\r\n"
           "\tQVLoop=0\r\n"
           "\t\tReceiverEditText=\"\"\r\n"
           "\t\tReceiverEditFontInfo=\"\"\r\n"
           "\t\tContentEditText=\"\"\r\n"
           "\t\tContentEditFontInfo=\"\"\r\n"
           "\t\tSenderEditText=\"\"\r\n"
           "\t\tSenderEditFontInfo=\"\"\r\n";
}

bool EnsureCardSettingsFile(const std::string& path, std::string* error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        // A file within the limit, or a path that is not a regular file, is left as it is.
        if (!S_ISREG(st.st_mode) || uint64_t(st.st_size) <= kMaxSettingsBytes) return true;
        // Too large to be updated: kept under another name, and a new file made.
        std::string aside = path + ".too-large";
        // A hard link keeps the large file's data under the new name without copying. A taken name
        // is skipped: ".too-large" is tried first, then ".too-large.1" up to ".too-large.1000",
        // before giving up.
        for (int n = 1; ::link(path.c_str(), aside.c_str()) != 0; ++n) {
            if (errno != EEXIST || n > 1000) {
                if (error) *error = path + ": too large, and cannot be set aside: " + std::strerror(errno);
                return false;
            }
            aside = path + ".too-large." + std::to_string(n);
        }
        // The original name is removed only after the link succeeded, so the data stays reachable
        // under the aside name.
        if (::unlink(path.c_str()) != 0) {
            if (error) *error = path + ": " + std::strerror(errno);
            return false;
        }
    } else if (errno != ENOENT) {
        if (error) *error = path + ": " + std::strerror(errno);
        return false;
    }
    const std::string text = CardSettingsTemplate();
    // Both a new path and a set-aside one end here, with the template written in its place.
    return platform::io::WriteFileAtomically(
        path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), error);
}

CardSettings ReadCardSettings(const std::string& path) {
    platform::io::IniFile ini;
    ini.Load(path);
    const char* s = kCardSettingsSection;
    CardSettings c;
    c.htmlFile = ini.GetString(s, "HtmlFile", kNotFound);
    c.tjmFile = ini.GetString(s, "TjmFile", kNotFound);
    c.tpsFile = ini.GetString(s, "TpsFile", kNotFound);
    c.cardCnt = ini.GetString(s, "CardCnt", kNotFound);
    c.imageType = ini.GetString(s, "ImageType", ".jpg");
    c.musicFile = ini.GetString(s, "MusicFile", kNoneEntry);
    c.effect = ini.GetString(s, "Effect", "");
    c.autoPlay = ini.GetInt(s, "QVAutoPlay", 0);
    c.loop = ini.GetInt(s, "QVLoop", 0);
    for (int i = 0; i < 3; ++i) {
        // An empty value (as a new file holds) reads as the default too.
        const std::string text = ini.GetString(s, kTextKeys[i]), font = ini.GetString(s, kFontKeys[i]);
        // The default is chosen before DecodeLineEnds, so a default text passes through it too.
        c.texts[i] = DecodeLineEnds(text.empty() ? kTextDefaults[i] : text);
        c.fonts[i] = font.empty() ? kDefaultFontInfo : font;
    }
    return c;
}

bool WriteCardSetting(const std::string& path, const std::string& key, const std::string& value, std::string* error) {
    if (!EnsureCardSettingsFile(path, error)) return false;
    // Each call is a separate update of the whole profile with one key changed.
    return platform::io::UpdateProfile(
        path, [&](platform::io::IniFile& ini) { ini.SetString(kCardSettingsSection, key, value); }, error);
}

int WriteCardPaths(const std::string& path, const CardFolders& folders, const std::string& contentPath,
                   const std::string& templatePath, const std::string& modelPath, const std::string& scriptPath) {
    const struct {
        const char* key;
        const std::string& file;
        std::string album;  // empty: stored as "folder\file"
        int message;
    } keys[] = {
        {"CardCnt", contentPath, {}, 3079},
        {"HtmlFile", templatePath, {}, 3076},
        {"TjmFile", modelPath, folders.Models(), 3077},
        {"TpsFile", scriptPath, folders.Scripts(), 3078},
    };
    for (const auto& k : keys) {
        // Content and template are stored as "folder\file" by StoredName. The model and script are
        // stored relative to their album or as a full path; for example, a model at
        // <tjm>/people/a.tjm is stored as "people\a.tjm".
        const std::string stored = k.album.empty() ? StoredName(k.file) : StoredPathName(k.album, k.file);
        // A control character (a line break above all) would end the line early: refused.
        const bool plain = std::none_of(stored.begin(), stored.end(), [](unsigned char ch) { return ch < 32 || ch == 127; });
        // The first key that fails stops the loop and returns that key's message id; keys written
        // before it stay written. A result of 0 means all four were written.
        if (stored.empty() || !plain || !WriteCardSetting(path, k.key, Quoted(stored))) return k.message;
    }
    return 0;
}

bool WriteCardSettings(const std::string& path, const CardSettings& c, std::string* error) {
    if (!EnsureCardSettingsFile(path, error)) return false;
    // All keys are set in one update, unlike WriteCardPaths; strings are quoted and texts line-end
    // encoded, while the two numbers are written bare.
    return platform::io::UpdateProfile(
        path,
        [&](platform::io::IniFile& ini) {
            const char* s = kCardSettingsSection;
            ini.SetString(s, "CardCnt", Quoted(c.cardCnt));
            ini.SetString(s, "HtmlFile", Quoted(c.htmlFile));
            ini.SetString(s, "TjmFile", Quoted(c.tjmFile));
            ini.SetString(s, "TpsFile", Quoted(c.tpsFile));
            ini.SetString(s, "MusicFile", Quoted(c.musicFile));
            ini.SetString(s, "Effect", Quoted(c.effect));
            ini.SetString(s, "QVLoop", std::to_string(c.loop));
            ini.SetString(s, "QVAutoPlay", std::to_string(c.autoPlay));
            ini.SetString(s, "ImageType", Quoted(c.imageType));
            for (int i = 0; i < 3; ++i) {
                ini.SetString(s, kTextKeys[i], Quoted(EncodeLineEnds(c.texts[i])));
                ini.SetString(s, kFontKeys[i], Quoted(c.fonts[i]));
            }
        },
        error);
}

}  // namespace card::settings
