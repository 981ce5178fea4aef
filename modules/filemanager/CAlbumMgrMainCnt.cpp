// The file manager page: life cycle, commands, import, save a copy, export and hand-over.
#include "modules/filemanager/CAlbumMgrMainCnt.h"

#include <strings.h>

#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "common/CommunicationInfo.h"
#include "modules/filemanager/main/FileCopy.h"
#include "modules/filemanager/main/MgrPageParts.h"
#include "modules/filemanager/main/MgrTables.h"
#include "modules/filemanager/main/MgrWindowParts.h"
#include "panel/extras/ComboExControl.h"
#include "platform/win/Cursor.h"
#include "platform/win/User.h"

namespace win = platform::win;
using namespace filemanager;

namespace {

// For example, "/a/b.tjm" gives "/a", "/b.tjm" gives "/", and "b.tjm" gives "".
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Everything after the last slash, or the whole path when there is no slash.
std::string NameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// SetDocumentPath takes a mutable char pointer, so the path is copied into a terminated buffer
// that lives for the call.
void Remember(QVZODOCTYPE kind, const std::string& path) {
    std::vector<char> buffer(path.begin(), path.end());
    buffer.push_back(0);
    CQVZOProcBase::SetDocumentPath(kind, buffer.data());
}

}  // namespace

// The default page builds its parts through MakeWindowParts.
CAlbumMgrMainCnt::CAlbumMgrMainCnt() : makeParts_(&MakeWindowParts) {}

CAlbumMgrMainCnt::CAlbumMgrMainCnt(PartsMaker makeParts) : makeParts_(std::move(makeParts)) {}

// The parts are torn down before they are released, and the page is closed last.
CAlbumMgrMainCnt::~CAlbumMgrMainCnt() {
    if (parts_) parts_->TearDown();
    parts_.reset();
    Close();
}

win::HWND CAlbumMgrMainCnt::PageWindow() const { return m_hwnd; }

// A failed lookup gives an empty string rather than a partial buffer.
std::string CAlbumMgrMainCnt::RememberedPath(int kind) {
    char buffer[kQVZODocPathSize + kQVZOPathSize] = {};
    return GetDocumentPath(QVZODOCTYPE(kind), nullptr, buffer) ? std::string(buffer) : std::string();
}

// Without parts the message is dropped silently.
void CAlbumMgrMainCnt::Message(int id) {
    if (parts_) parts_->Message(parts_->Text(id));
}

// ---- life cycle ----------------------------------------------------------------------------------

CAlbumMgrMainCnt::DWORD CAlbumMgrMainCnt::BeforeProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    return CContent::BeforeProc(hwnd, message, w, l);
}

// The module folder is stored once here and later prefixed to default.tjm and the .url files.
int CAlbumMgrMainCnt::InitProc() {
    char folder[kQVZOPathSize] = {};
    GetModulePath("", folder);
    programFolder_ = folder;
    return 1;
}

// Each start tears down the previous parts, builds new ones and clears the selection and hand-over
// state. A missing maker, or one that gives null, makes the start fail with 0.
int CAlbumMgrMainCnt::StartProc() {
    if (parts_) parts_->TearDown();
    parts_ = makeParts_ ? makeParts_(*this) : nullptr;
    if (!parts_) return 0;
    parts_->BusyCursor();
    modelSelected_ = scriptSelected_ = handOverPending_ = false;
    handOverCode_ = -1;
    modelPath_.clear();
    scriptPath_.clear();
    category_.clear();
    // The fatal path restores the cursor and exits with the load-failed text. A preview failure
    // below only restores the cursor and returns 0.
    auto fatal = [&] {
        parts_->RestoreCursor();
        ErrorExit(parts_->Text(text::kLoadFailed).c_str(), 0);
        return 0;
    };

    if (!parts_->BuildPanel()) return fatal();
    mediaType_ = kStartMedia;
    if (!parts_->BuildPreview()) {
        parts_->RestoreCursor();
        return 0;
    }
    parts_->PressChild("@2Pal", true);

    // A remembered model is reselected and loaded. Unless a communication chose the tab, the model
    // tab is picked here. The script block below then switches to the script tab, so with both
    // files remembered the script tab wins.
    const std::string model = RememberedPath(QVZODOC_LAST_MODEL_FILE);
    if (!model.empty()) {
        modelPath_ = model;
        if (!fromOutside_) modelTab_ = true;
        parts_->Preselect(kModelAlbum, FolderOf(model), NameOf(model));
        if (modelTab_) {
            parts_->PressChild("@2Message", false);
            parts_->PressChild("@2Pal", true);
        }
        parts_->LoadTjm(model);
        modelSelected_ = true;
    }
    const std::string script = RememberedPath(QVZODOC_LAST_SCRIPT_FILE);
    if (!script.empty()) {
        scriptPath_ = script;
        if (!fromOutside_) modelTab_ = false;
        parts_->Preselect(kScriptAlbum, FolderOf(script), NameOf(script));
        if (!modelTab_) {
            parts_->PressChild("@2Message", true);
            parts_->PressChild("@2Pal", false);
        }
        parts_->LoadTps(script);
        scriptSelected_ = true;
    }

    // Tab editing stays disabled until a selection call-back enables it.
    parts_->BuildAlbums(modelTab_);
    if (!parts_->BuildTabs(modelTab_)) return fatal();
    parts_->EnableTabEdit(kModelAlbum, false);
    parts_->EnableTabEdit(kScriptAlbum, false);

    parts_->EnableChild("pause", false);
    parts_->EnableChild("stop", false);
    // Play is enabled only when both remembered files were found.
    parts_->EnableChild("play", modelSelected_ && scriptSelected_);
    parts_->EnableWeb(kModelAlbum, false);
    parts_->EnableWeb(kScriptAlbum, false);

    parts_->RestoreCursor();
    if (m_hwnd) win::SetFocus(m_hwnd);
    return 1;
}

