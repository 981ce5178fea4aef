#pragma once
// The last-error codes of the media export and the message each one shows.
#include <cstdint>
#include <string>

namespace exportcontrol {

enum ExportErrorCode : int16_t {
    kExportSucceeded = 0,
    kExportFailed = 1,  // failed or cancelled, or a page opened after a WMV or RealMedia export
    // 2 to 18: the code the render kernel or an exporter last reported
    kResourcesMissing = 19,
    kModelOrScriptMissing = 20,
};

// What ShowExportError shows for a code: a literal text in a box with the control's own
// caption, a resource string in a box with the resource caption, or nothing.
struct ExportErrorMessage {
    enum class Kind { None, Literal, Resource } kind = Kind::None;
    std::string text;      // Literal
    uint32_t stringId = 0; // Resource
};
ExportErrorMessage MessageForExportError(int code);

// The caption of the control's own boxes (the library's title).
inline constexpr const char* kControlCaption = "QvPack";

}  // namespace exportcontrol
