// The messenger page's frame player (with the messenger's input filter) and its format
// dialog, as the page makes them.
#include "modules/messenger/main/SubPageMakers.h"

#include "modules/common/ModuleStrings.h"
#include "modules/messenger/main/MessengerStrings.h"
#include "modules/messenger/subpages/CFormatDialog.h"
#include "modules/messenger/subpages/CMsgStillPlayer.h"

namespace messenger {

namespace win = platform::win;

namespace {

// Adapts the messenger's frame player to the page's FramePlayerPort: each call goes straight to
// the owned player, which takes the setup by address and the paths as C strings.
class MsgStillPlayerPort final : public FramePlayerPort {
public:
    MsgStillPlayerPort(const frameplayer::STILLPLAYERINFO& setup, win::HINSTANCE instance, modules::ModuleCursors* cursors)
        : player_(&setup, instance, cursors) {}
    int Create(win::HWND parent, win::DWORD style) override { return player_.Create(parent, style); }
    void Show(int cmdShow) override { player_.Show(cmdShow); }
    void Stop() override { player_.Stop(); }
    int LoadTJM(const std::string& path) override { return player_.LoadTJM(path.c_str(), 1); }
    int LoadTPS(const std::string& path) override { return player_.LoadTPS(path.c_str(), 1); }
    // Fills a default-constructed info through the player's out parameter and returns it by value.
    frameplayer::FRAMEEDITINFO GetEditInfo() const override {
        frameplayer::FRAMEEDITINFO info;
        player_.GetEditInfo(&info);
        return info;
    }
    void SetEditInfo(const frameplayer::FRAMEEDITINFO& info) override { player_.SetEditInfo(&info); }
    void ResetEditInfo() override { player_.ResetEditInfo(); }
    // The mode goes to the player's input filter and decides what the next left drag does.
    void SetEditMode(int mode) override { player_.setEditMode(mode); }
    void SendKeyDown(int mode, int key) override { player_.SendKeyDown(mode, key); }

private:
    subpages::CMsgStillPlayer player_;
};

}  // namespace

std::unique_ptr<FramePlayerPort> MakeFramePlayer(const frameplayer::STILLPLAYERINFO& setup, win::HINSTANCE instance,
                                                 modules::ModuleCursors* cursors) {
    return std::make_unique<MsgStillPlayerPort>(setup, instance, cursors);
}

// The module strings are built from kMessengerStrings and the module path, and they live as long
// as the dialog. The function returns true only after ok. chosen may be null and is written only
// in that case, so a cancelled run leaves it untouched.
bool RunFormatDialog(CQVZOProcBase* page, int format, panel::CControlPreload* preload, win::HCURSOR hand, int* chosen) {
    const modules::ModuleStrings strings(kMessengerStrings, CQVZOProcBase::m_tszModulePath);
    subpages::CFormatDialog dialog(format, preload, &strings);
    dialog.SetHandCursor(hand);
    if (dialog.DoModal(page) != win::IDOK) return false;
    if (chosen) *chosen = dialog.format();
    return true;
}

}  // namespace messenger
