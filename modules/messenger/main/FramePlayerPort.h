#pragma once
// The frame player as the messenger page drives it: the format 4 preview in the page's
// frame area, whose head the user moves, turns and zooms.
#include <string>

#include "frameplayer/FrameEditInfo.h"
#include "platform/win/WinTypes.h"

namespace messenger {

class FramePlayerPort {
public:
    virtual ~FramePlayerPort() = default;
    // Makes the player's window as a child of parent; non-zero on success.
    virtual int Create(platform::win::HWND parent, platform::win::DWORD style) = 0;
    virtual void Show(int cmdShow) = 0;
    virtual void Stop() = 0;
    // Non-zero when loaded.
    virtual int LoadTJM(const std::string& path) = 0;
    virtual int LoadTPS(const std::string& path) = 0;
    virtual frameplayer::FRAMEEDITINFO GetEditInfo() const = 0;
    virtual void SetEditInfo(const frameplayer::FRAMEEDITINFO& info) = 0;
    virtual void ResetEditInfo() = 0;
    // The drag mode: 0 home, 1 rotate, 2 move, 3 zoom.
    virtual void SetEditMode(int mode) = 0;
    virtual void SendKeyDown(int mode, int key) = 0;
};

}  // namespace messenger
