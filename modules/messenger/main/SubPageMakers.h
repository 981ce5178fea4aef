#pragma once
// The two parts of the messenger page that its sub-pages' files make: the frame player with
// its input filter, and the modal format dialog. Until those files define them,
// SubPageStandIns.cpp does: a frame player without its own input handling, and a format
// dialog that is cancelled at once.
#include <memory>

#include "frameplayer/StillPlayerInfo.h"
#include "modules/messenger/main/FramePlayerPort.h"
#include "platform/win/WinTypes.h"

class CQVZOProcBase;
namespace panel {
struct CControlPreload;
}
namespace modules {
class ModuleCursors;
}

namespace messenger {

std::unique_ptr<FramePlayerPort> MakeFramePlayer(const frameplayer::STILLPLAYERINFO& setup,
                                                 platform::win::HINSTANCE instance, modules::ModuleCursors* cursors);
// Runs the format dialog over page with the current format; true with the chosen one on OK.
bool RunFormatDialog(CQVZOProcBase* page, int format, panel::CControlPreload* preload, platform::win::HCURSOR hand,
                     int* chosen);

}  // namespace messenger
