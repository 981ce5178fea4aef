/*
 * Makes the hidden host window for one export and creates the export control over its client area.
 * The control's window gets the fixed child id kControlId, whatever id the host itself has.
 */
#include "modules/common/CQvPackWnd.h"

#include "platform/win/User.h"

namespace modules {

namespace win = platform::win;

CQvPackWnd::~CQvPackWnd() { Destroy(); }

bool CQvPackWnd::Create(win::HWND parent, const win::RECT& rect, int id) {
    return CreateHost("QvPackWnd", win::WS_CHILD, rect, parent, id);
}

CQvPack* CQvPackWnd::CreateControl(std::string* error) {
    if (!window()) {
        if (error) *error = "the export control has no host window";
        return nullptr;
    }
    if (!pack_.Create(window(), ClientArea(), error)) return nullptr;
    if (win::HWND w = pack_.Window()) win::SetWindowLongPtr(w, win::GWLP_ID, kControlId);
    return &pack_;
}

}  // namespace modules
