#pragma once
// The messenger page's children by mapping code.
#include <array>

namespace messenger {

enum MsgCommand : int {
    kCmdMore = 0, kCmdBrowse, kCmdTjm, kCmdTps, kCmdFrame, kCmdFormat, kCmdLoop, kCmdLoopLabel, kCmdAutoPlay,
    kCmdAutoPlayLabel, kCmdSaveDefault, kCmdSaveDefaultLabel, kCmdSave, kCmdSaveLabel, kCmdSend, kCmdSendLabel,
    kCmdBack, kCmdBackLabel, kCmdHelp, kCmdMini, kCmdClose, kCmdHead, kCmdIcon, kCmdHome, kCmdZoom, kCmdRotate,
    kCmdMove,
};

// "Browse" is the frame area that holds the frame player and the HTML view; codes 23 to 26
// are the frame player's edit buttons.
inline constexpr std::array<const char*, 27> kMsgChildren{
    "More",  "Browse",  "Tjm",  "Tps",  "Frame", "Format", "%Loop",  "#Loop", "%AutoPlay",
    "#AutoPlay", "SaveD", "#SaveD", "Save", "#Save", "Send", "#Send", "Back",   "#Back",
    "HElP",  "MINI",    "CLOSE", "#head", "#ico", "@1home", "@1zoom", "@1rotate", "@1move",
};

}  // namespace messenger
