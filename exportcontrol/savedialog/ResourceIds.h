#pragma once
// Numbers of the ExprRes texts and dialogs the media save dialog and the export stages use.

namespace exportcontrol {

// Texts.
inline constexpr int kStrCaption = 61707;          // caption of every box of the export
inline constexpr int kStrWidthLabel = 61738;       // panel labels 1101, 1102, 1103
inline constexpr int kStrHeightLabel = 61739;
inline constexpr int kStrRateLabel = 61741;
inline constexpr int kStrDefaults = 61742;         // default-values button
inline constexpr int kStrSaveTitle = 61744;        // title of the save dialog
inline constexpr int kStrKeepSquare = 61755;
inline constexpr int kStrNoLetters = 61756;        // a letter typed into a number box
inline constexpr int kStrPageReadOnly = 61790;     // the web page exists and is read-only
inline constexpr int kStrFontFirst = 61807;        // panel face names, 61807 .. 61818
inline constexpr int kStrFilterWav = 61850;
inline constexpr int kStrOptionCaptionRm = 61852;  // option dialog captions
inline constexpr int kStrOptionCaptionMov = 61853;
inline constexpr int kStrOptionFirst = 61854;      // option choices, 61854 .. 61860
inline constexpr int kStrFilterAvi = 61861;
inline constexpr int kStrFilterBmp = 61862;
inline constexpr int kStrFilterRm = 61863;
inline constexpr int kStrFilterWmv = 61865;
inline constexpr int kStrSequenceCount = 61903;    // "%d files" of the sequence dialog
inline constexpr int kStrDiskSpace = 61904;        // "%d MB on %s"; also the base of the render texts
inline constexpr int kStrRenderStatusFirst = 61905;  // 61905 .. 61909
inline constexpr int kStrExportStatusFirst = 61910;  // 61910 .. 61922

// Dialog templates.
inline constexpr int kDlgEncodeOption = 136;
inline constexpr int kDlgSavePanel = 168;
inline constexpr int kDlgSequence = 169;
inline constexpr int kDlgProgress = 601;

// Controls of the save dialog's panel (168).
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
// Controls of the sequence question (169).
inline constexpr int kIdSequenceFolder = 1111;
inline constexpr int kIdSequenceList = 1112;
inline constexpr int kIdSequenceCount = 1113;
// Controls of the progress dialog (601) and the option dialog (136).
inline constexpr int kIdProgressBar = 1036;
inline constexpr int kIdProgressText = 1037;
inline constexpr int kIdProgressCancel = 1076;
inline constexpr int kIdOptionList = 1080;
inline constexpr int kIdOptionMakePage = 1081;
inline constexpr int kIdOptionOpenPage = 1082;

}  // namespace exportcontrol
