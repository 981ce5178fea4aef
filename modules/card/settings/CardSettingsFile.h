#pragma once
// The card page's own settings, "DefaultCardTemp.ini" ([Main]) in the user's folder:
// the card, model and script last used (stored "folder\file"), the background type,
// music, effect, the player flags and the three texts with their fonts.
#include <string>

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

// Makes the file with the template text when it does not exist. False with a reason
// when it cannot be made.
bool EnsureCardSettingsFile(const std::string& path, std::string* error = nullptr);

// The settings with the read defaults of missing keys (the file need not exist).
CardSettings ReadCardSettings(const std::string& path);

// Sets one key (the value as it is to stand in the file, quotes included), making the
// file from the template first. The file is replaced atomically.
bool WriteCardSetting(const std::string& path, const std::string& key, const std::string& value,
                      std::string* error = nullptr);

// Writes every key of `settings`: names, texts and fonts quoted, flags in decimal.
bool WriteCardSettings(const std::string& path, const CardSettings& settings, std::string* error = nullptr);

}  // namespace card::settings
