#pragma once
// The parts the messenger page makes and runs but does not own the working of: the frame
// player, the HTML view, the format dialog and the file dialogs. The page takes them from
// one maker, so that each can be replaced on its own.
#include <memory>
#include <string>

#include "frameplayer/StillPlayerInfo.h"
#include "modules/common/EditorLaunch.h"
#include "modules/common/IHtmlView.h"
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

class MsgPageParts {
public:
    virtual ~MsgPageParts() = default;
    // A frame player of that set-up (not yet created) whose edit modes show the module's
    // cursors; null when none can be made.
    virtual std::unique_ptr<FramePlayerPort> MakePlayer(const frameplayer::STILLPLAYERINFO& setup,
                                                        platform::win::HINSTANCE instance,
                                                        modules::ModuleCursors* cursors) = 0;
    // The view of formats 1 and 2, made over rect of parent; null when it cannot be made.
    virtual std::unique_ptr<modules::IHtmlView> MakeHtmlView(CQVZOProcBase* owner, platform::win::HWND parent,
                                                             const platform::win::RECT& rect,
                                                             platform::win::DWORD style, int id) = 0;
    // The format dialog run modally over page with the current format and the module's
    // hand cursor over its buttons; true with the chosen format after OK.
    virtual bool RunFormatDialog(CQVZOProcBase* page, int format, panel::CControlPreload* preload,
                                 platform::win::HCURSOR hand, int* chosen) = 0;
    // The save dialog (overwrite prompt, not resizable): filter in the module's string
    // form ("CAB Files(*.cab)|*.cab||"), default extension, first folder. False on cancel.
    virtual bool ChooseSaveFile(platform::win::HWND owner, const std::string& filter, const char* defaultExt,
                                const std::string& folder, std::string* chosen) = 0;
    // The file dialogs of editor requests.
    virtual modules::LaunchFileChooser* LaunchChooser() = 0;
};

// The module's own parts: the frame player, the HTML view, the format dialog and the
// system file dialogs.
std::unique_ptr<MsgPageParts> MakeMessengerParts();

}  // namespace messenger
