/*
 * Makes the photo player's host window, then puts the player's control in it. CreateControl needs
 * the host from Create first and refuses with a reason otherwise.
 */
#include "modules/common/CPhotoPlayerWnd.h"

#include "platform/win/User.h"

namespace modules {

namespace win = platform::win;

CPhotoPlayerWnd::~CPhotoPlayerWnd() { Destroy(); }

bool CPhotoPlayerWnd::Create(win::HWND parent, const win::RECT& rect, win::DWORD style) {
    return CreateHost("PhotoPlayerWnd", style, rect, parent, 0);
}

bool CPhotoPlayerWnd::CreateControl(std::string* error, int id) {
    if (!window()) {
        if (error) *error = "the photo player has no host window";
        return false;
    }
    if (!player_.Create(window(), error)) return false;
    if (win::HWND w = player_.Window()) {
        // The player's Create takes no child id, so the caller's id is set on its window
        // afterwards.
        win::SetWindowLongPtr(w, win::GWLP_ID, id);
        win::ShowWindow(w, win::SW_SHOW);
    }
    return true;
}

}  // namespace modules
