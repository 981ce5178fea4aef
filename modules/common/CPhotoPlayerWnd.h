#pragma once
// The photo player's host window: a child holding the photo-player control (through the
// player's own wrapper) over its client area.
#include "modules/common/ControlHostWindow.h"
#include "photoplayer/QVPhotoPlayer.h"

namespace modules {

class CPhotoPlayerWnd final : public ControlHostWindow {
public:
    static constexpr int kControlId = 4000;

    CPhotoPlayerWnd() = default;
    ~CPhotoPlayerWnd() override;

    // The host (child with `style`) over rect of parent.
    bool Create(platform::win::HWND parent, const platform::win::RECT& rect, platform::win::DWORD style);
    // The control in the client area (child id `id`), shown; false with a one-line reason.
    bool CreateControl(std::string* error = nullptr, int id = kControlId);
    photoplayer::QVPhotoPlayer& player() { return player_; }

private:
    platform::win::HWND HostedWindow() const override { return player_.Window(); }
    void ReleaseControl() override { player_.Release(); }
    photoplayer::QVPhotoPlayer player_;
};

}  // namespace modules
