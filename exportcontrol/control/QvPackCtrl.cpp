#include "exportcontrol/control/QvPackCtrl.h"

#include <sys/stat.h>
#include <unistd.h>

#include "exportcontrol/control/ExportErrors.h"
#include "exportcontrol/control/InstallFolders.h"
#include "exportcontrol/control/QvPackIdentity.h"
#include "exportcontrol/control/WorkFolders.h"
#include "exportcontrol/stages/MediaExport.h"
#include "platform/win/Dialog.h"
#include "platform/win/Gdi.h"
#include "platform/win/Resources.h"

namespace exportcontrol {

using namespace platform::dispatch;
using namespace platform::win;

namespace {

// The persisted properties in their order, with their defaults.
struct Persisted {
    DISPID id;
    const char* name;
    Variant def;
};
const std::vector<Persisted>& PersistedSet() {
    static const std::vector<Persisted> set = {
        {kPosX, "PosX", Variant::Long(0)},
        {kPosY, "PosY", Variant::Long(0)},
        {kSizeW, "SizeW", Variant::Long(256)},
        {kSizeH, "SizeH", Variant::Long(280)},
        {kControlStyle, "ControlStyle", Variant::Bool(true)},
        {kMenuStyle, "MenuStyle", Variant::Short(1)},
        {kAutoPlay, "AutoPlay", Variant::Long(0)},
        {kTextStyle, "TextStyle", Variant::Bool(true)},
        {kFontName, "FontName", Variant::String("MS Shell Dlg")},
        {kFontSize, "FontSize", Variant::Long(160)},
        {kFontStyle, "FontStyle", Variant::Long(0)},
        {kLifeMode, "LifeMode", Variant::Long(1)},
        {kTransparent, "Transparent", Variant::Bool(false)},
        {kAutoLoop, "AutoLoop", Variant::Bool(false)},
        {kFitFrame, "FitFrame", Variant::Bool(false)},
        {kFrameAngle, "FrameAngle", Variant::Short(0)},
        {kPackType, "PackType", Variant::Short(0)},
    };
    return set;
}

}  // namespace

CQvPackCtrl::CQvPackCtrl() : ControlBase(QvPackDispatchTable()) {
    // Strings empty, numbers 0, then the persisted defaults.
    for (DISPID id = 1; id <= kQvPackPropertyCount; ++id) {
        Variant zero;
        zero.ChangeType(QvPackDispatchTable().Find(id)->type, &props_[id]);
    }
    for (const Persisted& p : PersistedSet()) props_[p.id] = p.def;
    ControlCreated();
}

CQvPackCtrl::~CQvPackCtrl() {
    for (const std::string& path : mailAttachments_)
        if (!path.empty()) ::unlink(path.c_str());
    export_.reset();  // the kernel (its worker joined) and the progress objects
    if (resources_) FreeResourceLibrary(resources_);
    ControlDestroyed();
}

uint32_t CQvPackCtrl::MiscStatus() { return kQvPackMiscStatus; }

const Variant& CQvPackCtrl::Property(DISPID id) const {
    static const Variant none;
    return id >= 1 && id <= kQvPackPropertyCount ? props_[id] : none;
}

HRESULT CQvPackCtrl::InvokeMember(const DispatchMember& member, InvokeKind kind, std::vector<Variant>& args,
                                  Variant* result) {
    if (member.kind == MemberKind::Property) {
        if (kind == InvokeKind::PropertyPut) {
            props_[member.id] = args[0];
            SetModifiedFlag();
        } else {
            *result = props_[member.id];
        }
        return S_OK;
    }
    switch (member.id) {
    case kExportMedia: *result = Variant::Bool(ExportMedia(args[0].shortValue())); return S_OK;
    case kExportDevice: *result = Variant::Bool(ExportDevice()); return S_OK;
    case kGetLastErrorCode: *result = Variant::Short(GetLastErrorCode()); return S_OK;
    // Mail, packages, script copies and pages come with their own work.
    case kSendMail: case kPackExe: case kExportTPS: case kPackTJM: case kExportHTML: case kExportFrame:
    case kExportPreviewMail: case kPackCAB:
        *result = Variant::Bool(false);
        return S_OK;
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}

void CQvPackCtrl::DoPropExchange(PropExchange& px) {
    ExchangeVersion(px, 1, 0);
    ExchangeStockProps(px);
    for (const Persisted& p : PersistedSet()) px.Exchange(p.name, props_[p.id], p.def);
}

void CQvPackCtrl::OnDraw(HDC dc, const RECT& bounds) {
    FillRect(dc, &bounds, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

LRESULT CQvPackCtrl::WindowProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (HandleUiCall(msg, w, l)) return 0;
    return ControlBase::WindowProc(hwnd, msg, w, l);
}

void CQvPackCtrl::SetDefaultPath(const std::string& folder) {
    props_[kDefaultPath] = Variant::String(folder);
    SetModifiedFlag();
}

bool CQvPackCtrl::LoadResourceDll() {
    if (!resources_) resources_ = LoadResourceLibrary(exportcontrol::MakeInstallPath("ExprRes"));
    return resources_ != nullptr;
}

std::string CQvPackCtrl::ResourceString(int id) const {
    if (!resources_ || id < 0) return {};
    auto bundle = ResourceBundleOf(resources_);
    const std::string* s = bundle ? bundle->String(uint32_t(id)) : nullptr;
    return s ? *s : std::string();
}

std::string CQvPackCtrl::MakeInstallPath(const std::string& name) const { return exportcontrol::MakeInstallPath(name); }

int CQvPackCtrl::MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
    return platform::win::MessageBox(owner, text.c_str(), caption.c_str(), type);
}

void CQvPackCtrl::ShowExportError(short code, HWND owner) {
    SetLastErrorCode(code);
    ExportErrorMessage m = MessageForExportError(code);
    if (m.kind == ExportErrorMessage::Kind::Literal) {
        Box(Window(), m.text, kControlCaption, MB_OK);
    } else if (m.kind == ExportErrorMessage::Kind::Resource) {
        const_cast<CQvPackCtrl*>(this)->LoadResourceDll();
        ShowResourceMessageFromAnyThread(int(m.stringId), owner ? owner : Window());
    }
}

std::string CQvPackCtrl::GetDefaultExportFolder(const std::string& proposal) const {
    if (!const_cast<CQvPackCtrl*>(this)->LoadResourceDll()) return {};
    if (FolderExists(proposal, false)) return proposal;
    std::string folder;
    GetDataFolder(&folder);
    GetDocumentsFolder(&folder);
    FolderExists(folder, true);
    folder += "/" + ResourceString(61839);
    FolderExists(folder, true);
    return folder;
}

CMediaExport& CQvPackCtrl::MediaExport() {
    if (!export_) export_ = std::make_unique<CMediaExport>(*this);
    return *export_;
}

bool CQvPackCtrl::ExportMedia(int16_t mediaType) { return MediaExport().ExportMedia(mediaType) != 0; }

}  // namespace exportcontrol
