#pragma once
// The file manager's preview: a hidden window holding the photo player (id 11001), whose
// playing states become the page's play, stop and pause buttons.
#include <span>
#include <string>

#include "modules/common/CPhotoPlayerWnd.h"
#include "platform/dispatch/Interfaces.h"

class CMgrInterface;

namespace filemanager {

class CMgrPlayerWnd final : private platform::dispatch::IEventSink {
public:
    static constexpr int kPlayerId = 11001;

    CMgrPlayerWnd() = default;
    ~CMgrPlayerWnd();
    CMgrPlayerWnd(const CMgrPlayerWnd&) = delete;
    CMgrPlayerWnd& operator=(const CMgrPlayerWnd&) = delete;

    // The hidden window over parent's client area (id 0) and the visible player over it (the
    // registered one, else the one built into the program); false with a one-line reason
    // when either cannot be made.
    bool Create(platform::win::HWND parent, std::string* error = nullptr);
    void Destroy();

    void SetInterface(CMgrInterface* page) { page_ = page; }
    photoplayer::QVPhotoPlayer& player() { return host_.player(); }
    platform::win::HWND window() const { return host_.window(); }

    // One event of the player, as it arrives.
    void OnPlayerEvent(int id, std::span<const platform::dispatch::Variant> args);

private:
    platform::dispatch::HRESULT QueryInterface(const platform::dispatch::IID& iid, void** out) override;
    uint32_t AddRef() override { return 2; }
    uint32_t Release() override { return 1; }
    void OnEvent(platform::dispatch::DISPID id, std::span<const platform::dispatch::Variant> args) override {
        OnPlayerEvent(int(id), args);
    }

    modules::CPhotoPlayerWnd host_;
    CMgrInterface* page_ = nullptr;
};

}  // namespace filemanager