int CAlbumMgrMainCnt::LeaveProc() {
    // The export's windows and the files it works on stay until it returns.
    if (exporting_) return 0;
    if (parts_) {
        parts_->TearDown();
        parts_->BusyCursor();
    }
    // The current paths are saved even when empty.
    Remember(QVZODOC_LAST_MODEL_FILE, modelPath_);
    Remember(QVZODOC_LAST_SCRIPT_FILE, scriptPath_);
    if (handOverPending_) {
        // The buffers outlive FireCommunication, so the record's pointers stay valid during the
        // call.
        std::vector<char> model(modelPath_.begin(), modelPath_.end()), script(scriptPath_.begin(), scriptPath_.end());
        model.push_back(0);
        script.push_back(0);
        CommunicationInfo info;
        info.nCode = handOverCode_;
        info.lpszModel = model.data();
        info.lpszScript = script.data();
        info.nReserved = 0;
        FireCommunication(&info);
    }
    return 1;
}

void CAlbumMgrMainCnt::OnProcChanged(int from, int to) {
    // A request for this page itself needs nothing once the export is done.
    if (exporting_) heldPage_ = to == from ? -1 : to;
}

void CAlbumMgrMainCnt::DeactiveProc() {
    // The next start defaults to the model tab.
    modelTab_ = true;
    if (parts_) parts_->BusyCursor();
    Close();
}

int CAlbumMgrMainCnt::DestroyProc() {
    if (parts_) {
        parts_->BusyCursor();
        parts_->TearDown();
        parts_.reset();
    }
    return 1;
}

void CAlbumMgrMainCnt::OnCommunication(void* record) {
    const auto* info = static_cast<const CommunicationInfo*>(record);
    if (!info) return;
    // A model path takes priority over a script path. When both are empty, the tab and
    // fromOutside_ are left unchanged.
    if (info->lpszModel && *info->lpszModel) {
        modelTab_ = true;
        fromOutside_ = true;
    } else if (info->lpszScript && *info->lpszScript) {
        modelTab_ = false;
        fromOutside_ = true;
    }
}

void CAlbumMgrMainCnt::OnRefresh(int kind, const char* folder, const char* file) {
    // Kind 0 refreshes the model album and kind 1 the script album; any other kind is ignored. For
    // example, "/a" and "b.tjm" load "/a/b.tjm".
    if (!parts_ || (kind != 0 && kind != 1)) return;
    const std::string f = folder ? folder : "", n = file ? file : "";
    const std::string path = f + "/" + n;
    if (kind == 0) {
        parts_->SelectAndRefresh(kModelAlbum, f, n);
        parts_->LoadTjm(path);
    } else {
        parts_->SelectAndRefresh(kScriptAlbum, f, n);
        parts_->LoadTps(path);
    }
}

// ---- children ---------------------------------------------------------------------------------------

