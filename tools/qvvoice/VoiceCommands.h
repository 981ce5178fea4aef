#pragma once
// The script editor's commands (command bar buttons and shortcuts) and the play commands
// the editor's Space key sends to its top window.
#include "platform/win/WinTypes.h"

namespace qvvoice {

enum VoiceCommand {
    kCmdOpen = 1001,
    kCmdSave = 1002,
    kCmdSaveAs = 1003,
    kCmdRecord = 1004,
    kCmdPlay = 1005,
    kCmdStop = 1006,
    kCmdCut = 1007,
    kCmdCopy = 1008,
    kCmdPaste = 1009,
    kCmdDelete = 1010,
    kCmdUndo = 1011,
    kCmdLipSync = 1012,
    kCmdExpression = 1013,
    // From the editor's Space key.
    kCmdPlayAll = 507,
    kCmdStopAll = 508,
    kCmdPlaySelection = 511,
    kCmdStopSelection = 523,
};

struct CommandButton {
    VoiceCommand command;
    const char* label;  // with its shortcut
};

inline constexpr CommandButton kCommandBar[] = {
    {kCmdOpen, "Open Ctrl+O"},     {kCmdSave, "Save Ctrl+S"},      {kCmdSaveAs, "Save as F12"},
    {kCmdRecord, "Rec Ctrl+R"},    {kCmdPlay, "Play F5"},          {kCmdStop, "Stop Esc"},
    {kCmdCut, "Cut Ctrl+X"},       {kCmdCopy, "Copy Ctrl+C"},      {kCmdPaste, "Paste Ctrl+V"},
    {kCmdDelete, "Delete Del"},    {kCmdUndo, "Undo Ctrl+Z"},      {kCmdLipSync, "Lip-sync Ctrl+L"},
    {kCmdExpression, "Expression Ctrl+E"},
};

}  // namespace qvvoice
