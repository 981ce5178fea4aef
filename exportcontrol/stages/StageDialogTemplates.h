#pragma once
// The export's two dialogs as window-layer templates: the progress dialog (601) and the
// exporters' option dialog (136). Their texts come from ExprRes where it has them.
#include "platform/win/Dialog.h"

namespace exportcontrol {

// Control ids.
inline constexpr int kIdProgressBar = 1036;
inline constexpr int kIdProgressText = 1037;
inline constexpr int kIdProgressCancel = 1076;
inline constexpr int kIdOptionList = 1080;
inline constexpr int kIdOptionMakePage = 1081;
inline constexpr int kIdOptionOpenPage = 1082;

const platform::win::DialogTemplate& ProgressDialogTemplate();
const platform::win::DialogTemplate& EncodeOptionTemplate();

}  // namespace exportcontrol
