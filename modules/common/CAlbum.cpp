/*
 * Creates the album control through the class registry and talks to it only through dispatch
 * calls. Call invokes a method id with variant arguments and returns the result variant, which
 * stays empty when there is no control. CallString passes one string and reads the result through
 * Truth. Create has to come before any other call. Release drops the event connection and then the
 * control, and it runs before each Create and again from the destructor.
 */
#include "modules/common/CAlbum.h"

#include "platform/dispatch/ClassRegistry.h"

namespace modules {

using namespace platform::dispatch;
namespace win = platform::win;

namespace {

// Only bool, long and short results count. Any other type, including the empty variant from a
// failed call, reads as false.
bool Truth(const Variant& v) {
    switch (v.type()) {
    case VarType::Bool: return v.boolValue();
    case VarType::Long: return v.longValue() != 0;
    case VarType::Short: return v.shortValue() != 0;
    default: return false;
    }
}

}  // namespace

CAlbum::~CAlbum() { Release(); }

bool CAlbum::Create(win::HWND parent, const win::RECT& rect, std::string* error) {
    Release();
    IControlObject* control = nullptr;
    const HRESULT hr = CreateInstance(kAlbumClsid, IID_IControlObject, reinterpret_cast<void**>(&control), error);
    if (Failed(hr) || !control) return false;
    win::HWND w = nullptr;
    // The window handle w is not kept; Window asks the control for it on each call.
    if (Failed(control->CreateControlWindow(parent, rect, &w))) {
        // control_ is not set yet, so Release() would not free the control; it is released here
        // instead.
        control->Release();
        if (error) *error = "the album's window cannot be made";
        return false;
    }
    control_ = control;
    return true;
}

void CAlbum::Release() {
    if (!control_) return;
    // The sink is disconnected before the control is released, so no event reaches it during
    // teardown.
    if (cookie_) control_->Unadvise(cookie_);
    cookie_ = 0;
    control_->Release();
    control_ = nullptr;
}

win::HWND CAlbum::Window() const { return control_ ? control_->ControlWindow() : nullptr; }

bool CAlbum::Advise(IEventSink* sink) {
    // Only one sink at a time: a second Advise fails until Release clears cookie_.
    if (!control_ || cookie_) return false;
    return Succeeded(control_->Advise(sink, &cookie_));
}

Variant CAlbum::Call(int id, std::span<const Variant> args) {
    Variant result;
    // The HRESULT is ignored; on failure the result keeps its default type.
    if (control_) control_->Invoke(id, InvokeKind::Method, args, &result, nullptr);
    return result;
}

bool CAlbum::CallString(int id, const std::string& value) {
    const Variant a = Variant::String(value);
    // A span of one over the local variant, which lives until the call returns.
    return Truth(Call(id, std::span<const Variant>(&a, 1)));
}

bool CAlbum::ShowContent() { return Truth(Call(album_dispid::kShowContent, {})); }

void CAlbum::SetDisplayType(AlbumDisplay type) {
    // The display value goes over as a short, so Cards is sent as 2.
    const Variant a = Variant::Short(int16_t(type));
    Call(album_dispid::kSetDisplayType, std::span<const Variant>(&a, 1));
}

bool CAlbum::SetCategoryINIFile(const std::string& p) { return CallString(album_dispid::kSetCategoryINIFile, p); }
bool CAlbum::SetAlbumContentPath(const std::string& p) { return CallString(album_dispid::kSetAlbumContentPath, p); }
bool CAlbum::SetAlbumContentFile(const std::string& n) { return CallString(album_dispid::kSetAlbumContentFile, n); }
bool CAlbum::SetAlbumContentImgExt(const std::string& e) { return CallString(album_dispid::kSetAlbumContentImgExt, e); }
bool CAlbum::SetAlbumToolbarContentPath(const std::string& p) {
    return CallString(album_dispid::kSetAlbumToolbarContentPath, p);
}
bool CAlbum::SetAlbumToolbarContentFile(const std::string& n) {
    return CallString(album_dispid::kSetAlbumToolbarContentFile, n);
}
bool CAlbum::SetAlbumToolbarContentImgExt(const std::string& e) {
    return CallString(album_dispid::kSetAlbumToolbarContentImgExt, e);
}
bool CAlbum::SetCategoryBkImage(const std::string& p) { return CallString(album_dispid::kSetCategoryBkImage, p); }
bool CAlbum::SetThumbnailBkImage(const std::string& p) { return CallString(album_dispid::kSetThumbnailBkImage, p); }

std::string CAlbum::GetSelectedItemPath() {
    const Variant v = Call(album_dispid::kGetSelectedItemPath, {});
    // A result that is not a string gives an empty path.
    return v.type() == VarType::String ? v.stringValue() : std::string();
}

std::string CAlbum::GetCategoryPath() {
    const Variant v = Call(album_dispid::kGetCategoryPath, {});
    return v.type() == VarType::String ? v.stringValue() : std::string();
}

void CAlbum::SetPreSelectInfo(const std::string& folder, const std::string& file) {
    // The two-element array converts to a span: folder first, then file.
    const Variant a[2] = {Variant::String(folder), Variant::String(file)};
    Call(album_dispid::kSetPreSelectInfo, a);
}

void CAlbum::RefreshAlbum() { Call(album_dispid::kRefreshAlbum, {}); }
void CAlbum::RefreshThumbnail() { Call(album_dispid::kRefreshThumbnail, {}); }
bool CAlbum::IsMultiSelected() { return Truth(Call(album_dispid::kIsMultiSelected, {})); }
bool CAlbum::DisableToolbarButton(const std::string& n) { return CallString(album_dispid::kDisableToolbarButton, n); }
bool CAlbum::EnableToolbarButton(const std::string& n) { return CallString(album_dispid::kEnableToolbarButton, n); }

}  // namespace modules
