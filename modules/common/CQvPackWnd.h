#pragma once
// The export control's host window: a hidden child made for one export, holding the
// control; destroying the host destroys the control.
#include "modules/common/CQvPack.h"
#include "modules/common/ControlHostWindow.h"

namespace modules {

class CQvPackWnd final : public ControlHostWindow {
public:
    static constexpr int kHostId = 3998;
    static constexpr int kControlId = 100;

    CQvPackWnd() = default;
    ~CQvPackWnd() override;

    // The host "QvPackWnd" (child, not visible) over rect of parent, with that child id.
    bool Create(platform::win::HWND parent, const platform::win::RECT& rect, int id = kHostId);
    // The control in the host's client area: its wrapper, or null when it cannot be made
    // (error says why).
    CQvPack* CreateControl(std::string* error = nullptr);

private:
    platform::win::HWND HostedWindow() const override { return pack_.Window(); }
    void ReleaseControl() override { pack_.Release(); }
    CQvPack pack_;
};

}  // namespace modules
