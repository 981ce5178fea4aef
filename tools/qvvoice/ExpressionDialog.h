#pragma once
// The expression and voice-effect dialog the script editor answers the editor's edit
// request with: the expression (by name), its level in percent, close mouth, whether each
// of the three applies, and the four voice effects in percent.
#include <string>
#include <vector>

#include "platform/win/WinTypes.h"
#include "voxbench/EditInfo.h"

namespace qvvoice {

// Control identifiers (tests drive the dialog through them).
enum ExpressionDialogItem {
    kExpressionList = 201,
    kLevelEdit = 202,
    kCloseMouthCheck = 203,
    kApplyExpressionCheck = 211,
    kApplyLevelCheck = 212,
    kApplyCloseMouthCheck = 213,
    kEffectCheck = 221,  // + effect index 0-3
    kEffectEdit = 231,   // + effect index 0-3
};

inline constexpr const char* kExpressionDialogTitle = "Expression and voice effects";
// In the order of the edit record's effect bits.
inline constexpr const char* kEffectNames[4] = {"Pitch", "Resample", "Comb", "Echo"};

// Shows the dialog with `info` as the editor filled it; on OK writes the choice back
// (levels and effect values clamped to 0-100) and answers true.
bool RunExpressionDialog(platform::win::HWND owner, const std::vector<std::string>& names, YKEDITINFO* info);

}  // namespace qvvoice
