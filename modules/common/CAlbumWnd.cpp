/*
 * Hosts the album control in a child window and acts as its event sink. Create makes the host
 * window, creates the control over it, gives the control's window its name and id, and then
 * registers itself with Advise. From then on each event arrives in OnAlbumEvent, which passes it
 * to the owner's album call-backs. AddRef and Release return fixed values, so the window's own
 * lifetime bounds the sink.
 */
#include "modules/common/CAlbumWnd.h"

#include <vector>

#include "platform/win/User.h"

namespace modules {

using namespace platform::dispatch;
namespace win = platform::win;

CAlbumWnd::~CAlbumWnd() { Destroy(); }

bool CAlbumWnd::Create(win::HWND parent, const win::RECT& rect, int id, CInterface* owner, std::string* error) {
    owner_ = owner;
    if (!CreateHost("AlbumWnd", win::WS_CHILD | win::WS_VISIBLE, rect, parent, id)) {
        if (error) *error = "the album's host window cannot be made";
        return false;
    }
    // The control fills the host: the host's window rectangle in its own client terms.
    win::RECT r{};
    win::GetWindowRect(window(), &r);
    win::POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    win::ScreenToClient(window(), &corners[0]);
    win::ScreenToClient(window(), &corners[1]);
    // Converting the window rectangle to client terms covers any border; a one-pixel border would
    // give left and top of -1.
    const win::RECT inside{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    if (!album_.Create(window(), inside, error)) return false;
    if (win::HWND w = album_.Window()) {
        win::SetWindowText(w, "AlbumOcx");
        win::SetWindowLongPtr(w, win::GWLP_ID, id);
        win::ShowWindow(w, win::SW_SHOW);
    }
    // A failed Advise is not reported, and the control then runs without events.
    album_.Advise(this);
    return true;
}

HRESULT CAlbumWnd::QueryInterface(const IID& iid, void** out) {
    if (!out) return E_POINTER;
    // Only IUnknown and IEventSink are answered, both with the sink part of this object.
    if (iid == IID_IUnknown || iid == IID_IEventSink) {
        *out = static_cast<IEventSink*>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

void CAlbumWnd::OnAlbumEvent(int id, std::span<const Variant> args) {
    if (!owner_) return;
    // Argument i as a string, or empty when it is missing or of another type.
    auto text = [&](size_t i) {
        return i < args.size() && args[i].type() == VarType::String ? args[i].stringValue() : std::string();
    };
    auto launch = [&](int kind) {
        std::string path = album_.GetSelectedItemPath();
        // The owner takes a mutable char*, so the path is copied into a buffer that ends in a zero
        // byte.
        std::vector<char> buffer(path.begin(), path.end());
        buffer.push_back(0);
        owner_->Launch(kind, buffer.data());
    };
    switch (id) {
    case album_event::kSelectItem:
        // An empty first argument means nothing is selected; anything else is reported as a single
        // selection (0).
        if (text(0).empty())
            owner_->AlbumNoSelected();
        else
            owner_->AlbumMultiSelected(0);
        break;
    // Launch kinds are 1 here and 0 and 2 below; the path is the album's current selection, not an
    // event argument.
    case album_event::kLaunchExpressionEditor: launch(1); break;
    case album_event::kLaunchDovazozEditor: launch(0); break;
    case album_event::kLaunchPageSmith: launch(2); break;
    case album_event::kDoubleClickItem: {
        // A double-click, unlike a launch, uses the path the event carries.
        std::string path = text(0);
        std::vector<char> buffer(path.begin(), path.end());
        buffer.push_back(0);
        owner_->DoubleClickAlbumItem(buffer.data());
        break;
    }
    case album_event::kGoToInternet: owner_->GoToInternet(); break;
    case album_event::kSelectCategory: owner_->SelectCategoryAlbum(text(0).c_str()); break;
    default: break;  // 5 and 9 are not taken
    }
}

}  // namespace modules
