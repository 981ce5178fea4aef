#include "modules/common/CHtmlBrowse.h"

#include "framework/QVZOProcBase.h"
#include "kernel/player/WinPlayerWindow.h"
#include "photoplayer/PhotoFacePlayer.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"
#include "platform/win/process/Opener.h"

namespace modules {

namespace win = platform::win;

namespace {

constexpr const char* kClassName = "QvModuleHtmlView";

}  // namespace

CHtmlBrowse::CHtmlBrowse() = default;

CHtmlBrowse::~CHtmlBrowse() {
    if (window_) {
        win::SetWindowLongPtr(window_, win::GWLP_USERDATA, 0);
        player_.reset();  // the player lets go of the window first
        win::DestroyWindow(window_);
    }
}

bool CHtmlBrowse::Create(CQVZOProcBase* owner, win::HWND parent, const win::RECT& rect, win::DWORD style, int id) {
    if (window_) return false;
    win::WNDCLASS existing{};
    if (!win::GetClassInfo(nullptr, kClassName, &existing)) {
        win::WNDCLASS wc{};
        wc.lpfnWndProc = &CHtmlBrowse::Procedure;
        wc.lpszClassName = kClassName;
        if (!win::RegisterClass(wc)) return false;
    }
    owner_ = owner;
    window_ = win::CreateWindowEx(0, kClassName, "", style, rect.left, rect.top, rect.right - rect.left,
                                  rect.bottom - rect.top, parent, win::HMENU(uintptr_t(id)), nullptr, nullptr);
    if (!window_) return false;
    win::SetWindowLongPtr(window_, win::GWLP_USERDATA, reinterpret_cast<win::LONG_PTR>(this));
    return true;
}

bool CHtmlBrowse::ShowModel(const std::string& modelPath) {
    if (!window_) return false;
    if (!player_) {
        player_ = std::make_unique<photoplayer::PhotoFacePlayer>([](int, int) {});
        player_->CreateTempFolder();  // where the model's textures are unpacked
        player_->SetWindow(kernel::MakeWinPlayerWindow(window_, *player_));
        player_->SetIdleMode(0);  // a still: no idle motion
    }
    const bool ok = player_->LoadModel(modelPath.c_str()) == 1;
    win::InvalidateRect(window_, nullptr, win::TRUE);
    return ok;
}

bool CHtmlBrowse::ShowsModel() const { return player_ && player_->ModelState() == 2; }

bool CHtmlBrowse::Navigate(const std::string& page, std::string* error) {
    page_ = page;
    return win::OpenInBrowser(page, error);
}

void CHtmlBrowse::Refresh() {
    if (!page_.empty()) win::OpenInBrowser(page_, nullptr);
}

int CHtmlBrowse::AccessPlayerObject(int) { return 0; }

win::HWND CHtmlBrowse::MainWindow() const { return owner_ ? owner_->GetMainHWND() : nullptr; }

bool CHtmlBrowse::PreTranslateMessage(win::MSG* m) {
    if (!m || (m->message != win::WM_KEYDOWN && m->message != win::WM_KEYUP)) return false;
    win::HWND main = MainWindow();
    if (m->wParam == win::VK_ESCAPE) {
        if (main && m->message == win::WM_KEYDOWN) win::SendMessage(main, win::WM_COMMAND, win::IDCANCEL, 0);
        return true;
    }
    if (m->wParam == win::VK_F1) {
        if (main && m->message == win::WM_KEYDOWN) {
            win::SetFocus(main);
            win::SendMessage(main, win::WM_KEYUP, win::VK_F1, 0);
        }
        return true;
    }
    return false;
}

win::LRESULT CHtmlBrowse::Procedure(win::HWND h, win::UINT msg, win::WPARAM w, win::LPARAM l) {
    auto* self = reinterpret_cast<CHtmlBrowse*>(win::GetWindowLongPtr(h, win::GWLP_USERDATA));
    switch (msg) {
    case win::WM_SIZE:
        if (self && self->player_) self->player_->Resize(int(l & 0xFFFF), int((l >> 16) & 0xFFFF));
        return 0;
    case win::WM_PAINT: {
        win::PAINTSTRUCT ps;
        win::HDC dc = win::BeginPaint(h, &ps);
        if (self && self->ShowsModel()) {
            self->player_->Paint(dc);
        } else {
            win::RECT r{};
            win::GetClientRect(h, &r);
            win::HBRUSH brush = win::CreateSolidBrush(win::RGB(0x40, 0x3C, 0x20));
            win::FillRect(dc, &r, brush);
            win::DeleteObject(brush);
        }
        win::EndPaint(h, &ps);
        return 0;
    }
    default:
        return win::DefWindowProc(h, msg, w, l);
    }
}

}  // namespace modules
