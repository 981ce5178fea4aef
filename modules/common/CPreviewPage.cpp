/*
 * Lays the panel's mapping and an HTML view over the "Card" child, then shows the generated page
 * in it. "Ok" or cancel tears the view down and deletes the page file. From SetUp on, the page
 * path is owned here and removed by CleanUp.
 */
#include "modules/common/CPreviewPage.h"

#include <unistd.h>

#include "platform/io/Paths.h"
#include "platform/win/User.h"

namespace modules {

namespace win = platform::win;

CPreviewPage::CPreviewPage(std::function<void()> closed) : closed_(std::move(closed)) {}

CPreviewPage::~CPreviewPage() {
    // The view is a child of the panel's window m_hwnd, so it is released before the panel is
    // closed.
    view_.reset();
    Close();
}

int CPreviewPage::SetUp(const std::string& pagePath, const std::string& model, const std::string& script) {
    SetColumn(2);
    mapping_ = {{0, "Card", -1}, {1, "Ok", -1}, {2, "Close", -1}, {3, "#head", -1}, {panel::kMappingEnd, nullptr, -1}};
    if (!PreprocessMapping(mapping_.data(), nullptr)) return 0;
    const int card = GetChildByName("Card");
    win::HWND place = GetChildResponseHWND(card);
    win::RECT r{};
    win::GetWindowRect(place, &r);
    // Grows the child's screen rectangle by two pixels on each side and turns it into panel client
    // coordinates. For example, 10,10 to 110,80 becomes 8,8 to 112,82.
    win::POINT corners[2] = {{r.left - 2, r.top - 2}, {r.right + 2, r.bottom + 2}};
    win::ScreenToClient(m_hwnd, &corners[0]);
    win::ScreenToClient(m_hwnd, &corners[1]);
    view_ = std::make_unique<CHtmlBrowse>();
    if (!view_->Create(this, m_hwnd, {corners[0].x, corners[0].y, corners[1].x, corners[1].y},
                       win::WS_CHILD | win::WS_VISIBLE)) {
        view_.reset();
        return 0;
    }
    page_ = pagePath;
    view_->SetHead(model, script);
    view_->Navigate(pagePath);
    return 1;
}

void CPreviewPage::CleanUp() {
    view_.reset();
    // unlink's result is ignored, so a page that is already gone is no error. Clearing page_ makes
    // a repeated call leave the file system alone.
    if (!page_.empty()) ::unlink(page_.c_str());
    page_.clear();
}

int CPreviewPage::ChildClick(int index, const char* name) {
    if (name && platform::io::EqualsNoCase(name, "Ok")) {
        CleanUp();
        if (closed_) closed_();
        return 0;
    }
    return CQVZOProcBase::ChildClick(index, name);
}

// Esc takes the same path as clicking Ok, so the page file is removed and the owner is told in
// both cases.
void CPreviewPage::OnDialogCancel() { ChildClick(GetChildByName("Ok"), "Ok"); }

}  // namespace modules
