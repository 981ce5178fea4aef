/*
 * Keeps at most one album window. Create first closes any earlier window, then builds a new one
 * and sets it up with the stored preselection. The panel keeps that window until Close or its own
 * destruction.
 */
#include "modules/filemanager/windows/CAlbumPanel.h"

#include "platform/win/User.h"

namespace filemanager {

namespace win = platform::win;

CAlbumPanel::~CAlbumPanel() { Close(); }

CMgrAlbumWnd* CAlbumPanel::Create(win::HWND parent, const std::string& programFolder, std::string* error) {
    Close();
    auto window = std::make_unique<CMgrAlbumWnd>();
    // On failure the old window is already closed and nothing new is kept, so albumWindow() gives
    // null until the next successful Create.
    if (!window->Create(parent, kind_, programFolder, error)) return nullptr;
    // The script album starts behind the model album.
    if (kind_ == AlbumKind::Scripts) window->Show(win::SW_HIDE);
    window->SetUp(preselection_ ? &*preselection_ : nullptr);
    window_ = std::move(window);
    return window_.get();
}

void CAlbumPanel::Show(int command) {
    if (window_) window_->Show(command);
}

void CAlbumPanel::PreSelect(const std::string& folder, const std::string& file) {
    preselection_ = AlbumPreselection{folder, file};
}

void CAlbumPanel::Close() { window_.reset(); }

}  // namespace filemanager
