/*
 * Wraps one reference to the photo-player control. Create makes the control by class identifier,
 * Attach takes one made elsewhere and builds its window over the parent's client rectangle, and
 * Release drops the event connection and the reference. Create and Attach both call Release first,
 * so a wrapper holds at most one control. Every property and method goes through Call, which
 * invokes by dispatch identifier and returns an empty Variant when no control is held.
 */
#include "photoplayer/QVPhotoPlayer.h"

#include "photoplayer/PhotoPlayerIdentity.h"
#include "platform/dispatch/ClassRegistry.h"
#include "platform/dispatch/ControlBase.h"
#include "platform/win/User.h"

namespace photoplayer {

using namespace platform::dispatch;
namespace win = platform::win;

// The destructor drops the event connection and the reference, just as an explicit Release does.
QVPhotoPlayer::~QVPhotoPlayer() { Release(); }

bool QVPhotoPlayer::Create(win::HWND parent, std::string* error) {
    // Releasing first means a failed create leaves the wrapper empty rather than still holding the
    // old control.
    Release();
    IControlObject* control = nullptr;
    const HRESULT hr = CreateInstance(kPhotoPlayerClsid, IID_IControlObject, reinterpret_cast<void**>(&control), error);
    if (Failed(hr) || !control) return false;
    // On success Attach takes its own reference, and the one from CreateInstance is dropped next
    // in both cases. After a failure, the wrapper therefore holds nothing.
    const bool ok = Attach(control, parent);
    control->Release();  // Attach keeps its own reference
    // The error is only overwritten here when the window step fails; a failed CreateInstance keeps
    // whatever reason it wrote itself.
    if (!ok && error) *error = "the photo player's window cannot be made";
    return ok;
}

bool QVPhotoPlayer::Attach(IControlObject* control, win::HWND parent) {
    Release();
    if (!control) return false;
    win::RECT client{};
    // With no parent, the rectangle stays all zeros, so the window is made with no size.
    if (parent) win::GetClientRect(parent, &client);
    win::HWND w = nullptr;
    // On failure no reference is taken and control_ stays null, so IsCreated reports false.
    if (Failed(control->CreateControlWindow(parent, client, &w))) return false;
    control->AddRef();
    control_ = control;
    return true;
}

void QVPhotoPlayer::Release() {
    if (!control_) return;
    // The cookie belongs to this control, so it is unadvised before the control's reference is
    // dropped.
    if (cookie_) control_->Unadvise(cookie_);
    cookie_ = 0;
    control_->Release();
    control_ = nullptr;
}

win::HWND QVPhotoPlayer::Window() const { return control_ ? control_->ControlWindow() : nullptr; }

bool QVPhotoPlayer::Advise(IEventSink* sink) {
    // Only one sink is allowed: a second Advise while connected returns false, and only Release
    // clears the cookie.
    if (!control_ || cookie_) return false;
    return Succeeded(control_->Advise(sink, &cookie_));
}

void QVPhotoPlayer::Put(int id, const Variant& value) { Call(id, std::span<const Variant>(&value, 1), InvokeKind::PropertyPut); }

Variant QVPhotoPlayer::Call(int id, std::span<const Variant> args, InvokeKind kind) {
    Variant result;
    // Invoke's result code is ignored. With no control or a failed call, the caller gets the
    // default-constructed Variant.
    if (control_) control_->Invoke(id, kind, args, &result, nullptr);
    return result;
}

// The border style is sent as a Short, so the long is cut to 16 bits.
void QVPhotoPlayer::SetBorderStyle(long value) { Put(DISPID_BORDERSTYLE, Variant::Short(int16_t(value))); }
void QVPhotoPlayer::SetSetting1(long value) { Put(dispid::kSetting1, Variant::Long(int32_t(value))); }
void QVPhotoPlayer::SetSetting2(long value) { Put(dispid::kSetting2, Variant::Long(int32_t(value))); }
void QVPhotoPlayer::SetSetting40(long value) { Put(dispid::kSetting40, Variant::Long(int32_t(value))); }
void QVPhotoPlayer::SetSetting46(short value) { Put(dispid::kSetting46, Variant::Short(value)); }
void QVPhotoPlayer::SetSetting55(short value) { Put(dispid::kSetting55, Variant::Short(value)); }

void QVPhotoPlayer::LoadModel(const std::string& path) {
    const Variant a = Variant::String(path);
    Call(dispid::kLoadModel, std::span<const Variant>(&a, 1), InvokeKind::Method);
}

void QVPhotoPlayer::LoadScript(const std::string& path) {
    const Variant a = Variant::String(path);
    Call(dispid::kLoadScript, std::span<const Variant>(&a, 1), InvokeKind::Method);
}

void QVPhotoPlayer::Play(long start) {
    const Variant a = Variant::Long(int32_t(start));
    Call(dispid::kPlay, std::span<const Variant>(&a, 1), InvokeKind::Method);
}

void QVPhotoPlayer::Pause() { Call(dispid::kPause, {}, InvokeKind::Method); }
void QVPhotoPlayer::Stop() { Call(dispid::kStop, {}, InvokeKind::Method); }
void QVPhotoPlayer::NewModel() { Call(dispid::kNewModel, {}, InvokeKind::Method); }

long QVPhotoPlayer::ModelLoaded() {
    const Variant v = Call(dispid::kModelReady, {}, InvokeKind::PropertyGet);
    // Any reply that is not a Long, including the empty one from a missing control, reads as 0.
    return v.type() == VarType::Long ? v.longValue() : 0;
}

long QVPhotoPlayer::ScriptLoaded() {
    const Variant v = Call(dispid::kScriptReady, {}, InvokeKind::PropertyGet);
    return v.type() == VarType::Long ? v.longValue() : 0;
}

}  // namespace photoplayer
