/*
 * Hosts the preview player. Create destroys any earlier host, makes a hidden host window and then
 * a player control in it, using the built-in CPhotoPlayerCtrl when the registered one cannot be
 * made. It then subscribes to the player's events, and OnPlayerEvent turns them into the page's
 * player control bar states.
 */
#include "modules/filemanager/windows/CMgrPlayerWnd.h"

#include "modules/filemanager/CMgrInterface.h"
#include "photoplayer/PhotoPlayerCtrl.h"
#include "photoplayer/PhotoPlayerIdentity.h"
#include "platform/win/User.h"

namespace filemanager {

using namespace platform::dispatch;
namespace win = platform::win;

CMgrPlayerWnd::~CMgrPlayerWnd() { Destroy(); }

bool CMgrPlayerWnd::Create(win::HWND parent, std::string* error) {
    Destroy();
    win::RECT area{};
    if (parent) win::GetClientRect(parent, &area);
    if (!host_.Create(parent, area, win::WS_CHILD)) {
        if (error) *error = "the preview's window cannot be made";
        return false;
    }
    // The registered player; without a registration the one built into the program, as the
    // main page's welcome player does.
    std::string reason;
    if (!host_.CreateControl(&reason, kPlayerId)) {
        // The built-in control is Released right after Attach, before the result is checked, so
        // this function drops its reference on both paths.
        IControlObject* own = new photoplayer::CPhotoPlayerCtrl;
        const bool made = host_.player().Attach(own, host_.window());
        own->Release();
        if (!made) {
            if (error) *error = reason;
            // On failure the host is destroyed, so no empty preview window stays behind.
            host_.Destroy();
            return false;
        }
        // Only the built-in player is given id 11001 and shown here.
        win::SetWindowLongPtr(host_.player().Window(), win::GWLP_ID, kPlayerId);
        win::ShowWindow(host_.player().Window(), win::SW_SHOW);
    }
    host_.player().Advise(this);
    return true;
}

void CMgrPlayerWnd::Destroy() { host_.Destroy(); }

HRESULT CMgrPlayerWnd::QueryInterface(const IID& iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IEventSink) {
        *out = static_cast<IEventSink*>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

// The player's events as the page's playing states: 0 playing, 1 stopped, 2 paused, 3 at
// the end.
void CMgrPlayerWnd::OnPlayerEvent(int id, std::span<const Variant>) {
    // Events that come before SetInterface, or after it is set to null, are dropped.
    if (!page_) return;
    switch (id) {
    case photoplayer::event::kRestart: page_->ResetPlayerControlBar(3); break;
    case photoplayer::event::kStopped: page_->ResetPlayerControlBar(1); break;
    case photoplayer::event::kPaused: page_->ResetPlayerControlBar(2); break;
    case photoplayer::event::kPlaying: page_->ResetPlayerControlBar(0); break;
    default: break;
    }
}

}  // namespace filemanager
