/*
 * Implements a button page on the host's procedure framework. StartProc builds the window from
 * "<name>.cnt" under ContentFolder and loads its texts. ChildClick matches the clicked child's
 * name against the button table. Launch then fills a QVZOLAUNCHINFO from the remembered document
 * paths and, for picture or wave buttons, a file the user picks, and hands it to the host's launch
 * call for the button's editor. OnRefresh takes an editor's save back: it stores the path as the
 * last model or script and shows it in "#SAVED". The page keeps only a view of the button table,
 * so the table must outlive the page.
 */
#include "mainapp/editors/pages/LaunchPage.h"

#include <strings.h>

#include <filesystem>
#include <string>

#include "album/data/CategoryInfo.h"
#include "modules/common/AlbumRoots.h"

#include "platform/win/CommonDialogs.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"
#include "platform/win/WinStyles.h"

namespace createpages {

using namespace platform::win;

namespace {

// The model album's category that the card and messenger pages open their model album at:
// the one that holds the remembered last model, else the album's first. Empty when the
// album has none (the editor then keeps the model in the documents folder).
std::string ModelAlbumCategory(const char* lastModel) {
    // A missing album root, a failed load or an album with no categories all give an empty string,
    // and the caller then sends no category.
    const std::string root = modules::AlbumRootFolder(modules::AlbumRoot::Model);
    album::CCategoryInfo categories;
    if (root.empty() || !categories.Load(root) || categories.Count() == 0) return {};
    if (lastModel && *lastModel) {
        // The last model's folder is looked up, e.g. ".../tjm/Mine/old.tjm" gives ".../tjm/Mine".
        // A negative index (not in the album) falls through to the first category.
        const int held = categories.Find(std::filesystem::path(lastModel).parent_path().string());
        if (held >= 0) return categories.At(size_t(held)).folder;
    }
    return categories.At(0).folder;
}

}  // namespace

// std::span stores only a pointer and a count, so `buttons` must point at storage that lives as
// long as the page, as the subclasses' namespace-scope arrays do.
CLaunchPage::CLaunchPage(const char* name, std::span<const LaunchButton> buttons) : name_(name), buttons_(buttons) {}

// Relies on m_tszModulePath ending in '/', e.g. ".../share/talkinghead/" gives
// ".../share/talkinghead/content/create/".
std::string CLaunchPage::ContentFolder() const { return std::string(m_tszModulePath) + "content/create/"; }

int CLaunchPage::InitProc() { return 1; }

int CLaunchPage::StartProc() {
    // A page whose window already exists is not built a second time.
    if (m_hwnd) return 1;
    const std::string folder = ContentFolder();
    const std::string file = name_ + ".cnt";
    HWND main = GetMainHWND();
    // The page is a child of the host's main window when there is one, and a top-level popup
    // otherwise; a failed Create makes StartProc answer 0.
    if (!Create(main, 0, 0, main ? WS_CHILD | WS_VISIBLE : WS_POPUP | WS_VISIBLE, folder.c_str(), file.c_str(),
                folder.c_str(), "bmp", 0))
        return 0;
    // The texts are loaded only after Create has made the children they apply to.
    LoadTextFromProfile((folder + name_ + ".ini").c_str(), name_.c_str());
    ShowContent(SW_SHOW);
    return 1;
}

int CLaunchPage::LeaveProc() { return 1; }

// Closing here lets the next StartProc build the window again, since it checks m_hwnd.
void CLaunchPage::DeactiveProc() { Close(); }

int CLaunchPage::DestroyProc() {
    Close();
    return 1;
}

void CLaunchPage::OnRefresh(int kind, const char* folder, const char* file) {
    // Only kind 0 (model) and kind 1 (script) are taken; any other kind, or a null or empty file
    // name, is ignored.
    if ((kind != 0 && kind != 1) || !file || !*file) return;
    // The parts are joined with '/' whatever the folder's own separators: "D:\\Scripts" and
    // "hi.tps" give "D:\\Scripts/hi.tps". With no folder, the name stands alone.
    std::string path = folder && *folder ? std::string(folder) + "/" + file : std::string(file);
    // The path is remembered before anything is shown, so a layout without "#SAVED" still updates
    // the last model or script.
    SetDocumentPath(kind == 0 ? QVZODOC_LAST_MODEL_FILE : QVZODOC_LAST_SCRIPT_FILE, path.data());
    const int saved = GetChildByName("#SAVED");
    // The panel reads "&" as a mark for the next letter: a name's own "&" is doubled.
    std::string shown = kind == 0 ? "Model saved: " : "Script saved: ";
    // E.g. "A&B.tjm" is shown as "A&&B.tjm".
    for (char c : path) shown += c == '&' ? std::string("&&") : std::string(1, c);
    if (saved < 0 || !SetChildText(saved, shown.c_str())) return;
    if (const panel::CNTCHILD* c = GetChild(saved)) {
        // The child's image and response windows are repainted without erasing, so the new text
        // appears at once.
        if (c->hImage) InvalidateRect(c->hImage, nullptr, FALSE);
        if (c->hResp) InvalidateRect(c->hResp, nullptr, FALSE);
    }
}

int CLaunchPage::ChildClick(int index, const char* name) {
    // HOME is checked before the table, so a button named HOME would never launch.
    if (name && strcasecmp(name, "HOME") == 0) {
        GotoProcedure(0);
        return 1;
    }
    // The first row whose name matches, ignoring case, wins; a click on any row answers 1 even
    // when the launch fails.
    for (const LaunchButton& b : buttons_)
        if (name && strcasecmp(name, b.child) == 0) {
            // Launch answers 0 only when the host refuses; a cancelled file choice answers 1 and
            // is not reported.
            if (!Launch(b)) ReportFailure(b.child);
            return 1;
        }
    return CQVZOProcBase::ChildClick(index, name);
}

int CLaunchPage::Launch(const LaunchButton& button) {
    // The buffers are zero-filled, so lastModel reads as empty when no path is remembered. They,
    // like `chosen` and `category`, must stay alive until the host call below, because `info`
    // points into them.
    char lastModel[kQVZODocPathSize + 1] = {}, lastScript[kQVZODocPathSize + 1] = {};
    std::string chosen;
    QVZOLAUNCHINFO info{};
    info.nFunction = button.function;
    // Every request starts with the last model when one is remembered; the cases below may clear
    // or add to this.
    if (GetDocumentPath(QVZODOC_LAST_MODEL_FILE, nullptr, lastModel)) info.lpszModel = lastModel;
    switch (button.file) {
        case LaunchButton::File::LastModel:
            break;
        case LaunchButton::File::LastScript:
            if (GetDocumentPath(QVZODOC_LAST_SCRIPT_FILE, nullptr, lastScript)) info.lpszScript = lastScript;
            break;
        case LaunchButton::File::Picture:
        case LaunchButton::File::Wave:
            chosen = ChooseFile(button.file);
            if (chosen.empty()) return 1;  // the user changed their mind
            info.lpszImport = chosen.data();
            break;
        case LaunchButton::File::None:
            // New-model, camera and scanner requests go to the fitting editor without a model;
            // script rows of File::None keep it.
            if (button.editor == Editor::Fitting) info.lpszModel = nullptr;
            break;
    }
    // A model made here goes into the model album, so that the card and messenger pages
    // offer it, selected, as soon as they are entered.
    std::string category;
    // The album lookup uses lastModel even when lpszModel was cleared above; an empty result
    // leaves lpszCategory null.
    if (button.editor == Editor::Fitting && (category = ModelAlbumCategory(lastModel)).size())
        info.lpszCategory = category.data();
    switch (button.editor) {
        case Editor::Fitting:
            // The host's answer is passed back as is; 0 leads ChildClick to ReportFailure.
            return LaunchDovazoz(&info, 0);
        case Editor::Script:
            return LaunchExpression(&info, 0);
        case Editor::Web:
            return LaunchWeb(&info, 0);
    }
    // Reached only for an Editor value outside the enum.
    return 0;
}

std::string CLaunchPage::ChooseFile(LaunchButton::File kind) {
    char file[4096] = {};
    char folder[kQVZODocPathSize + 1] = {};
    const bool picture = kind == LaunchButton::File::Picture;
    // When no import folder is remembered, `folder` stays empty and the dialog picks its own start
    // folder.
    GetDocumentPath(picture ? QVZODOC_IMAGE_IMPORT_FOLDER : QVZODOC_WAVE_IMPORT_FOLDER, nullptr, folder);
    OPENFILENAME ofn{};
    ofn.hwndOwner = m_hwnd;
    // Each filter is a name and a pattern, NUL-separated; the literal's own terminator supplies
    // the closing second NUL.
    ofn.lpstrFilter = picture ? "Pictures\0*.jpg;*.jpeg;*.png;*.bmp;*.gif;*.tga\0" : "Waves\0*.wav\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = folder;
    ofn.Flags = OFN_FILEMUSTEXIST;
    // A cancelled or failed dialog gives an empty string, which Launch treats as "do nothing".
    if (!GetOpenFileName(&ofn)) return {};
    return file;
}

void CLaunchPage::ReportFailure(const char* child) {
    // E.g. child "NEWMODEL" gives: The editor for "NEWMODEL" could not be started.
    const std::string text = std::string("The editor for \"") + child + "\" could not be started.";
    CntMessageBox(text.c_str(), nullptr, 0);
}

}  // namespace createpages
