#pragma once
// The album control's host window: makes the control over its client area and turns the
// control's events into the owner page's album call-backs.
#include <span>

#include "modules/common/CAlbum.h"
#include "modules/common/CInterface.h"
#include "modules/common/ControlHostWindow.h"

namespace modules {

class CAlbumWnd final : public ControlHostWindow, private platform::dispatch::IEventSink {
public:
    // The host's and the control's child identifier in the card module's pages.
    static constexpr int kCardAlbumId = 3997;

    CAlbumWnd() = default;
    ~CAlbumWnd() override;

    // The host "AlbumWnd" (visible child, id) over rect of parent, then the album control
    // ("AlbumOcx") filling it, reporting to owner (which must outlive this window). False
    // with a one-line reason when the host (window) or the control cannot be made.
    bool Create(platform::win::HWND parent, const platform::win::RECT& rect, int id, CInterface* owner,
                std::string* error = nullptr);
    CAlbum& album() { return album_; }

    // One event of the album control, as it arrives.
    void OnAlbumEvent(int id, std::span<const platform::dispatch::Variant> args);

private:
    platform::win::HWND HostedWindow() const override { return album_.Window(); }
    void ReleaseControl() override { album_.Release(); }

    platform::dispatch::HRESULT QueryInterface(const platform::dispatch::IID& iid, void** out) override;
    uint32_t AddRef() override { return 2; }
    uint32_t Release() override { return 1; }
    void OnEvent(platform::dispatch::DISPID id, std::span<const platform::dispatch::Variant> args) override {
        OnAlbumEvent(int(id), args);
    }

    CAlbum album_;
    CInterface* owner_ = nullptr;
};

}  // namespace modules
