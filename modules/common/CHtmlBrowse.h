#pragma once
// The modules' HTML view. Our pages are written to files and shown in the user's browser
// (through the opener, which follows the desktop's ".htm" handler); the view itself, in the
// page, shows a still of the page's talking head: the model's first frame drawn by the
// render kernel's player. The browser's page is outside our reach, so the player object
// inside it cannot be halted or resumed (those answer 0).
#include <memory>
#include <string>

#include "modules/common/IHtmlView.h"

class CQVZOProcBase;

namespace photoplayer {
class PhotoFacePlayer;
}

namespace modules {

class CHtmlBrowse final : public IHtmlView {
public:
    // The framework's first-pane identifier the pages give the view.
    static constexpr int kViewId = 0xE900;

    CHtmlBrowse();
    ~CHtmlBrowse() override;
    CHtmlBrowse(const CHtmlBrowse&) = delete;
    CHtmlBrowse& operator=(const CHtmlBrowse&) = delete;

    // The view window (style passed on unchanged) over rect of parent; owner gives the main
    // window for the keys. False when the window cannot be made.
    bool Create(CQVZOProcBase* owner, platform::win::HWND parent, const platform::win::RECT& rect,
                platform::win::DWORD style, int id = kViewId);
    // The model whose first frame the view shows; false when the kernel cannot load it
    // (the view then shows its plain background).
    bool ShowModel(const std::string& modelPath);
    bool ShowsModel() const;
    const std::string& page() const { return page_; }

    bool Navigate(const std::string& page, std::string* error = nullptr) override;
    void Refresh() override;
    int AccessPlayerObject(int action) override;
    platform::win::HWND Window() const override { return window_; }
    // Esc: a cancel command to the main window; F1: the main window gets the focus and the
    // key's release. Both are consumed; anything else is not.
    bool PreTranslateMessage(platform::win::MSG* message) override;

private:
    static platform::win::LRESULT Procedure(platform::win::HWND h, platform::win::UINT msg, platform::win::WPARAM w,
                                            platform::win::LPARAM l);
    platform::win::HWND MainWindow() const;

    CQVZOProcBase* owner_ = nullptr;
    platform::win::HWND window_ = nullptr;
    std::unique_ptr<photoplayer::PhotoFacePlayer> player_;
    std::string page_;
};

}  // namespace modules
