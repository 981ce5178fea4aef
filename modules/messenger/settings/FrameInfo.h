#pragma once
// A frame's own ini file (N.ini beside its layout N.cnt, section [FrameInfo]) as the
// messenger reads it: the frame's name, pictures and files, and its default font.
#include <string>

#include "common/JoinedRecord.h"

namespace messenger::settings {

// The font a frame has when its ini names none: face, size, style, background,
// foreground, transparent joined by "||".
constexpr const char* kDefaultFrameFont = common::kDefaultFrameFont;
constexpr const char* kFrameInfoSection = "FrameInfo";
constexpr const char* kNotFound = "Not found";

struct FrameInfo {
    std::string thumbnail = kNotFound;
    std::string name = kNotFound;
    std::string content = kNotFound;
    std::string image = ".jpg";
    std::string region = kNotFound;
    std::string mask;
    std::string link;  // never filled
    std::string face = "Arial";  // at most kMaxFaceLength characters
    int size = 180;
    int style = 0;
    int background = 0;
    int foreground = 65536;
    int transparent = 1;
};

constexpr size_t kMaxFaceLength = 31;

// Reads `iniPath` into `info`. False (info untouched) when the path is empty or names no
// readable file. A defaultfont of fewer than six fields takes the missing ones from
// `defaultFont`; number fields are read as decimal numbers (0 when they are none).
bool GetFrameInfo(const std::string& iniPath, FrameInfo& info, const std::string& defaultFont = kDefaultFrameFont);

// A decimal number as the profile reader takes it: leading blanks, a sign, digits; 0 when
// there are none; `fallback` when the digits do not fit an int.
int ReadDecimal(const std::string& text, int fallback);

}  // namespace messenger::settings
