#pragma once
// One of the file manager's two album panels: it remembers a preselection and owns the
// album window while the page is current.
#include <memory>
#include <optional>
#include <string>

#include "modules/filemanager/windows/CMgrAlbumWnd.h"

namespace filemanager {

class CAlbumPanel {
public:
    explicit CAlbumPanel(AlbumKind kind) : kind_(kind) {}
    ~CAlbumPanel();
    CAlbumPanel(const CAlbumPanel&) = delete;
    CAlbumPanel& operator=(const CAlbumPanel&) = delete;

    // The album window over parent's client area, set up and left hidden; null (error says
    // why) when it cannot be made. A window made before is closed first.
    CMgrAlbumWnd* Create(platform::win::HWND parent, const std::string& programFolder, std::string* error = nullptr);
    // A ShowWindow command for the album window and its control.
    void Show(int command);
    // The file the album selects when it is next made.
    void PreSelect(const std::string& folder, const std::string& file);
    // Deletes the album window.
    void Close();

    CMgrAlbumWnd* albumWindow() const { return window_.get(); }
    AlbumKind kind() const { return kind_; }
    const std::optional<AlbumPreselection>& preselection() const { return preselection_; }

private:
    AlbumKind kind_;
    std::optional<AlbumPreselection> preselection_;
    std::unique_ptr<CMgrAlbumWnd> window_;
};

}  // namespace filemanager
