#include "mainapp/WelcomePlayerPanel.h"

#include "photoplayer/PhotoPlayerCtrl.h"
#include "platform/dispatch/ControlBase.h"
#include "platform/win/User.h"

namespace mainapp {

namespace win = platform::win;
using namespace platform::dispatch;

WelcomePlayerPanel::~WelcomePlayerPanel() { Destroy(); }

bool WelcomePlayerPanel::Create(win::HWND parent, const win::RECT& rect, std::string* error) {
    Destroy();
    win::WNDCLASS wc;
    if (!win::GetClassInfo(nullptr, "QvWelcomePlayer", &wc)) {
        wc = win::WNDCLASS{};
        wc.lpfnWndProc = win::DefWindowProc;
        wc.lpszClassName = "QvWelcomePlayer";
        win::RegisterClass(wc);
    }
    window_ = win::CreateWindowEx(0, "QvWelcomePlayer", "", win::WS_CHILD | win::WS_CLIPCHILDREN, rect.left, rect.top,
                                  rect.width(), rect.height(), parent, nullptr, nullptr, nullptr);
    if (!window_) {
        if (error) *error = "the welcome player's window cannot be made";
        return false;
    }
    // The registered control; without a registration the one built into the program.
    std::string reason;
    if (!player_.Create(window_, &reason)) {
        IControlObject* own = new photoplayer::CPhotoPlayerCtrl;
        const bool made = player_.Attach(own, window_);
        own->Release();
        if (!made) {
            if (error) *error = reason;
            Destroy();
            return false;
        }
    }
    win::SetWindowLongPtr(player_.Window(), win::GWLP_ID, kPlayerId);
    player_.Advise(this);
    player_.SetBorderStyle(0);
    player_.SetSetting2(0);
    player_.SetSetting1(0);
    player_.SetSetting46(99);
    player_.SetSetting55(1);
    player_.SetSetting40(0);
    win::ShowWindow(window_, win::SW_SHOW);
    win::ShowWindow(player_.Window(), win::SW_SHOW);
    return true;
}

void WelcomePlayerPanel::Load(const std::string& model, const std::string& script) {
    player_.LoadModel(model);
    player_.LoadScript(script);
}

void WelcomePlayerPanel::Destroy() {
    if (player_.IsCreated()) player_.Stop();
    player_.Release();
    if (window_ && win::IsWindow(window_)) win::DestroyWindow(window_);
    window_ = nullptr;
}

HRESULT WelcomePlayerPanel::QueryInterface(const IID& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IEventSink) return E_NOINTERFACE;
    *out = static_cast<IEventSink*>(this);
    return S_OK;
}

void WelcomePlayerPanel::OnEvent(DISPID id, std::span<const Variant> args) {
    if (handler_) handler_(int(id), args);
}

}  // namespace mainapp
