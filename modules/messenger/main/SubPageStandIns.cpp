/*
 * Supplies the frame player and the format dialog that the page's parts ask for. The player is a
 * thin port that forwards each call to a still player built from the set-up. The format dialog
 * returns false at once, as a cancel would.
 */
#include "frameplayer/StillPlayer.h"
#include "modules/messenger/main/SubPageMakers.h"

namespace messenger {

namespace win = platform::win;

namespace {

class StillPlayerPort final : public FramePlayerPort {
public:
    StillPlayerPort(const frameplayer::STILLPLAYERINFO& setup, win::HINSTANCE instance) : player_(&setup, instance) {}
    int Create(win::HWND parent, win::DWORD style) override { return player_.Create(parent, style); }
    void Show(int cmdShow) override { player_.Show(cmdShow); }
    void Stop() override { player_.Stop(); }
    int LoadTJM(const std::string& path) override { return player_.LoadTJM(path.c_str(), 1); }
    int LoadTPS(const std::string& path) override { return player_.LoadTPS(path.c_str(), 1); }
    // The player fills a default-made info through a pointer, and the port hands it back by value.
    frameplayer::FRAMEEDITINFO GetEditInfo() const override {
        frameplayer::FRAMEEDITINFO info;
        player_.GetEditInfo(&info);
        return info;
    }
    void SetEditInfo(const frameplayer::FRAMEEDITINFO& info) override { player_.SetEditInfo(&info); }
    void ResetEditInfo() override { player_.ResetEditInfo(); }
    // Edit modes are ignored, so the player keeps only the input handling it has by itself.
    void SetEditMode(int) override {}
    void SendKeyDown(int mode, int key) override { player_.SendKeyDown(mode, key); }

private:
    frameplayer::CStillPlayer player_;
};

}  // namespace

std::unique_ptr<FramePlayerPort> MakeFramePlayer(const frameplayer::STILLPLAYERINFO& setup, win::HINSTANCE instance) {
    return std::make_unique<StillPlayerPort>(setup, instance);
}

bool RunFormatDialog(CQVZOProcBase*, int, panel::CControlPreload*, int*) { return false; }

}  // namespace messenger