int CAlbumMgrMainCnt::ChildClick(int index, const char* name) {
    const panel::CNTCHILD* child = index >= 0 ? GetChild(index) : nullptr;
    const int code = child ? child->mappingCode : -1;
    // The words beside "Back" act as the button.
    if (name && ::strcasecmp(name, "#back") == 0) {
        const int back = GetChildByName("back");
        if (back >= 0 && back != index && win::IsWindowEnabled(GetChildResponseHWND(back)))
            return ChildClick(back, GetChild(back)->name);
        return 0;
    }
    // A 0 from Command means the page is being left or stays put, so the base class is not told
    // about the click.
    if (!Command(code)) return 0;
    return CQVZOProcBase::ChildClick(index, name);
}

int CAlbumMgrMainCnt::ChildMouseMove(int index, const char* name, UINT keyFlags, short x, short y) {
    // Names starting with '#' do not get the hand cursor.
    if (parts_ && name && name[0] != '#') parts_->HandCursor();
    return CContent::ChildMouseMove(index, name, keyFlags, x, y);
}

int CAlbumMgrMainCnt::ChildMoveIn(int index, const char* name) { return CContent::ChildMoveIn(index, name); }
int CAlbumMgrMainCnt::ChildMoveOut(int index, const char* name) { return CContent::ChildMoveOut(index, name); }

void CAlbumMgrMainCnt::StopPreview() {
    // Stop is sent to the preview only when both a model and a script are selected.
    if (parts_ && modelSelected_ && scriptSelected_) parts_->Stop();
}

void CAlbumMgrMainCnt::ShowModelTab(bool model) {
    StopPreview();
    if (parts_) parts_->ShowTab(model);
    modelTab_ = model;
}

int CAlbumMgrMainCnt::Command(int code) {
    // Without parts every command is a no-op that lets the click proceed.
    if (!parts_) return 1;
    switch (code) {
    case kCmdWww:
        StopPreview();
        parts_->Open(programFolder_ + (modelTab_ ? "parlamo_tjm.url" : "parlamo_tps.url"));
        break;
    case kCmdModelTab: ShowModelTab(true); break;
    case kCmdScriptTab: ShowModelTab(false); break;
    case kCmdPlay: parts_->Play(); break;
    case kCmdStop: parts_->Stop(); break;
    case kCmdPause: parts_->Pause(); break;
    // Send1 hands over with code 0 to page 1, and Send2 with code 1 to page 2. Both return 0
    // because the page may be leaving.
    case kCmdSend1: HandOver(0, 1); return 0;
    case kCmdSend2: HandOver(1, 2); return 0;
    case kCmdApply:
        if (CheckSelectData()) LaunchPageSmith(0);
        break;
    case kCmdInsert: Import(); break;
    case kCmdSave: SaveCopy(); break;
    case kCmdBack:
        parts_->BusyCursor();
        GotoProcedure(0);
        Close();
        return 0;
    case kCmdExport:
        if (!Export()) return 0;
        break;
    default: break;
    }
    return 1;
}

void CAlbumMgrMainCnt::HandOver(int code, int page) {
    if (!CheckSelectData()) return;
    StopPreview();
    parts_->BusyCursor();
    // The pending flag makes LeaveProc send the selected pair with this code to the page switched
    // to.
    handOverPending_ = true;
    handOverCode_ = code;
    GotoProcedure(page);
    Close();
}

// With only one half of the pair selected, the user is told what is missing and the tab that needs
// it is shown: 6 for scripts, 5 for models.
int CAlbumMgrMainCnt::CheckSelectData() {
    if (modelSelected_ && scriptSelected_) return 1;
    if (!modelSelected_ && !scriptSelected_) {
        Message(text::kSelectBoth);
    } else if (modelSelected_) {
        Message(text::kSelectScript);
        ShowTAB(6);
    } else {
        Message(text::kSelectModel);
        ShowTAB(5);
    }
    return 0;
}

void CAlbumMgrMainCnt::ShowTAB(int tab) {
    // Only tabs 5 and 6 are acted on.
    if (tab != 5 && tab != 6) return;
    ShowModelTab(tab == 5);
    parts_->PressChild("@2Pal", tab == 5);
    parts_->PressChild("@2Message", tab == 6);
}

// ---- import, save a copy, export --------------------------------------------------------------------

void CAlbumMgrMainCnt::ReportFailures(const std::vector<std::string>& failed) {
    // All failed names are combined into a single message.
    if (!failed.empty()) parts_->Message(FailureMessage(parts_->Text(text::kCopyFailed), failed));
}

