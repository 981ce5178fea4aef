#pragma once
// The main page's welcome player: a window over the "#welcome" child that holds the
// photo-player control (child 1001) and passes the control's events to the main page.
#include <functional>
#include <memory>
#include <string>

#include "photoplayer/QVPhotoPlayer.h"
#include "platform/dispatch/Interfaces.h"

namespace mainapp {

class WelcomePlayerPanel final : public platform::dispatch::IEventSink {
public:
    static constexpr int kPlayerId = 1001;
    // (event id, code or first long, time, ...) as the control fires them.
    using EventHandler = std::function<void(int id, std::span<const platform::dispatch::Variant> args)>;

    explicit WelcomePlayerPanel(EventHandler handler) : handler_(std::move(handler)) {}
    ~WelcomePlayerPanel();

    // Makes the window at `rect` of `parent` and the control in it, set up as the main page
    // wants it; false with a reason when either cannot be made.
    bool Create(platform::win::HWND parent, const platform::win::RECT& rect, std::string* error);
    void Load(const std::string& model, const std::string& script);
    void Destroy();
    photoplayer::QVPhotoPlayer& player() { return player_; }
    platform::win::HWND window() const { return window_; }

    // IEventSink (the panel lives as long as the page's player; the references are not
    // counted).
    platform::dispatch::HRESULT QueryInterface(const platform::dispatch::IID& iid, void** out) override;
    uint32_t AddRef() override { return 2; }
    uint32_t Release() override { return 1; }
    void OnEvent(platform::dispatch::DISPID id, std::span<const platform::dispatch::Variant> args) override;

private:
    EventHandler handler_;
    photoplayer::QVPhotoPlayer player_;
    platform::win::HWND window_ = nullptr;
};

}  // namespace mainapp
