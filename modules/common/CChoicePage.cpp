/*
 * Lets the user pick an item from the album control. SetUp wires the page's children from params_,
 * puts the album host over the "Album" child, points the album at the module's content folder and
 * the root's category file, and shows it. ChildClick handles clicks on the ok, cancel, web,
 * launch, create, edit and preview children and passes them on to the owner. Album events come
 * back through the CInterface call-backs, which enable or disable the choose buttons and drive the
 * script preview. preview_ is made only when params_.preview is set, and a cancel click destroys
 * it.
 */
#include "modules/common/CChoicePage.h"

#include <filesystem>

#include "modules/common/CScriptPreview.h"
#include "modules/common/ModuleStrings.h"
#include "platform/io/Paths.h"
#include "platform/io/UserFolders.h"
#include "platform/win/Cursor.h"
#include "platform/win/User.h"
#include "platform/win/process/Opener.h"

namespace modules {

namespace win = platform::win;
namespace fs = std::filesystem;

namespace {

// A null on either side never matches; otherwise the names are compared without regard to case.
bool Is(const char* name, const char* wanted) {
    return name && wanted && platform::io::EqualsNoCase(name, wanted);
}

// Copies the text with a trailing zero byte for owner calls that take a char*.
std::vector<char> Buffer(const std::string& s) {
    std::vector<char> b(s.begin(), s.end());
    b.push_back(0);
    return b;
}

}  // namespace

CChoicePage::CChoicePage(const ChoicePageParams& params, ChoicePageOwner* owner, const ModuleStrings* strings,
                         win::HWND mainWindow)
    : params_(params), owner_(owner), strings_(strings), mainWindow_(mainWindow) {}

CChoicePage::~CChoicePage() {
    // The preview is stopped before the album host and then the page go away.
    if (preview_) preview_->StopPreview();
    album_.Destroy();
    Close();
}

std::string CChoicePage::ContentFolder() const {
    return platform::io::FindInFolder(m_tszModulePath, "content");
}

void CChoicePage::Message(int id) {
    // The id is recorded before the box shows; without strings the number itself is shown.
    messages_.push_back(id);
    const std::string text = strings_ ? strings_->Get(uint32_t(id)) : std::to_string(id);
    CntMessageBox(text.c_str(), nullptr, win::MB_OK);
}

bool CChoicePage::CanChoose() const {
    const int ok = GetChildByName(params_.ok);
    // A missing ok child counts as not choosable.
    return ok >= 0 && win::IsWindowEnabled(GetChildResponseHWND(ok));
}

void CChoicePage::EnableChoose(bool on) {
    // Ok and edit go on and off together; a null name is skipped.
    for (const char* name : {params_.ok, params_.edit}) {
        if (!name) continue;
        const int index = GetChildByName(name);
        if (index >= 0) EnableChild(index, on ? 1 : 0);
    }
}

int CChoicePage::SetUp(const char* folder, const char* file) {
    // fail puts back the cursor that was shown before, then shows the message and returns 0.
    const win::HCURSOR old = win::SetCursor(win::LoadCursor(nullptr, win::IDC_WAIT));
    auto fail = [&](int id) {
        win::SetCursor(old);
        Message(id);
        return 0;
    };
    SetColumn(2);
    // The module path is used as a prefix with nothing added, so it must end in a separator.
    const std::string ui = std::string(m_tszModulePath) + "qvzoui.ini";
    SetMessageProfile(ui.c_str(), "MessageBox");
    mapping_.clear();
    // Each row holds the child's index, its name and -1, and a kMappingEnd row closes the table.
    // mapping_ is cleared first, so SetUp can run again.
    for (size_t i = 0; i < params_.children.size(); ++i)
        mapping_.push_back({int32_t(i), params_.children[i], -1});
    mapping_.push_back({panel::kMappingEnd, nullptr, -1});
    if (!PreprocessMapping(mapping_.data(), nullptr)) return fail(params_.mappingError);

    // The album host over the child "Album", filling its window.
    const int place = GetChildByName("Album");
    win::HWND placeholder = place >= 0 ? GetChildResponseHWND(place) : nullptr;
    win::RECT area{};
    if (placeholder) win::GetClientRect(placeholder, &area);
    std::string error;
    if (!placeholder || !album_.Create(placeholder, area, params_.albumId, this, &error))
        return fail(album_.window() ? params_.albumControlError : params_.albumWindowError);

    const std::string content = ContentFolder();
    std::error_code ec;
    // A content folder that is found but empty also fails.
    if (content.empty() || fs::is_empty(content, ec)) return fail(params_.contentFolderError);
    auto find = [&](const char* name) { return platform::io::FindInFolder(content, name); };
    // The layout and toolbar files are checked before any album setting is made.
    if (find(params_.albumLayout).empty()) return fail(params_.albumLayoutError);
    if (find(params_.albumToolbar).empty()) return fail(params_.toolbarError);
    CAlbum& album = album_.album();
    album.SetAlbumContentPath(content);
    album.SetAlbumContentFile(params_.albumLayout);
    album.SetAlbumContentImgExt(".bmp");
    album.SetAlbumToolbarContentFile(params_.albumToolbar);
    album.SetAlbumToolbarContentImgExt(".bmp");
    album.SetAlbumToolbarContentPath(content);
    // This may seed the root; when it cannot be made, an empty path is passed on.
    album.SetCategoryINIFile(AlbumRootFile(params_.root, "root.ini"));
    const std::string left = find("album-bg-l.bmp");
    if (left.empty()) return fail(params_.leftImageError);
    album.SetCategoryBkImage(left);
    const std::string right = find("album-bg-r.bmp");
    if (right.empty()) return fail(params_.rightImageError);
    album.SetThumbnailBkImage(right);

    // With no preselected file, the choose buttons stay off until the album reports a selection.
    if (!file || !*file) EnableChoose(false);
    album.SetPreSelectInfo(folder ? folder : "", file ? file : "");
    album.SetDisplayType(params_.display);
    album.ShowContent();
    win::ShowWindow(album_.window(), win::SW_SHOW);

    if (params_.preview) {
        if (!preview_) preview_ = std::make_unique<CScriptPreview>();
        // Clicking the switch goes through ChildClick to TogglePreview, which turns the preview
        // on.
        if (owner_ && owner_->CheckPreview() == 1) ClickNamed(params_.preview);
    }
    win::SetCursor(old);
    return 1;
}

void CChoicePage::ClickNamed(const char* name) {
    const int index = GetChildByName(name);
    ChildClick(index, name);
}

void CChoicePage::Choose(const std::string& item) {
    if (!owner_) return;
    std::vector<char> text = Buffer(item);
    // After a successful choice, the cancel click stops the preview and tells the owner through
    // Cancelled.
    if (owner_->Selected(params_.kind, text.data())) ClickNamed(params_.cancel);
}

void CChoicePage::TogglePreview() {
    // previewOn_ flips even when there is no preview_, so the switch and the owner's setting still
    // follow it.
    previewOn_ = !previewOn_;
    if (preview_) {
        if (previewOn_) {
            preview_->LoadTPS(album_.album().GetSelectedItemPath().c_str());
            preview_->StartPreview(mainWindow_);
        } else {
            preview_->StopPreview();
        }
    }
    // The switch shows the state: a click latched or released it already, but the page
    // also turns it on by itself when it opens with the preview left on.
    const int index = GetChildByName(params_.preview);
    if (index >= 0 && IsChildChecked(index) != (previewOn_ ? 1 : 0)) SetChildChecked(index, previewOn_ ? 1 : 0);
    if (owner_) owner_->SetScriptPreview(previewOn_ ? 1 : 0);
}

int CChoicePage::ChildClick(int index, const char* name) {
    CAlbum& album = album_.album();
    // Read on every click, because launch, create and edit all pass the shown category.
    const std::string category = album.GetCategoryPath();
    std::vector<char> cat = Buffer(category);
    if (Is(name, params_.ok)) {
        Choose(album.GetSelectedItemPath());
        return 0;
    }
    if (Is(name, params_.cancel)) {
        if (preview_) preview_->StopPreview();
        preview_.reset();
        if (owner_) owner_->Cancelled(params_.kind);
        return 0;
    }
    if (Is(name, params_.www)) {
        win::OpenDocument(std::string(m_tszModulePath) + params_.linkFile);
        return 0;
    }
    // target is 1 on script pages and 0 otherwise. A launch sends function 1 for models or 2 for
    // scripts, and an edit sends 4 or 5.
    const int target = params_.kind == ChoiceKind::Script ? 1 : 0;
    if (Is(name, params_.launch)) {
        // A new model or script goes into the category the album shows, as one made through
        // "Create" does, so that the album can show it when the editor saves it.
        if (owner_) owner_->LaunchQV(target, target == 0 ? 1 : 2, nullptr, cat.data());
        return 0;
    }
    if (Is(name, params_.create)) {
        // A result of 0 from the dialog launches nothing.
        const int function = owner_ ? owner_->RunCreateDialog(params_.kind) : 0;
        if (function && owner_) owner_->LaunchQV(target, function, nullptr, cat.data());
        return 0;
    }
    if (Is(name, params_.edit)) {
        std::vector<char> item = Buffer(album.GetSelectedItemPath());
        if (owner_) owner_->LaunchQV(target, target == 0 ? 4 : 5, item.data(), cat.data());
        return 0;
    }
    // The words beside the preview switch flip it as the switch does.
    if (Is(name, params_.preview) || (name && name[0] == '#' && params_.preview && Is(name + 1, params_.preview + 1))) {
        TogglePreview();
        return 0;
    }
    return CQVZOProcBase::ChildClick(index, name);
}

int CChoicePage::ChildMouseMove(int index, const char* name, UINT keyFlags, short x, short y) {
    // Only names whose first byte is above '#' get the hand, so '#' labels keep the default. The
    // unsigned cast also counts bytes above 127 as above it.
    if (params_.handOverLinks && name && static_cast<unsigned char>(name[0]) > '#')
        win::SetCursor(hand_ ? hand_ : win::LoadCursor(nullptr, win::IDC_HAND));
    return CQVZOProcBase::ChildMouseMove(index, name, keyFlags, x, y);
}

// Closing the dialog acts as a click on cancel.
void CChoicePage::OnDialogCancel() { ClickNamed(params_.cancel); }

void CChoicePage::SelectCategoryAlbum(const char*) {
    // A new category stops a script preview; other kinds ignore the event.
    if (params_.kind == ChoiceKind::Script && preview_) preview_->StopPreview();
}

void CChoicePage::GoToInternet() {
    win::OpenDocument(std::string(m_tszModulePath) + params_.linkFile);
    // The link opens first, and then the page closes as on cancel.
    ClickNamed(params_.cancel);
}

void CChoicePage::DoubleClickAlbumItem(char* path) { Choose(path ? path : ""); }

void CChoicePage::AlbumMultiSelected(int multi) {
    // CAlbumWnd sends 0 for any non-empty selection, which enables choosing.
    EnableChoose(multi == 0);
    if (multi == 0 && params_.kind == ChoiceKind::Script && preview_) {
        // A single script selection is loaded each time, but it plays only while the preview is
        // on.
        preview_->LoadTPS(album_.album().GetSelectedItemPath().c_str());
        if (previewOn_) preview_->StartPreview(mainWindow_);
    }
}

void CChoicePage::AlbumNoSelected() { EnableChoose(false); }

void CChoicePage::Launch(int kind, char* path) {
    std::vector<char> cat = Buffer(album_.album().GetCategoryPath());
    // The function is kind + 1, so kind 1 from the expression editor event sends function 2.
    if (owner_) owner_->LaunchQV(kind, kind + 1, path, cat.data());
}

}  // namespace modules
