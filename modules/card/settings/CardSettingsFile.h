#pragma once
// The card page's own settings, "DefaultCardTemp.ini" ([Main]) in the user's folder:
// the card, model and script last used (stored "folder\file"), the background type,
// music, effect, the player flags and the three texts with their fonts.
#include <string>

#include "modules/card/settings/CardFolders.h"

namespace card::settings {

constexpr const char* kCardSettingsName = "DefaultCardTemp.ini";
constexpr const char* kCardSettingsSection = "Main";

enum EditIndex { kReceiver = 0, kMessage = 1, kSender = 2 };

struct CardSettings {
    std::string htmlFile, tjmFile, tpsFile, cardCnt;  // "Not found" when absent
    std::string imageType = ".jpg";
    std::string musicFile = "None";
    std::string effect;
    int autoPlay = 0, loop = 0;
    std::string texts[3];  // CR LF between lines
    std::string fonts[3];  // font info texts
};

// The text a new settings file starts with (CR LF line ends, TAB indents).
std::string CardSettingsTemplate();

// The settings with the read defaults of missing keys (the file need not exist).
CardSettings ReadCardSettings(const std::string& path);

// Makes the file from the template when there is none (false with a reason when it cannot
// be made). A file too large to be read or
// updated (above the profile limit) is set aside beside it as "<name>.too-large" (or
// ".too-large.N"), never deleted, and a new one made: the settings can be saved again.
bool EnsureCardSettingsFile(const std::string& path, std::string* error = nullptr);

// Sets one key (the value as it is to stand in the file, quotes included), making the
// file from the template first. The file is replaced atomically.
bool WriteCardSetting(const std::string& path, const std::string& key, const std::string& value,
                      std::string* error = nullptr);

// Writes CardCnt, HtmlFile, TjmFile and TpsFile (quoted) from the card's layout, template,
// model and script paths, in that order: the card's as "folder\file", the model and the
// script as StoredPathName gives them for the folders' model and script albums (a file
// outside them by its full path). A path without a folder stops the writing there (the keys
// before it stay written) and answers its message number (3079, 3076, 3077, 3078); 0 when
// all four are written.
int WriteCardPaths(const std::string& path, const CardFolders& folders, const std::string& contentPath,
                   const std::string& templatePath, const std::string& modelPath, const std::string& scriptPath);

// Writes every key of `settings`: names, texts and fonts quoted, flags in decimal.
bool WriteCardSettings(const std::string& path, const CardSettings& settings, std::string* error = nullptr);

}  // namespace card::settings
