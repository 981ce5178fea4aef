#pragma once
// The main page's welcome player: a window over the "#welcome" child that holds the
// photo-player control (child 1001) and passes the control's events to the main page.
// Until the control has its model, the window shows the face at rest itself: the model's
// photo, fitted between black bars as the player shows it, read when the window is made,
// so that the face is there in the window's first picture.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "photoplayer/QVPhotoPlayer.h"
#include "platform/dispatch/Interfaces.h"
#include "platform/win/Gdi.h"

namespace mainapp {

class WelcomePlayerPanel final : public platform::dispatch::IEventSink {
public:
    static constexpr int kPlayerId = 1001;
    // (event id, code or first long, time, ...) as the control fires them.
    using EventHandler = std::function<void(int id, std::span<const platform::dispatch::Variant> args)>;

    explicit WelcomePlayerPanel(EventHandler handler) : handler_(std::move(handler)) {}
    ~WelcomePlayerPanel();

    // Makes the window at `rect` of `parent` and the control in it, set up as the main page
    // wants it, with the photo of `model` shown until Load; false with a reason when the
    // window or the control cannot be made (a model without a readable photo leaves the
    // window black).
    bool Create(platform::win::HWND parent, const platform::win::RECT& rect, const std::string& model,
                std::string* error);
    // Gives the control its model and script; the control shows the face from then on.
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
    static platform::win::LRESULT WindowProc(platform::win::HWND hwnd, platform::win::UINT message,
                                             platform::win::WPARAM w, platform::win::LPARAM l);
    // The photo of the model at rest as a device-independent bitmap; false when it has none.
    bool ReadPhoto(const std::string& model);
    void PaintPhoto(platform::win::HDC dc) const;

    EventHandler handler_;
    platform::win::BITMAPINFO photoInfo_{};
    std::vector<uint8_t> photoBits_;
    int photoWidth_ = 0, photoHeight_ = 0;
    photoplayer::QVPhotoPlayer player_;
    platform::win::HWND window_ = nullptr;
};

}  // namespace mainapp
