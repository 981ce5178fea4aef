/*
 * Hosts the album panel as a dispatch control. The configuration setters either store paths and
 * extensions or forward them straight to the owned CAlbumContent. ShowContent later creates the
 * content window from the stored values, makes this object its notify target and fills the lists.
 * The content reports user choices back through the CAlbumNotifyInterface handlers, which keep the
 * last selected text and copies of the last card or frame record, then fire the matching event.
 * InvokeMember maps each dispatch id to one of these methods. The content file and image extension
 * are read only when ShowContent first creates the content window.
 */
#include "album/control/AlbumCtrl.h"

#include "album/control/AlbumDispatch.h"
#include "album/control/AlbumIdentity.h"
#include "album/data/AlbumCardItem.h"
#include "album/data/AlbumFrameItem.h"
#include "album/window/AlbumContent.h"
#include "album/window/ResourceDll.h"
#include "platform/diag/Diagnostics.h"
#include "platform/win/Resources.h"
#include "platform/win/User.h"

namespace album {

using namespace platform::dispatch;
using namespace platform::win;

namespace {

// Dialog procedure for the about box. OK or Cancel closes it, with that command id as the dialog's
// result. Returning TRUE for WM_INITDIALOG lets the dialog manager set the default focus, and
// every other message gets FALSE.
LRESULT AboutProc(HWND dialog, UINT msg, WPARAM w, LPARAM) {
    if (msg == WM_COMMAND && (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(w));
        return TRUE;
    }
    return msg == WM_INITDIALOG ? TRUE : FALSE;
}

}  // namespace

// resources_ must be initialised before content_, because content_ receives a raw pointer to it
// and members initialise in declaration order. content_ is built with two null arguments and gets
// its window only in ShowContent.
CAlbumCtrl::CAlbumCtrl()
    : ControlBase(AlbumDispatchTable(), &AlbumEventTable()),
      resources_(std::make_unique<CResourceDll>()),
      content_(std::make_unique<CAlbumContent>(nullptr, nullptr, resources_.get())) {}

// The reset runs before the later-declared members, such as lastCard_ and the strings, and before
// the base classes are destroyed. resources_, declared earlier, still outlives it.
CAlbumCtrl::~CAlbumCtrl() {
    // The album goes first: its lister is joined before anything it reports to goes away.
    content_.reset();
}

// Returns false at the first failing step and prints a diagnostic line. A repeat call skips Create
// once the content window exists and reruns every later step.
bool CAlbumCtrl::ShowContent() {
    // Registers the content window classes on every call, before Create needs them.
    panel::RegisterContentWindowClasses(nullptr);
    // (each way the album stays empty is traced: the page around it shows nothing else)
    const auto fail = [](const char* why) {
        platform::diag::Printf("album: not shown: %s\n", why);
        return false;
    };
    // Without the control's own window there is no parent for the content, so nothing else is
    // attempted.
    if (!window()) return fail("no window");
    // contentPath_ fills both path slots of Create, contentFile_ names the layout and imageExt_
    // gives the image extension.
    if (!content_->m_hwnd &&
        !content_->Create(window(), 0, 0, WS_CHILD, contentPath_.c_str(), contentFile_.c_str(), contentPath_.c_str(),
                          imageExt_.c_str(), panel::kNoWindowRegion))
        return fail("its layout cannot be loaded");
    // Both windows are shown before the root is read, so a failure at PrepareRoot or FillAlbum
    // still leaves them visible but empty.
    ShowWindow(window(), SW_SHOW);
    content_->ShowContent(SW_SHOW);
    // The message box layout always comes from message.cnt in the content folder with .bmp images,
    // which replaces whatever an earlier SetMessageBoxContent call passed.
    SetMessageBoxContent(contentPath_, "message.cnt", contentPath_, ".bmp");
    // Reapplies the stored category file, so the content holds the latest categoryIni_ after
    // Create.
    content_->SetCategoryIniFile(categoryIni_);
    content_->SetupSkins();
    // The notify target is set before PrepareRoot and FillAlbum, so selections the content reports
    // while filling, such as a preselection, reach the handlers below.
    content_->SetNotify(this);
    if (!content_->PrepareRoot()) return fail("its root folder cannot be read or made");
    if (!content_->FillAlbum()) return fail("its lists cannot be filled");
    platform::diag::Printf("album: shown, category %s\n", content_->core().currentCategoryPath().c_str());
    return true;
}

void CAlbumCtrl::SetDisplayType(int type) {
    displayType_ = type;
    content_->SetDisplayType(type);
}

// Stored for ShowContent to reapply and also forwarded at once. It always reports true.
bool CAlbumCtrl::SetCategoryINIFile(const std::string& path) {
    categoryIni_ = path;
    content_->SetCategoryIniFile(path);
    return true;
}
// Sets the content folder and imagePath_ together. SetAlbumContent is the only call that sets
// imagePath_ on its own.
bool CAlbumCtrl::SetAlbumContentPath(const std::string& path) {
    contentPath_ = imagePath_ = path;
    return true;
}
bool CAlbumCtrl::SetAlbumContentFile(const std::string& file) {
    contentFile_ = file;
    return true;
}
bool CAlbumCtrl::SetAlbumContentImgExt(const std::string& ext) {
    imageExt_ = ext;
    return true;
}
// Each of the three toolbar setters pushes all three stored values, so a partial setting reaches
// the content at once. For example, after only SetAlbumToolbarContentPath("skins") the content
// gets ("skins", "", ".bmp").
bool CAlbumCtrl::SetAlbumToolbarContentPath(const std::string& path) {
    toolbarPath_ = path;
    content_->SetToolbarContent(toolbarPath_, toolbarFile_, toolbarExt_);
    return true;
}
bool CAlbumCtrl::SetAlbumToolbarContentFile(const std::string& file) {
    toolbarFile_ = file;
    content_->SetToolbarContent(toolbarPath_, toolbarFile_, toolbarExt_);
    return true;
}
bool CAlbumCtrl::SetAlbumToolbarContentImgExt(const std::string& ext) {
    toolbarExt_ = ext;
    content_->SetToolbarContent(toolbarPath_, toolbarFile_, toolbarExt_);
    return true;
}
bool CAlbumCtrl::SetCategoryBkImage(const std::string& path) {
    content_->SetCategoryBkImage(path);
    return true;
}
bool CAlbumCtrl::SetThumbnailBkImage(const std::string& path) {
    content_->SetThumbnailBkImage(path);
    return true;
}
// The toolbar button calls return what the content reports. The tests show that an unknown name
// gives false and "view" gives true.
bool CAlbumCtrl::IsMultiSelected() const { return content_->IsMultiSelected(); }
bool CAlbumCtrl::DisableToolbarButton(const std::string& name) { return content_->EnableToolbarButton(name, false); }
bool CAlbumCtrl::EnableToolbarButton(const std::string& name) { return content_->EnableToolbarButton(name, true); }
// Read live from the content core on every call rather than cached.
std::string CAlbumCtrl::GetCategoryPath() const { return content_->core().currentCategoryPath(); }
void CAlbumCtrl::SetPreSelectInfo(const std::string& category, const std::string& file) {
    content_->SetPreSelectInfo(category, file);
}
bool CAlbumCtrl::SetMessageBoxContent(const std::string& path, const std::string& file, const std::string& imagePath,
                                      const std::string& ext) {
    content_->SetMessageBoxContent(path, file, imagePath, ext);
    return true;
}
bool CAlbumCtrl::SetToolbarContent(const std::string& path, const std::string& file, const std::string&,
                                   const std::string& ext) {
    // Stores the toolbar values, so a later single-value toolbar setter combines with them.
    toolbarPath_ = path, toolbarFile_ = file, toolbarExt_ = ext;
    content_->SetToolbarContent(path, file, ext);
    return true;
}
bool CAlbumCtrl::SetAlbumContent(const std::string& path, const std::string& file, const std::string& imagePath,
                                 const std::string& ext) {
    // Only stores the values. Nothing is forwarded to the content until ShowContent runs.
    contentPath_ = path, contentFile_ = file, imagePath_ = imagePath, imageExt_ = ext;
    return true;
}
void CAlbumCtrl::RefreshAlbum() { content_->Refresh(); }
void CAlbumCtrl::RefreshThumbnail() { content_->RefreshItems(); }
void CAlbumCtrl::HideLaunchEditorItem() { content_->HideLaunchEditor(); }

// Modal: returns only when AboutProc ends the dialog. The template comes from the module that
// CResourceDll::Own returns, and the dialog is parented to the control window.
void CAlbumCtrl::AboutBox() {
    DialogBoxParam(CResourceDll::Own(), MAKEINTRESOURCE(13000), window(), AboutProc, 0);
}

// ---- Events -------------------------------------------------------------------------------------

void CAlbumCtrl::Fire(int id, const std::string& text) {
    // arg lives on the stack for the whole FireEvent call, so the one-element span over it stays
    // valid.
    const Variant arg = Variant::String(text);
    FireEvent(id, std::span<const Variant>(&arg, 1));
}
// Events that carry no argument get an empty span.
void CAlbumCtrl::Fire(int id) { FireEvent(id, {}); }

int CAlbumCtrl::OnSelectItem(const char* path) {
    // A null path clears the selection to an empty string. The text is kept for
    // GetSelectedItemPath and fired with SelectItem. Every handler returns 1.
    selected_ = path ? path : "";
    Fire(event::kSelectItem, selected_);
    return 1;
}
int CAlbumCtrl::OnSelectCard(const ALBUMCARDITEM* record) {
    // The record is copied into a shared const object, so the control keeps it after the caller's
    // record goes away. A null record clears both lastCard_ and the selected text.
    lastCard_ = record ? std::make_shared<const ALBUMCARDITEM>(*record) : nullptr;
    selected_ = record ? record->Joined() : std::string();
    Fire(event::kSelectItem, selected_);
    return 1;
}
int CAlbumCtrl::OnSelectFrame(const ALBUMFRAMEITEM* record) {
    lastFrame_ = record ? std::make_shared<const ALBUMFRAMEITEM>(*record) : nullptr;
    selected_ = record ? record->Joined() : std::string();
    Fire(event::kSelectItem, selected_);
    return 1;
}
// Fires only: the selected item text stays as it was.
int CAlbumCtrl::OnSelectCategory(const char* path) {
    Fire(event::kSelectCategory, path ? path : "");
    return 1;
}
int CAlbumCtrl::OnLaunchExpressionEditor() {
    Fire(event::kLaunchExpressionEditor);
    return 1;
}
int CAlbumCtrl::OnLaunchDovazozEditor() {
    Fire(event::kLaunchDovazozEditor);
    return 1;
}
int CAlbumCtrl::OnLaunchPageSmith() {
    Fire(event::kLaunchPageSmith);
    return 1;
}
int CAlbumCtrl::OnSendMail() {
    Fire(event::kSendMail);
    return 1;
}
int CAlbumCtrl::OnGoToInternet() {
    Fire(event::kGoToInternet);
    return 1;
}
int CAlbumCtrl::OnDoubleClickFrame(const ALBUMFRAMEITEM* record) {
    // Double-clicks update the same state as selections, so GetSelectedItemPath afterwards names
    // the double-clicked item.
    lastFrame_ = record ? std::make_shared<const ALBUMFRAMEITEM>(*record) : nullptr;
    selected_ = record ? record->Joined() : std::string();
    Fire(event::kDoubleClickItem, selected_);
    return 1;
}
int CAlbumCtrl::OnDoubleClickCard(const ALBUMCARDITEM* record) {
    lastCard_ = record ? std::make_shared<const ALBUMCARDITEM>(*record) : nullptr;
    selected_ = record ? record->Joined() : std::string();
    Fire(event::kDoubleClickItem, selected_);
    return 1;
}
int CAlbumCtrl::OnDoubleClickItem(const char* path) {
    selected_ = path ? path : "";
    Fire(event::kDoubleClickItem, selected_);
    return 1;
}
int CAlbumCtrl::OnClickToolbar() {
    Fire(event::kOnClickToolbar);
    return 1;
}

// ---- Dispatch and window --------------------------------------------------------------------------

HRESULT CAlbumCtrl::InvokeMember(const DispatchMember& member, InvokeKind, std::vector<Variant>& args,
                                 Variant* result) {
    // Returns a reference into args, read by position as the member's parameter list in
    // AlbumDispatchTable declares.
    auto s = [&](size_t i) -> const std::string& { return args[i].stringValue(); };
    // Writes the bool only when the caller passed a result slot. The call reports S_OK either way.
    auto answer = [&](bool b) {
        if (result) *result = Variant::Bool(b);
        return S_OK;
    };
    switch (member.id) {
    case dispid::kShowContent: return answer(ShowContent());
    // Members with no result return S_OK and leave result untouched. SetDisplayType reads a short,
    // as its table entry declares.
    case dispid::kSetDisplayType: SetDisplayType(args[0].shortValue()); return S_OK;
    case dispid::kSetCategoryINIFile: return answer(SetCategoryINIFile(s(0)));
    case dispid::kSetAlbumContentPath: return answer(SetAlbumContentPath(s(0)));
    case dispid::kSetAlbumContentFile: return answer(SetAlbumContentFile(s(0)));
    case dispid::kSetAlbumContentImgExt: return answer(SetAlbumContentImgExt(s(0)));
    case dispid::kSetAlbumToolbarContentPath: return answer(SetAlbumToolbarContentPath(s(0)));
    case dispid::kSetAlbumToolbarContentFile: return answer(SetAlbumToolbarContentFile(s(0)));
    case dispid::kSetAlbumToolbarContentImgExt: return answer(SetAlbumToolbarContentImgExt(s(0)));
    case dispid::kGetSelectedItemPath:
        // Returns the cached text from the last handler, not a fresh query of the content.
        if (result) *result = Variant::String(selected_);
        return S_OK;
    case dispid::kSetCategoryBkImage: return answer(SetCategoryBkImage(s(0)));
    case dispid::kSetThumbnailBkImage: return answer(SetThumbnailBkImage(s(0)));
    case dispid::kIsMultiSelected: return answer(IsMultiSelected());
    case dispid::kDisableToolbarButton: return answer(DisableToolbarButton(s(0)));
    case dispid::kEnableToolbarButton: return answer(EnableToolbarButton(s(0)));
    case dispid::kCloseAlbum: CloseAlbum(); return S_OK;
    case dispid::kGetCategoryPath:
        if (result) *result = Variant::String(GetCategoryPath());
        return S_OK;
    case dispid::kSetPreSelectInfo: SetPreSelectInfo(s(0), s(1)); return S_OK;
    case dispid::kSetMessageBoxContent: return answer(SetMessageBoxContent(s(0), s(1), s(2), s(3)));
    case dispid::kSetToolbarContent: return answer(SetToolbarContent(s(0), s(1), s(2), s(3)));
    case dispid::kSetAlbumContent: return answer(SetAlbumContent(s(0), s(1), s(2), s(3)));
    case dispid::kRefreshAlbum: RefreshAlbum(); return S_OK;
    case dispid::kRefreshThumbnail: RefreshThumbnail(); return S_OK;
    case dispid::kHideLaunchEditorItem: HideLaunchEditorItem(); return S_OK;
    case dispid::kAboutBox: AboutBox(); return S_OK;
    // Ids not handled above fail with DISP_E_MEMBERNOTFOUND.
    default: return DISP_E_MEMBERNOTFOUND;
    }
}

// Handles two messages itself and passes every other one to ControlBase.
LRESULT CAlbumCtrl::WindowProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_NCPAINT) return 0;  // no frame of its own
    if (msg == kFindItemRowMessage) {
        // lParam is read as a NUL-terminated name. With no content or a null name the answer is
        // -1; otherwise it is whatever FindRow returns.
        const char* name = reinterpret_cast<const char*>(l);
        return content_ && name ? content_->core().FindRow(name) : -1;
    }
    return ControlBase::WindowProc(hwnd, msg, w, l);
}

}  // namespace album
