/*
 * Wraps the export control's dispatch object. Create makes the registered control and its child
 * window. The setters turn each value into a typed Variant and put it by dispatch identifier. The
 * export and mail calls invoke methods and pass back their boolean result. Until Create succeeds,
 * and again after Release drops the wrapper's reference, the puts do nothing and the methods
 * return false.
 */
#include "modules/common/CQvPack.h"

#include "exportcontrol/control/QvPackDispatch.h"
#include "exportcontrol/control/QvPackIdentity.h"
#include "platform/dispatch/ClassRegistry.h"
#include "platform/dispatch/ControlBase.h"

namespace modules {

using namespace platform::dispatch;
namespace win = platform::win;
namespace id = exportcontrol;

CQvPack::~CQvPack() { Release(); }

bool CQvPack::Create(win::HWND parent, const win::RECT& rect, std::string* error) {
    // Releasing first lets Create be called again without keeping the earlier control.
    Release();
    IControlObject* control = nullptr;
    const HRESULT hr =
        CreateInstance(exportcontrol::kQvPackClsid, IID_IControlObject, reinterpret_cast<void**>(&control), error);
    // On this failure the reason is left to CreateInstance, which was given error; nothing is
    // added here.
    if (Failed(hr) || !control) return false;
    win::HWND w = nullptr;
    if (Failed(control->CreateControlWindow(parent, rect, &w))) {
        // The object is released when its window cannot be made, so control_ is set only for a
        // control whose window was created.
        control->Release();
        if (error) *error = "the export control's window cannot be made";
        return false;
    }
    control_ = control;
    return true;
}

void CQvPack::Release() {
    if (!control_) return;
    control_->Release();
    control_ = nullptr;
}

// Null both before Create and after Release.
win::HWND CQvPack::Window() const { return control_ ? control_->ControlWindow() : nullptr; }

void CQvPack::Put(int dispid, const Variant& value) {
    // The value goes as a one-element argument list. A failed put is dropped, so the setters
    // report nothing.
    if (control_) control_->Invoke(dispid, InvokeKind::PropertyPut, std::span<const Variant>(&value, 1), nullptr, nullptr);
}

bool CQvPack::Method(int dispid, std::span<const Variant> args) {
    Variant result;
    // Success needs a result of type Bool that is true. A missing control, a failed invoke or a
    // result of any other type, such as a Long 1, gives false.
    if (!control_ || Failed(control_->Invoke(dispid, InvokeKind::Method, args, &result, nullptr))) return false;
    return result.type() == VarType::Bool && result.boolValue();
}

void CQvPack::SetTjmName(const std::string& p) { Put(id::kTjmName, Variant::String(p)); }
void CQvPack::SetTpsName(const std::string& p) { Put(id::kTpsName, Variant::String(p)); }
// The long is converted to int32_t for the Long variant, so where long is 64-bit only its low 32
// bits reach the control.
void CQvPack::SetPosX(long v) { Put(id::kPosX, Variant::Long(int32_t(v))); }
void CQvPack::SetPosY(long v) { Put(id::kPosY, Variant::Long(int32_t(v))); }
void CQvPack::SetSizeW(long v) { Put(id::kSizeW, Variant::Long(int32_t(v))); }
void CQvPack::SetSizeH(long v) { Put(id::kSizeH, Variant::Long(int32_t(v))); }
void CQvPack::SetControlStyle(bool v) { Put(id::kControlStyle, Variant::Bool(v)); }
void CQvPack::SetTextStyle(bool v) { Put(id::kTextStyle, Variant::Bool(v)); }
// Border style and the two colours use the standard stock dispatch identifiers, not the control's
// own ones from exportcontrol.
void CQvPack::SetBorderStyle(short v) { Put(DISPID_BORDERSTYLE, Variant::Short(v)); }
void CQvPack::SetAutoPlay(long v) { Put(id::kAutoPlay, Variant::Long(int32_t(v))); }
void CQvPack::SetAutoLoop(bool v) { Put(id::kAutoLoop, Variant::Bool(v)); }

bool CQvPack::ExportHTML(const std::string& templateFile, const std::string& htmlFile, short copyFiles) {
    // Arguments go in the method's order: template file, output page, then the copy-files flag as
    // a Short.
    const Variant a[3] = {Variant::String(templateFile), Variant::String(htmlFile), Variant::Short(copyFiles)};
    return Method(id::kExportHTML, a);
}

bool CQvPack::PackCAB(const std::string& existingFile, const std::string& nameInCabinet,
                      const std::string& cabinetFile) {
    // The file already on disk, the name it gets inside the cabinet, then the cabinet file to
    // write.
    const Variant a[3] = {Variant::String(existingFile), Variant::String(nameInCabinet), Variant::String(cabinetFile)};
    return Method(id::kPackCAB, a);
}

void CQvPack::SetContentName(const std::string& p) { Put(id::kContentName, Variant::String(p)); }
void CQvPack::SetRegionName(const std::string& p) { Put(id::kRegionName, Variant::String(p)); }
void CQvPack::SetMaskName(const std::string& p) { Put(id::kMaskName, Variant::String(p)); }
void CQvPack::SetImageType(const std::string& e) { Put(id::kImageType, Variant::String(e)); }
void CQvPack::SetLink(const std::string& l) { Put(id::kLink, Variant::String(l)); }
void CQvPack::SetFontName(const std::string& f) { Put(id::kFontName, Variant::String(f)); }
void CQvPack::SetFontSize(long v) { Put(id::kFontSize, Variant::Long(int32_t(v))); }
void CQvPack::SetFontStyle(long v) { Put(id::kFontStyle, Variant::Long(int32_t(v))); }
void CQvPack::SetTransparent(bool v) { Put(id::kTransparent, Variant::Bool(v)); }
// Colours go as Color variants, not Long, so the control receives them typed as colours.
void CQvPack::SetForeColor(uint32_t c) { Put(DISPID_FORECOLOR, Variant::Color(c)); }
void CQvPack::SetBackColor(uint32_t c) { Put(DISPID_BACKCOLOR, Variant::Color(c)); }
void CQvPack::SetFPRotate(float v) { Put(id::kFPRotate, Variant::Float(v)); }
void CQvPack::SetFPScale(float v) { Put(id::kFPScale, Variant::Float(v)); }
void CQvPack::SetFPTranslateX(float v) { Put(id::kFPTranslateX, Variant::Float(v)); }
void CQvPack::SetFPTranslateY(float v) { Put(id::kFPTranslateY, Variant::Float(v)); }
void CQvPack::SetPackType(short v) { Put(id::kPackType, Variant::Short(v)); }

bool CQvPack::SendMail(short type) {
    // Even a single argument goes through an array so that Method can take it as a span.
    const Variant a[1] = {Variant::Short(type)};
    return Method(id::kSendMail, a);
}

bool CQvPack::ExportFrame(const std::string& path) {
    const Variant a[1] = {Variant::String(path)};
    return Method(id::kExportFrame, a);
}

bool CQvPack::ExportPreviewMail(short type, const std::string& path) {
    const Variant a[2] = {Variant::Short(type), Variant::String(path)};
    return Method(id::kExportPreviewMail, a);
}

}  // namespace modules
