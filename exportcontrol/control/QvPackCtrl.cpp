/*
 * Implements the export control: an array of typed properties indexed by dispatch identifier, read
 * and written through InvokeMember and partly saved by DoPropExchange, and methods that copy these
 * properties into input structures and pass them to the page, package, mail and media export code.
 * The media export and the mail sender are made at first use and kept. The ExprRes bundle is
 * loaded at first need and freed when the control goes. The control is also the export's host,
 * giving it folders, strings, boxes and the last-error code.
 */
#include "exportcontrol/control/QvPackCtrl.h"

#include <sys/stat.h>
#include <unistd.h>

#include "exportcontrol/control/ExportErrors.h"
#include "exportcontrol/control/InstallFolders.h"
#include "exportcontrol/control/QvPackIdentity.h"
#include "exportcontrol/control/WorkFolders.h"
#include "exportcontrol/pages/ContainerPack.h"
#include "exportcontrol/pages/PageExport.h"
#include "exportcontrol/pages/ScriptCopy.h"
#include "exportcontrol/stages/MediaExport.h"
#include "platform/diag/Diagnostics.h"
#include "platform/io/TempDir.h"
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
// Built once on first use; the constructor lays these defaults over the zeroed values, and
// DoPropExchange exchanges the entries by name in this order.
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
        // Converting an empty Variant to the type the dispatch table gives each property leaves
        // every slot from 1 to 31 with an empty value of its own type; slot 0 is never used.
        Variant zero;
        zero.ChangeType(QvPackDispatchTable().Find(id)->type, &props_[id]);
    }
    // The persisted defaults come after the zeroing so they win; for example, SizeW starts at 256
    // rather than 0.
    for (const Persisted& p : PersistedSet()) props_[p.id] = p.def;
    ControlCreated();
}

CQvPackCtrl::~CQvPackCtrl() {
    mail_.reset();  // its worker joined, the attachments it kept deleted
    export_.reset();  // the kernel (its worker joined) and the progress objects
    // The mail sender and the export, which holds this control as its host, are gone before the
    // ExprRes bundle is freed.
    if (resources_) FreeResourceLibrary(resources_);
    ControlDestroyed();
}

uint32_t CQvPackCtrl::MiscStatus() { return kQvPackMiscStatus; }

const Variant& CQvPackCtrl::Property(DISPID id) const {
    static const Variant none;
    // Identifiers outside 1 to 31, including 0, get a shared empty Variant instead of an index
    // past the array.
    return id >= 1 && id <= kQvPackPropertyCount ? props_[id] : none;
}

HRESULT CQvPackCtrl::InvokeMember(const DispatchMember& member, InvokeKind kind, std::vector<Variant>& args,
                                  Variant* result) {
    if (member.kind == MemberKind::Property) {
        // A put stores the argument without converting it to the property's type, and marks the
        // control modified so its container saves it.
        if (kind == InvokeKind::PropertyPut) {
            props_[member.id] = args[0];
            SetModifiedFlag();
        } else {
            *result = props_[member.id];
        }
        return S_OK;
    }
    // Methods read their arguments by position, in the order the dispatch table declares them, and
    // each answer is wrapped as the declared result type.
    switch (member.id) {
    case kExportMedia: *result = Variant::Bool(ExportMedia(args[0].shortValue())); return S_OK;
    case kExportDevice: *result = Variant::Bool(ExportDevice()); return S_OK;
    case kGetLastErrorCode: *result = Variant::Short(GetLastErrorCode()); return S_OK;
    case kSendMail: *result = Variant::Bool(SendMail(args[0].shortValue())); return S_OK;
    case kPackExe: *result = Variant::Bool(PackExe(args[0].stringValue())); return S_OK;
    case kExportTPS: *result = Variant::Bool(ExportTPS(args[0].stringValue(), args[1].stringValue())); return S_OK;
    case kPackTJM: *result = Variant::Bool(PackTJM(args[0].stringValue())); return S_OK;
    case kExportHTML:
        *result = Variant::Bool(ExportHTML(args[0].stringValue(), args[1].stringValue(), args[2].shortValue()));
        return S_OK;
    case kExportFrame: *result = Variant::Bool(ExportFrame(args[0].stringValue())); return S_OK;
    case kExportPreviewMail:
        *result = Variant::Bool(ExportPreviewMail(args[0].shortValue(), args[1].stringValue()));
        return S_OK;
    case kPackCAB:
        *result = Variant::Bool(PackCAB(args[0].stringValue(), args[1].stringValue(), args[2].stringValue()));
        return S_OK;
    default:
        // Any identifier that is not one of the eleven methods.
        return DISP_E_MEMBERNOTFOUND;
    }
}

