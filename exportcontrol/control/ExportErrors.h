#pragma once
// The message each last-error code of the media export shows (the codes: ExportHost.h).
#include <cstdint>
#include <string>

namespace exportcontrol {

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
