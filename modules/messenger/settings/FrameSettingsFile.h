#pragma once
// The messenger's own settings, "DefaultFrameTemp.ini" ([Main]): the frame, model and script
// last used (the frame stored "folder\file", a model or script inside an album by its path there,
// one from elsewhere by its full path), the format, the frame's font and colours, the player
// switches and where the head sits in the frame. Numbers with a fraction are written and
// read the same under every locale ("1.50").
#include <string>

#include "modules/card/settings/CardFolders.h"

namespace messenger::settings {

constexpr const char* kFrameSettingsName = "DefaultFrameTemp.ini";
constexpr const char* kFrameSettingsSection = "Main";

// Messages of a refused write: a path with no folder to store.
constexpr int kLayoutNameError = 5073;
constexpr int kModelNameError = 5074;
constexpr int kScriptNameError = 5075;
// The file could not be written.
constexpr int kWriteError = -1;

// Where the head sits: moved (pixels), turned (degrees), scaled.
struct FrameEdit {
    float translateX = 0, translateY = 0, rotate = 0, scale = 1;
};

// The page's frame settings in memory. Paths are full paths.
struct FrameSettings {
    std::string frameName = "Not found";
    std::string layoutPath, regionPath, maskPath, modelPath, scriptPath;
    std::string imageType = ".jpg";
    std::string link;  // always empty
    std::string fontName = "Arial";
    int fontSize = 160, fontStyle = 0, background = 0, foreground = 65536, transparent = 1;
    int loop = 0, autoPlay = 0;
    int format = 4;
    FrameEdit edit;
};

// The section a new settings file starts with (CR LF line ends).
std::string FrameSettingsTemplate();

// The stored values of the file, each with its read default. Format values outside 1 to 4
// read as 4; fractions are read from at most nine characters.
struct StoredFrameSettings {
    std::string frameName, tjmFile, tpsFile, content, image, rgn, mask, fontName;
    int autoPlay = 0, loop = 0, fontSize = 160, fontStyle = 0, background = 0, foreground = 65536, transparent = 1;
    int format = 4;
    FrameEdit edit;
};
StoredFrameSettings ReadFrameSettings(const std::string& path);

// A fraction as "%.2f" in the C locale, and read back as atof does in the C locale from
// the first nine characters of `text` (`fallback` when it is not finite).
std::string FormatFraction(float value);
float ReadFraction(const std::string& text, float fallback);

// Writes every key of `settings` in one replace of the file (made from the template when it
// does not exist). The layout, model and script must each lie in a folder and hold no
// control character (a line break would add keys); the first that does not answers its
// message (5073, 5074, 5075) and nothing is written. 0 when written,
// kWriteError (with the reason) when the file could not be written. The model and script
// are stored as card::settings::StoredPathName gives them for the user's album of their kind
// when they lie in it, else for the program folder's album of `folders` (a file from
// anywhere else by its full path).
int WriteFrameSettings(const std::string& path, const FrameSettings& settings,
                       const card::settings::CardFolders& folders, std::string* error = nullptr);

// Sets single keys (values as they are to stand in the file) in one replace.
bool WriteFrameKeys(const std::string& path, std::initializer_list<std::pair<const char*, std::string>> keys,
                    std::string* error = nullptr);

}  // namespace messenger::settings