void CQvPackCtrl::DoPropExchange(PropExchange& px) {
    // Version 1.0; the stock properties are exchanged before the persisted set.
    ExchangeVersion(px, 1, 0);
    ExchangeStockProps(px);
    for (const Persisted& p : PersistedSet()) px.Exchange(p.name, props_[p.id], p.def);
}

void CQvPackCtrl::OnDraw(HDC dc, const RECT& bounds) {
    // The control has no visible face, so drawing only clears its area to white.
    FillRect(dc, &bounds, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

LRESULT CQvPackCtrl::WindowProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    // Calls that other threads route to the window are handled here first, so they run on the
    // window's thread; everything else goes to the base class.
    if (HandleUiCall(msg, w, l)) return 0;
    return ControlBase::WindowProc(hwnd, msg, w, l);
}

void CQvPackCtrl::SetDefaultPath(const std::string& folder) {
    props_[kDefaultPath] = Variant::String(folder);
    SetModifiedFlag();
}

bool CQvPackCtrl::LoadResourceDll() {
    // Loads only once; a failed load leaves resources_ null, so the next call tries again.
    if (!resources_) resources_ = LoadResourceLibrary(exportcontrol::MakeInstallPath("ExprRes"));
    return resources_ != nullptr;
}

std::string CQvPackCtrl::ResourceString(int id) const {
    // A negative id, an unloaded bundle, a missing bundle and a missing string all give "".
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
    // The code is stored before anything is shown, so it becomes the last-error code even when it
    // has no message.
    SetLastErrorCode(code);
    ExportErrorMessage m = MessageForExportError(code);
    if (m.kind == ExportErrorMessage::Kind::Literal) {
        // Literal texts always go in a box of the control's window; `owner` is used only for
        // resource messages, with the control's window when it is null.
        Box(Window(), m.text, kControlCaption, MB_OK);
    } else if (m.kind == ExportErrorMessage::Kind::Resource) {
        const_cast<CQvPackCtrl*>(this)->LoadResourceDll();
        ShowResourceMessageFromAnyThread(int(m.stringId), owner ? owner : Window());
    }
}

std::string CQvPackCtrl::GetDefaultExportFolder(const std::string& proposal) const {
    // Without ExprRes the folder name cannot be read, so nothing is proposed.
    if (!const_cast<CQvPackCtrl*>(this)->LoadResourceDll()) return {};
    if (FolderExists(proposal, false)) return proposal;
    // Example: proposal "" is not a folder. The data folder is read, or stays "" when the registry
    // has none. If that is not an existing folder, the documents folder replaces it. That folder
    // is made when missing, and then the subfolder named by ExprRes 61839 is appended and made
    // too. A missing string leaves the path ending in "/".
    std::string folder;
    GetDataFolder(&folder);
    GetDocumentsFolder(&folder);
    FolderExists(folder, true);
    folder += "/" + ResourceString(61839);
    FolderExists(folder, true);
    return folder;
}

CMediaExport& CQvPackCtrl::MediaExport() {
    // Made at first use and kept until the control is destroyed.
    if (!export_) export_ = std::make_unique<CMediaExport>(*this);
    return *export_;
}

// Any nonzero answer of the export counts as success.
bool CQvPackCtrl::ExportMedia(int16_t mediaType) { return MediaExport().ExportMedia(mediaType) != 0; }

namespace {

// A plain function, so the package and frame inputs can carry it as their script copier.
bool CopyScript(const std::string& source, const std::string& copy) { return pages::ExportTPS(source, copy); }

int32_t LongOf(const Variant& v) { return v.longValue(); }

}  // namespace

pages::PageInputs CQvPackCtrl::PageInputs() const {
    pages::PageInputs in;
    in.tjmPath = TjmName();
    in.tpsPath = TpsName();
    in.installFolder = InstallFolderPath();
    pages::PageSettings& s = in.settings;
    s.posX = LongOf(props_[kPosX]);
    s.posY = LongOf(props_[kPosY]);
    s.sizeW = LongOf(props_[kSizeW]);
    s.sizeH = LongOf(props_[kSizeH]);
    s.controlStyle = props_[kControlStyle].boolValue();
    // Border style 1 becomes true; any other value becomes false.
    s.borderStyle = borderStyle() == 1;
    s.menuStyle = props_[kMenuStyle].shortValue();
    s.autoPlay = LongOf(props_[kAutoPlay]);
    s.autoLoop = props_[kAutoLoop].boolValue();
    s.textStyle = props_[kTextStyle].boolValue();
    // Pages get the colours translated to RGB, while the frame inputs below keep the stored
    // values.
    s.backColor = TranslateColor(backColor());
    s.foreColor = TranslateColor(foreColor());
    s.fontName = StringProperty(kFontName);
    s.fontSize = LongOf(props_[kFontSize]);
    s.fontStyle = LongOf(props_[kFontStyle]);
    s.lifeMode = LongOf(props_[kLifeMode]);
    return in;
}

PackExeInputs CQvPackCtrl::PackExeInputsOf() const {
    // Every value is taken from the properties now, along with the process's temporary folder.
    return PackExeInputs{InstallFolderPath(), TjmName(), TpsName(), platform::io::ProcessTempPath(), CopyScript};
}

ExportFrameInputs CQvPackCtrl::ExportFrameInputsOf() const {
    ExportFrameInputs in;
    in.installFolder = InstallFolderPath();
    in.model = TjmName();
    in.script = TpsName();
    in.tempFolder = platform::io::ProcessTempPath();
    in.copyScript = CopyScript;
    in.contentName = StringProperty(kContentName);
    in.regionName = StringProperty(kRegionName);
    in.maskName = StringProperty(kMaskName);
    in.imageType = StringProperty(kImageType);
    in.fontName = StringProperty(kFontName);
    in.link = StringProperty(kLink);
    in.fontSize = LongOf(props_[kFontSize]);
    in.fontStyle = LongOf(props_[kFontStyle]);
    // The frame player takes the stored colour values as they are.
    in.backColor = long(backColor());
    in.foreColor = long(foreColor());
    in.transparent = props_[kTransparent].boolValue();
    in.fitFrame = props_[kFitFrame].boolValue();
    in.frameAngle = props_[kFrameAngle].shortValue();
    // The frame player gets AutoPlay as a flag: any nonzero value is true.
    in.autoPlay = LongOf(props_[kAutoPlay]) != 0;
    in.autoLoop = props_[kAutoLoop].boolValue();
    in.fpRotate = props_[kFPRotate].floatValue();
    in.fpScale = props_[kFPScale].floatValue();
    in.fpTranslateX = props_[kFPTranslateX].floatValue();
    in.fpTranslateY = props_[kFPTranslateY].floatValue();
    return in;
}

bool CQvPackCtrl::SendMail(int16_t type) {
    mail::MailRequest r;
    r.type = type;
    r.packType = props_[kPackType].shortValue();
    r.subject = StringProperty(kSubject);
    r.page = PageInputs();
    r.window = Window();
    // The worker builds from copies taken now.
    r.packagers.packExe = [in = PackExeInputsOf()](const std::string& path) {
        return exportcontrol::PackExe(in, path);
    };
    r.packagers.exportFrame = [in = ExportFrameInputsOf()](const std::string& path) {
        return exportcontrol::ExportFrame(in, path);
    };
    // The cabinet writer gets everything it needs as arguments, so it captures nothing.
    r.packagers.writeCabinet = [](const std::string& source, const std::string& inner, const std::string& cab) {
        return exportcontrol::PackCAB(source, inner, cab);
    };
    // The sender is made once and kept, so later mails reuse it and the attachments it keeps
    // outlive this call.
    if (!mail_) mail_ = std::make_unique<mail::MailSender>();
    return mail_->SendMail(r);
}

// The methods answer only true or false: the reason of a failure goes to the diagnostics.
bool CQvPackCtrl::PackExe(const std::string& output) {
    std::string error;
    if (exportcontrol::PackExe(PackExeInputsOf(), output, &error)) return true;
    platform::diag::Printf("QvPack: %s\n", error.c_str());
    return false;
}

bool CQvPackCtrl::ExportFrame(const std::string& output) {
    std::string error;
    if (exportcontrol::ExportFrame(ExportFrameInputsOf(), output, &error)) return true;
    platform::diag::Printf("QvPack: %s\n", error.c_str());
    return false;
}

bool CQvPackCtrl::ExportTPS(const std::string& source, const std::string& dest) {
    // Works only on the two paths given; no property is read.
    return pages::ExportTPS(source, dest);
}

// Uses the model and script names the properties hold at the time of the call.
bool CQvPackCtrl::PackTJM(const std::string& path) { return pages::PackTJM(TjmName(), TpsName(), path); }

bool CQvPackCtrl::ExportHTML(const std::string& templatePath, const std::string& page, int16_t copyFiles) {
    // copyFiles is passed on as true for any nonzero value.
    return pages::ExportHTML(PageInputs(), templatePath, page, copyFiles != 0);
}

bool CQvPackCtrl::ExportPreviewMail(int16_t type, const std::string& preview) {
    return pages::ExportPreviewMail(PageInputs(), type, preview);
}

bool CQvPackCtrl::PackCAB(const std::string& source, const std::string& nameInCabinet, const std::string& cabinet) {
    return exportcontrol::PackCAB(source, nameInCabinet, cabinet);
}

}  // namespace exportcontrol
