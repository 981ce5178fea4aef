#pragma once
// Where each frame setting lives along its way: the messenger's settings file
// ("DefaultFrameTemp.ini" [Main]), a frame's own ini ([FrameInfo]), the frame album's item
// text (field number), the export control's property (dispatch id), the [info] section of a
// frame package and the frame player's set-up record (byte offset). nullptr or -1: the
// setting does not appear there.
#include <array>
#include <string_view>

namespace messenger::settings {

struct FrameSettingPlace {
    std::string_view setting;        // what it is
    const char* settingsKey;         // DefaultFrameTemp.ini [Main]
    const char* frameIniKey;         // N.ini [FrameInfo]
    int itemField;                   // frame item text
    const char* exportProperty;      // export control
    int exportDispatchId;
    const char* packageKey;          // frame package [info]
    int playerOffset;                // frame player set-up record
};

// Settings-file rows come in the order the file's template lists them, then the edit values.
inline constexpr std::array<FrameSettingPlace, 22> kFrameSettingPlaces{{
    {"frame name", "FrameName", "Name", 1, nullptr, -1, nullptr, -1},
    {"model", "TjmFile", nullptr, -1, "TjmName", 1, nullptr, -1},
    {"script", "TpsFile", nullptr, -1, "TpsName", 2, nullptr, -1},
    {"layout", "content", "Content", 2, "ContentName", 17, "content", 4},
    {"image type", "image", "Image", 5, "ImageType", 20, "image", 16},
    {"region", "rgn", "rgn", 3, "RegionName", 18, "rgn", 8},
    {"mask", "mask", "mask", 4, "MaskName", 19, "mask", 12},
    {"auto-play", "QVAutoPlay", nullptr, -1, "AutoPlay", 11, nullptr, 48},
    {"loop", "QVLoop", nullptr, -1, "AutoLoop", 23, nullptr, 44},
    {"font face", "fontname", "defaultfont", 6, "FontName", 12, "fontname", 28},
    {"font size", "fontsize", "defaultfont", 7, "FontSize", 13, "fontsize", 32},
    {"font style", "fontstyle", "defaultfont", 8, "FontStyle", 14, "fontstyle", 36},
    {"background", "background", "defaultfont", 9, "BackColor", -501, "background", 24},
    {"foreground", "foreground", "defaultfont", 10, "ForeColor", -513, "foreground", 20},
    {"transparent", "transparent", "defaultfont", 11, "Transparent", 21, "transparent", 40},
    {"link", "link", "Link", 12, "Link", 22, "link", -1},
    {"format", "Format", nullptr, -1, nullptr, -1, nullptr, -1},  // the export calls' argument
    {"thumbnail", nullptr, "Thumbnail", 0, nullptr, -1, nullptr, -1},
    {"move x", "FPTransX", nullptr, -1, "FPTranslateX", 30, "FP_TRANSLATEX", -1},
    {"move y", "FPTransY", nullptr, -1, "FPTranslateY", 31, "FP_TRANSLATEY", -1},
    {"rotate", "FPRotate", nullptr, -1, "FPRotate", 28, "FP_ROTATE", -1},
    {"scale", "FPScale", nullptr, -1, "FPScale", 29, "FP_SCALE", -1},
}};

// The row of one setting; a name that is not in the table is a programming error.
constexpr const FrameSettingPlace& FrameSettingPlaceOf(std::string_view setting) {
    for (const FrameSettingPlace& p : kFrameSettingPlaces)
        if (p.setting == setting) return p;
    throw "unknown frame setting";
}

// The settings-file key of a setting, found while compiling.
consteval const char* SettingsKey(std::string_view setting) { return FrameSettingPlaceOf(setting).settingsKey; }

}  // namespace messenger::settings
