/*
 * Builds an album's host window and the album control inside it, and sets the control up with
 * skins found under the program folder. The control's events reach OnEvent after Advise and become
 * calls on the page and the preview player. Create must come before SetUp. The page and the player
 * come from SetInterface and SetPlayer; without both, a selected file is only remembered and
 * nothing is loaded or reported.
 */
#include "modules/filemanager/windows/CMgrAlbumWnd.h"

#include <strings.h>

#include "modules/common/AlbumRoots.h"
#include "modules/filemanager/CMgrInterface.h"
#include "modules/filemanager/windows/MgrPathKind.h"
#include "photoplayer/QVPhotoPlayer.h"
#include "platform/io/UserFolders.h"
#include "platform/win/Cursor.h"
#include "platform/win/User.h"
#include "platform/win/process/Opener.h"

namespace filemanager {

using namespace platform::dispatch;
namespace win = platform::win;

CMgrAlbumWnd::~CMgrAlbumWnd() { Destroy(); }

bool CMgrAlbumWnd::Create(win::HWND parent, AlbumKind kind, const std::string& programFolder, std::string* error) {
    kind_ = kind;
    programFolder_ = programFolder;
    win::RECT area{};
    // With a null parent the area stays all zero, so the host is made with an empty rectangle.
    if (parent) win::GetClientRect(parent, &area);
    if (!CreateHost("Album", win::WS_CHILD, area, parent, 0)) {
        if (error) *error = "the album's window cannot be made";
        return false;
    }
    // If the control cannot be made, error holds the control's own reason and the host window
    // remains until Destroy.
    if (!album_.Create(window(), ClientArea(), error)) return false;
    if (win::HWND w = album_.Window()) {
        // The control gets id 11000 and starts hidden; Show later shows or hides it together with
        // the host.
        win::SetWindowLongPtr(w, win::GWLP_ID, kAlbumId);
        win::ShowWindow(w, win::SW_HIDE);
    }
    album_.Advise(this);
    return true;
}

void CMgrAlbumWnd::SetUp(const AlbumPreselection* preselection) {
    const std::string content = platform::io::FindInFolder(programFolder_, "content");
    // A skin is the file found in content, or else the path content + "/" + name even if it does
    // not exist. When content is empty this gives, for example, "/album-bg-l.bmp".
    auto skin = [&](const char* name) {
        const std::string found = content.empty() ? std::string() : platform::io::FindInFolder(content, name);
        return found.empty() ? content + "/" + name : found;
    };
    const bool models = kind_ == AlbumKind::Models;
    album_.SetAlbumContentPath(content);
    album_.SetAlbumContentFile("album-3.cnt");
    album_.SetAlbumContentImgExt(".bmp");
    album_.SetAlbumToolbarContentFile("toolbar_ws.cnt");
    album_.SetAlbumToolbarContentImgExt(".bmp");
    album_.SetAlbumToolbarContentPath(content);
    album_.SetCategoryBkImage(skin("album-bg-l.bmp"));
    album_.SetThumbnailBkImage(skin("album-bg-r.bmp"));
    // Model albums read root.ini from the model root and script albums read it from the script
    // root, matching the display type set next.
    album_.SetCategoryINIFile(
        modules::AlbumRootFile(models ? modules::AlbumRoot::Model : modules::AlbumRoot::Script, "root.ini"));
    album_.SetDisplayType(models ? modules::AlbumDisplay::Models : modules::AlbumDisplay::Scripts);
    if (preselection) album_.SetPreSelectInfo(preselection->folder, preselection->file);
    album_.ShowContent();
}

void CMgrAlbumWnd::Show(int command) {
    if (window()) win::ShowWindow(window(), command);
    if (win::HWND w = album_.Window()) win::ShowWindow(w, command);
}

HRESULT CMgrAlbumWnd::QueryInterface(const IID& iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IEventSink) {
        *out = static_cast<IEventSink*>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

bool CMgrAlbumWnd::PreviewReady() const {
    return player_ && player_->ModelLoaded() != 0 && player_->ScriptLoaded() != 0;
}

void CMgrAlbumWnd::StopPreview() {
    if (player_) player_->Stop();
}

void CMgrAlbumWnd::OnAlbumEvent(int id, std::span<const Variant> args) {
    // An argument that is missing or not a string reads as an empty string, so a bad select event
    // acts as clearing the selection.
    auto text = [&](size_t i) {
        return i < args.size() && args[i].type() == VarType::String ? args[i].stringValue() : std::string();
    };
    switch (id) {
    case modules::album_event::kSelectItem: SelectItem(text(0)); break;
    case modules::album_event::kLaunchExpressionEditor:
        if (page_) page_->LaunchExpressionEditor(0);
        break;
    case modules::album_event::kLaunchDovazozEditor:
        if (page_) page_->LaunchDovazozEditor(0);
        break;
    case modules::album_event::kLaunchPageSmith:
        if (page_) page_->LaunchPageSmith(0);
        break;
    case modules::album_event::kGoToInternet:
        // The link file name is appended directly, so programFolder_ must already end with a
        // separator.
        win::OpenDocument(programFolder_ + (kind_ == AlbumKind::Models ? "parlamo_tjm.url" : "parlamo_tps.url"));
        break;
    case modules::album_event::kSelectCategory:
        // A category change stops the preview only when both model and script are loaded; a
        // toolbar click always stops it.
        if (PreviewReady()) StopPreview();
        break;
    case modules::album_event::kOnClickToolbar: StopPreview(); break;
    default: break;  // mail and double clicks are not taken
    }
}

void CMgrAlbumWnd::SelectItem(const std::string& path) {
    // An empty path clears the selection, stops the preview and tells the page about an empty file
    // of this album's kind.
    if (path.empty()) {
        lastSelected_.clear();
        StopPreview();
        if (!page_) return;
        if (kind_ == AlbumKind::Models)
            page_->OnSelectTJMFile("", "");
        else
            page_->OnSelectTPSFile("", "");
        return;
    }
    // Repeats are compared without regard to case, so "c:/A.TJM" after "c:/a.tjm" does nothing.
    if (strcasecmp(path.c_str(), lastSelected_.c_str()) == 0) return;
    // The path is remembered before the player and page are checked, so a repeat of it is ignored
    // later even when nothing was loaded now.
    lastSelected_ = path;
    if (!player_ || !page_) return;
    switch (ClassifyAlbumPath(path)) {
    case AlbumPathKind::Script: {
        // The page hears of the script first. With several items selected nothing is loaded.
        // Playback starts from 0 only when the page returned nonzero and both files are loaded.
        const int changed = page_->OnSelectTPSFile(album_.GetCategoryPath().c_str(), path.c_str());
        if (album_.IsMultiSelected()) break;
        player_->LoadScript(path);
        if (PreviewReady() && changed != 0) player_->Play(0);
        break;
    }
    case AlbumPathKind::Model: {
        page_->OnSelectTJMFile(album_.GetCategoryPath().c_str(), path.c_str());
        if (album_.IsMultiSelected()) break;
        // While the model loads, the busy cursor is shown when one was given, and the earlier
        // cursor is put back afterwards.
        const win::HCURSOR old = busy_ ? win::SetCursor(busy_) : nullptr;
        player_->LoadModel(path);
        if (busy_) win::SetCursor(old);
        // Once both files are loaded, the play buttons get state 3, the same state the player's
        // restart event gives.
        if (PreviewReady()) page_->ResetPlayerControlBar(3);
        break;
    }
    case AlbumPathKind::Other: break;
    }
}

}  // namespace filemanager