void CAlbumMgrMainCnt::Import() {
    StopPreview();
    const bool model = modelTab_;
    const QVZODOCTYPE folderKind = model ? QVZODOC_MODEL_FOLDER : QVZODOC_SCRIPT_FOLDER;
    std::vector<std::string> files;
    if (!parts_->ChooseFiles(parts_->Text(model ? text::kModelFilter : text::kScriptFilter),
                             RememberedPath(folderKind), &files))
        return;
    const std::string category = parts_->CategoryPath(model ? kModelAlbum : kScriptAlbum);
    ImportCalls calls;
    // Each name that already exists is asked about through the overwrite text with its placeholder
    // replaced.
    calls.ask = [&](const std::string& name) {
        return parts_->AskOverwrite(ReplacePlaceholder(parts_->Text(text::kOverwrite), name));
    };
    calls.rememberFolder = [&](const std::string& folder) { Remember(folderKind, folder); };
    const ImportOutcome outcome =
        ImportFiles(files, category, calls, model ? album::DisplayType::Models : album::DisplayType::Scripts);
    // A refused import shows only the no-category message and no failure list.
    if (outcome.refused) {
        Message(text::kNoCategory);
        return;
    }
    // Failures are reported even when the import was cancelled. The thumbnails are refreshed only
    // when it was not.
    ReportFailures(outcome.failed);
    if (outcome.cancelled) return;
    parts_->RefreshThumbnail(kModelAlbum);
    parts_->RefreshThumbnail(kScriptAlbum);
}

void CAlbumMgrMainCnt::SaveCopy() {
    const bool model = modelTab_;
    // Saves only the file of the current tab, and only when that file is selected.
    if (model ? !modelSelected_ : !scriptSelected_) {
        Message(text::kSelectToExport);
        return;
    }
    StopPreview();
    const QVZODOCTYPE folderKind = model ? QVZODOC_MODEL_FOLDER : QVZODOC_SCRIPT_FOLDER;
    std::string chosen;
    if (!parts_->ChooseSaveFile(parts_->Text(model ? text::kModelFilter : text::kScriptFilter),
                                RememberedPath(folderKind), &chosen))
        return;
    const std::string target = SaveCopyTarget(chosen, model);
    // The dialog asked about the name as typed; a name that gained its extension here is
    // asked about again, as it now names another file.
    if (std::error_code ec; target != chosen && std::filesystem::exists(target, ec)) {
        const OverwriteAnswer answer =
            parts_->AskOverwrite(ReplacePlaceholder(parts_->Text(text::kOverwrite), NameOf(target)));
        // Any answer other than Yes or YesAll abandons the copy.
        if (answer != OverwriteAnswer::Yes && answer != OverwriteAnswer::YesAll) return;
    }
    const CopyOutcome copy = CopyFileInto(model ? modelPath_ : scriptPath_, target);
    if (copy.result == CopyResult::Failed) ReportFailures({NameOf(target) + ": " + copy.reason});
    // The target's folder is remembered even when the copy failed.
    Remember(folderKind, FolderOf(target));
}

int CAlbumMgrMainCnt::Export() {
    // Returns 1 whenever the page stays, including when nothing is selected or no session opens.
    if (!CheckSelectData()) return 1;
    StopPreview();
    {
        std::unique_ptr<ExportSession> session = parts_->OpenExport();
        if (!session) return 1;
        session->SetTjmName(modelPath_);
        session->SetTpsName(scriptPath_);
        session->SetDefaultPath(RememberedPath(QVZODOC_EXPORT_FOLDER));
        // The export's progress dialog serves the message loop: a switch asked for meanwhile
        // waits for its end.
        exporting_ = true;
        heldPage_ = -1;
        const bool exported = session->ExportMedia(mediaType_);
        exporting_ = false;
        if (exported) {
            Remember(QVZODOC_EXPORT_FOLDER, session->DefaultPath());
            Message(text::kExported);
        } else if (session->GetLastErrorCode() != 1) {
            Message(text::kExportFailed);
        }
    }
    // Reads and clears the held page in one step, so it is acted on only once.
    const int held = std::exchange(heldPage_, -1);
    if (held < 0) return 1;
    GotoProcedure(held);
    return 0;
}

int CAlbumMgrMainCnt::OnCntCommand(panel::CCntControl* control, unsigned short code, unsigned short id,
                                   win::HWND window) {
    // A popup choice updates the export media type. A negative answer from ComboMedia leaves it
    // unchanged.
    if (code == panel::kPopupChosen && parts_) {
        const int media = parts_->ComboMedia(control);
        if (media >= 0) mediaType_ = int16_t(media);
    }
    return panel::CCntControlInterface::OnCntCommand(control, code, id, window);
}
