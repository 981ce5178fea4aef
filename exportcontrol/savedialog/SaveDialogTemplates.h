#pragma once
// The media save dialog's panel (168) and the existing-sequence question (169) as
// window-layer templates. Their texts come from ExprRes where it has them.
#include "platform/win/Dialog.h"

namespace exportcontrol {

// Panel controls.
inline constexpr int kIdPanelTitle = 1100;
inline constexpr int kIdWidthLabel = 1101;
inline constexpr int kIdHeightLabel = 1102;
inline constexpr int kIdRateLabel = 1103;
inline constexpr int kIdKeepSquare = 1104;
inline constexpr int kIdDefaults = 1105;
inline constexpr int kIdWidthCopy = 1106;
inline constexpr int kIdHeightCopy = 1107;
inline constexpr int kIdUnitLabel = 1108;
inline constexpr int kIdRateCopy = 1110;
inline constexpr int kIdWidthEdit = 1039;
inline constexpr int kIdHeightEdit = 1040;
inline constexpr int kIdRateEdit = 1041;
// Sequence question controls.
inline constexpr int kIdSequenceFolder = 1111;
inline constexpr int kIdSequenceList = 1112;
inline constexpr int kIdSequenceCount = 1113;

const platform::win::DialogTemplate& SavePanelTemplate();
const platform::win::DialogTemplate& SequenceDialogTemplate();

}  // namespace exportcontrol
