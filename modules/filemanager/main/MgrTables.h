#pragma once
// The file manager page's fixed tables: its commands by child, the export choices, the
// overwrite question's buttons, its string ids and its built-in string table.
#include <array>
#include <cstdint>

#include "panel/content/CntMapping.h"

namespace filemanager {

// Mapping codes of the page's children.
enum MgrCommand : int32_t {
    kCmdMore = 0, kCmdHelp, kCmdMini, kCmdClose, kCmdWww, kCmdModelTab, kCmdScriptTab, kCmdTabArea, kCmdPreview,
    kCmdPlay, kCmdStop, kCmdPause, kCmdAlbum, kCmdSend1, kCmdSend2, kCmdApply, kCmdInsert, kCmdSave, kCmdBack,
    kCmdExport, kCmdComboAnchor, kCmdComboField,
    kCmdCount
};

// The table PreprocessMapping binds (it writes the child indexes into it): a fresh copy per
// start. "apply" is optional.
std::array<panel::CCntMapping, kCmdCount + 1> CommandTable();

struct ExportChoice {
    int text;       // string id
    int16_t media;  // the export control's media type
};
// In combo order; the first is selected at start.
inline constexpr std::array<ExportChoice, 6> kExportChoices{{
    {11010, 4}, {11011, 2}, {11009, 1}, {11013, 5}, {11012, 6}, {11015, 9}}};
inline constexpr int16_t kStartMedia = 4;

// String ids.
namespace text {
inline constexpr int kScriptFilter = 11000, kModelFilter = 11001, kImageFilter = 11002, kWaveFilter = 11003,
                     kOverwrite = 11004, kPublishRefused = 11005, kSelectModel = 11006, kSelectScript = 11007,
                     kSelectBoth = 11008, kLoadFailed = 11014, kComboFont = 11016, kComboFontSize = 11017,
                     kComboHeight = 11018, kSelectToExport = 11019, kExportFailed = 11020, kExported = 11021,
                     kCopyFailed = 11022, kNoCategory = 11023;
}

// The module's own strings (the resource bundle's text wins unless it is missing or starts
// with "*").
extern const char* const kMgrStrings;

}  // namespace filemanager
