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

}  // namespace exportcontrol
