#pragma once
// The card page's command table: the children of its layout "1.cnt" by code.
#include <array>

#include "panel/content/CntMapping.h"

namespace card::main {

enum CardCommand {
    kCmdMore = 0, kCmdBrowse = 1, kCmdChooseCard = 2, kCmdChooseModel = 3, kCmdChooseScript = 4, kCmdPreview = 5,
    kCmdMusic = 6, kCmdMusicList = 7, kCmdMusicTitle = 8, kCmdEffect = 9, kCmdEffectList = 10,
    kCmdEffectTitle = 11, kCmdLoop = 12, kCmdLoopTitle = 13, kCmdAutoPlay = 14, kCmdAutoPlayTitle = 15,
    kCmdSaveDefault = 16, kCmdSaveDefaultTitle = 17, kCmdSave = 18, kCmdSaveTitle = 19, kCmdSend = 20,
    kCmdSendTitle = 21, kCmdHelp = 22, kCmdMini = 23, kCmdClose = 24, kCmdBack = 25, kCmdBackTitle = 26,
    kCmdFontTool = 27, kCmdReset = 28, kCmdHead = 29,
};
inline constexpr int kCardCommandCount = 30;

// The rows in table order (codes 0 to 21, 25, 26, 22, 23, 24, 27, 28, 29), ended by the
// end row; child indexes -1 until bound.
std::array<panel::CCntMapping, kCardCommandCount + 1> CardCommandTable();

// The child name of a command code; null for codes outside the table.
const char* CardCommandChild(int code);
// The code of a child name (case ignored); -1 when it is none of the table's.
int CardCommandOf(const char* child);

}  // namespace card::main
