#pragma once
// The modules' HTML view: shows one of our generated pages inside the module page the way
// its recipient sees it, drawn by our own code from the page's text (PageLook): the page
// colour, the card picture, the paragraphs, the play, pause and stop pictures, and the
// photo-player control in the head's box speaking the chosen model and script. The
// desktop's browser opens the page only when the user asks (the link at the bottom).
#include <memory>
#include <string>
#include <vector>

#include "modules/common/CPhotoPlayerWnd.h"
#include "modules/common/IHtmlView.h"
#include "modules/common/PageLook.h"

class CQVZOProcBase;

namespace modules {

class CHtmlBrowse final : public IHtmlView {
public:
    // The framework's first-pane identifier the pages give the view.
    static constexpr int kViewId = 0xE900;
    // Largest page read.
    static constexpr uint64_t kMaxPageBytes = uint64_t(4) << 20;
    // The text of the link that opens the page in the desktop's browser.
    static constexpr const char* kBrowserLink = "Open in the web browser";

    CHtmlBrowse();
    ~CHtmlBrowse() override;
    CHtmlBrowse(const CHtmlBrowse&) = delete;
    CHtmlBrowse& operator=(const CHtmlBrowse&) = delete;

    // The view window (style passed on unchanged) over rect of parent; owner gives the main
    // window for the keys. False when the window cannot be made.
    bool Create(CQVZOProcBase* owner, platform::win::HWND parent, const platform::win::RECT& rect,
                platform::win::DWORD style, int id = kViewId);
    // The model and script the page carries; the head speaks them from the next Navigate.
    void SetHead(const std::string& model, const std::string& script) override;
    const std::string& page() const { return page_; }
    const PageLook& look() const { return look_; }
    // The head's box in the view's client coordinates (empty without a head).
    platform::win::RECT HeadRect() const { return headRect_; }
    // The player's host window in the head's box, or NULL; why there is none.
    platform::win::HWND HeadWindow() const { return head_ ? head_->window() : nullptr; }
    const std::string& headError() const { return headError_; }
    bool HeadPlaying() const { return playing_; }
    // The link's box in the view's client coordinates.
    platform::win::RECT LinkRect() const { return linkRect_; }
    // The shown page in the desktop's browser (the link does this).
    bool OpenInBrowser(std::string* error = nullptr);

    // Reads the page and shows it with the head speaking; false with a one-line reason when
    // the page cannot be read (the view then says so).
    bool Navigate(const std::string& page, std::string* error = nullptr) override;
    void Refresh() override;
    // kHalt pauses the head, kResume plays it on; 1 when the view has a head that did so.
    int AccessPlayerObject(int action) override;
    platform::win::HWND Window() const override { return window_; }
    // Esc: a cancel command to the main window; F1: the main window gets the focus and the
    // key's release. Both are consumed; anything else is not.
    bool PreTranslateMessage(platform::win::MSG* message) override;

private:
    static platform::win::LRESULT Procedure(platform::win::HWND h, platform::win::UINT msg, platform::win::WPARAM w,
                                            platform::win::LPARAM l);
    platform::win::HWND MainWindow() const;
    void FreePictures();
    void Layout();
    void PlaceHead();
    void Paint(platform::win::HDC dc);
    void Click(int x, int y);

    CQVZOProcBase* owner_ = nullptr;
    platform::win::HWND window_ = nullptr;
    platform::win::HFONT font_ = nullptr;
    std::unique_ptr<CPhotoPlayerWnd> head_;
    std::string model_, script_;
    std::string loadedModel_, loadedScript_;  // what the player holds
    std::string page_;
    std::string pageError_;
    std::string headError_;
    bool playing_ = false;
    PageLook look_;
    platform::win::HBITMAP boxPicture_ = nullptr;
    std::vector<platform::win::HBITMAP> pictures_;  // one per look_.pictures entry (may be NULL)
    std::vector<platform::win::RECT> paragraphRects_;
    platform::win::RECT headRect_{};
    platform::win::RECT linkRect_{};
};

}  // namespace modules
