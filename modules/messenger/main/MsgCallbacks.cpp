// The messenger page's call-backs: a chosen format, frame, model or script applied to the
// previews, the sub-pages closed again, the album selections remembered, editor requests.
#include <filesystem>

#include "modules/common/CChoicePage.h"
#include "modules/common/CCreateDialog.h"
#include "modules/common/CQvPack.h"
#include "modules/common/EditorLaunch.h"
#include "modules/common/ModuleStrings.h"
#include "modules/messenger/CMsgMainCnt.h"
#include "modules/messenger/main/ButtonPress.h"
#include "modules/messenger/main/EditValues.h"
#include "modules/messenger/main/MsgChoiceOwner.h"
#include "modules/messenger/main/MsgCommands.h"
#include "modules/messenger/main/MsgPageParts.h"
#include "modules/messenger/main/MsgPageShared.h"
#include "modules/messenger/settings/FrameSelection.h"
#include "modules/messenger/settings/PlayerSetup.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"

namespace win = platform::win;
namespace fs = std::filesystem;
using messenger::BusyCursor;
using modules::ChoiceKind;

namespace {

// Empty paths fail without asking the file system; the error_code overload turns a missing or
// unreadable path into false instead of an exception.
bool Exists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

// Accepts either separator, e.g. "a/b\\c.tjm" gives "c.tjm"; a path with neither comes back whole.
std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// ---- Choice pages -------------------------------------------------------------------------------

std::unique_ptr<modules::CChoicePage>& CMsgMainCnt::ChoiceSlot(ChoiceKind kind) {
    // Any kind other than Frame or Model falls through to the script slot.
    return kind == ChoiceKind::Frame ? chooseFrame_ : kind == ChoiceKind::Model ? chooseModel_ : chooseScript_;
}

// Read-only twin of ChoiceSlot with the same fall-through; null while that slot is empty.
modules::CChoicePage* CMsgMainCnt::choicePage(ChoiceKind kind) const {
    return kind == ChoiceKind::Frame   ? chooseFrame_.get()
           : kind == ChoiceKind::Model ? chooseModel_.get()
                                       : chooseScript_.get();
}

// Replaces any open page of this kind with a fresh one set up from the remembered album folder and
// file; 0 after the kind's message when the window cannot be made, 0 without one when SetUp fails.
int CMsgMainCnt::OpenChoicePage(ChoiceKind kind) {
    // Per kind: the message for a failed Create, the SubPage value to record, and the index into
    // album_.
    const struct {
        int error, subPage, album;
    } row = kind == ChoiceKind::Frame   ? decltype(row){5099, kChooseFrame, 0}
            : kind == ChoiceKind::Model ? decltype(row){5100, kChooseModel, 1}
                                        : decltype(row){5101, kChooseScript, 2};
    DropRetiredPages();
    std::unique_ptr<modules::CChoicePage>& slot = ChoiceSlot(kind);
    // An open page of the same kind is hidden and retired, leaving the slot empty for the new
    // page.
    CloseChoicePage(kind);
    const modules::ChoicePageParams& params = modules::MessengerChoicePage(kind);
    // Only the script page gets the main window handle; frame and model pages get null.
    auto page = std::make_unique<modules::CChoicePage>(params, choiceOwner_.get(), strings_.get(),
                                                        kind == ChoiceKind::Script ? GetMainHWND() : nullptr);
    const std::string content = ContentFolder();
    // On failure the local page is destroyed on return and the slot stays empty.
    if (!page->Create(m_hwnd, 0, 0, win::WS_CHILD, content.c_str(), params.layout, content.c_str(), ".bmp", 0)) {
        Message(row.error);
        return 0;
    }
    DeclareFriend(page.get());
    page->SetHandCursor(HandShape());
    page->OptimizeContent(0);
    const std::string ui = ProgramFolder() + "qvzoui.ini";
    page->LoadTextFromProfile(ui.c_str(), params.section);
    const AlbumMemory& memory = album_[size_t(row.album)];
    // Stored before SetUp so that a failed SetUp is retired through CloseChoicePage like any open
    // page.
    slot = std::move(page);
    if (!slot->SetUp(memory.folder.c_str(), memory.file.c_str())) {
        CloseChoicePage(kind);
        return 0;
    }
    // Set only after SetUp succeeds, so a failed open leaves the previous sub-page value.
    openSubPage_ = row.subPage;
    slot->ShowContent(win::SW_SHOW);
    // The page's buttons stay hidden while the choice page covers it; the cancel handlers show
    // them again.
    ShowAllButton(win::SW_HIDE);
    if (m_hwnd) win::InvalidateRect(m_hwnd, nullptr, win::TRUE);
    return 1;
}

void CMsgMainCnt::CloseChoicePage(ChoiceKind kind) {
    std::unique_ptr<modules::CChoicePage>& slot = ChoiceSlot(kind);
    if (!slot) return;
    // The page may be calling us from its own command: it goes once that has returned.
    slot->ShowContent(win::SW_HIDE);
    retired_.push_back(std::move(slot));
}

void CMsgMainCnt::DropRetiredPages() { retired_.clear(); }

namespace messenger {

// Routes a selection to the handler of its kind; an unknown kind returns 0 and calls nothing.
int MsgChoiceOwner::Selected(ChoiceKind kind, char* item) {
    switch (kind) {
    case ChoiceKind::Frame: return page_.SelectedFrame(item);
    case ChoiceKind::Model: return page_.SelectedTjm(item);
    case ChoiceKind::Script: return page_.SelectedTps(item);
    default: return 0;
    }
}

void MsgChoiceOwner::Cancelled(ChoiceKind kind) {
    switch (kind) {
    case ChoiceKind::Frame: page_.CancelFrame(); break;
    case ChoiceKind::Model: page_.CancelTjm(); break;
    case ChoiceKind::Script: page_.CancelTps(); break;
    default: break;
    }
}

void MsgChoiceOwner::LaunchQV(int target, int type, char* path, char* category) {
    page_.LaunchQV(target, type, path, category);
}

void MsgChoiceOwner::SetScriptPreview(int on) { page_.SetScriptPreview(on); }

int MsgChoiceOwner::CheckPreview() { return page_.CheckPreview(); }

// The script chooser gets the message kind of create dialog, the frame and model choosers the
// image kind; the dialog's result is returned.
int MsgChoiceOwner::RunCreateDialog(ChoiceKind kind) {
    modules::CCreateDialog dialog(kind == ChoiceKind::Script ? modules::CreateKind::Message
                                                             : modules::CreateKind::Image);
    dialog.SetHandCursor(page_.HandShape());
    return dialog.Run(&page_);
}

}  // namespace messenger

// ---- Selections ---------------------------------------------------------------------------------

int CMsgMainCnt::BuildPreviewPage() {
    // Fixed name in the temp folder; without a pack the HTML view is still pointed at it, showing
    // what an earlier export left there.
    const std::string page = TempFolder() + messenger::kPreviewPageName;
    if (pack_) {
        // Keeps the page busy, so it cannot be left, until the block ends, including the early
        // return after 5058.
        ExportRun run(*this);
        pack_->SetAutoLoop(false);
        pack_->SetAutoPlay(0);
        pack_->SetTjmName(settings_.modelPath);
        pack_->SetTpsName(settings_.scriptPath);
        // With no temp folder the path would be the bare name, so the || stops before
        // ExportPreviewMail and 5058 is shown.
        if (TempFolder().empty() || !pack_->ExportPreviewMail(short(settings_.format), page)) {
            Message(5058);
            return 0;
        }
    }
    if (html_) {
        html_->SetHead(settings_.modelPath, settings_.scriptPath);
        html_->Navigate(page);
    }
    return 1;
}

// settings_.format is stored first, so a 0 return still leaves the new format recorded; formats 1
// and 2 take the web branch, every other value the frame branch.
int CMsgMainCnt::SelectedFormat(int format) {
    BusyCursor busy(BusyShape());
    settings_.format = format;
    win::HWND area = FrameArea();
    if (format == 1 || format == 2) {
        // The preview page takes the frame area: the frame's shape and the edit buttons go.
        ShowEditButtons(win::SW_HIDE);
        if (player_) {
            if (area) win::SetWindowRgn(area, nullptr, win::TRUE);
            player_->Show(win::SW_HIDE);
        }
        EnableCommand(messenger::kCmdFrame, false);
        if (!BuildPreviewPage()) return 0;
        if (html_) win::ShowWindow(html_->Window(), win::SW_SHOW);
    } else {
        EnableCommand(messenger::kCmdFrame, true);
        EnableCommand(messenger::kCmdSave, true);
        if (html_) win::ShowWindow(html_->Window(), win::SW_HIDE);
        // Without a frame player only the edit buttons come back; nothing is checked or loaded.
        if (!player_) {
            ShowEditButtons(win::SW_SHOW);
        } else {
            // Both files are checked before the player is shown, so a missing model (5059) or
            // script (5060) leaves the player's visibility unchanged.
            if (!Exists(settings_.modelPath)) {
                Message(5059);
                return 0;
            }
            if (!Exists(settings_.scriptPath)) {
                Message(5060);
                return 0;
            }
            if (frameRegion_) RestoreFrameRegion();
            ShowEditButtons(win::SW_SHOW);
            KeepFrameRegion();
            player_->Show(win::SW_SHOW);
            if (!player_->LoadTJM(settings_.modelPath)) {
                Message(5059);
                return 0;
            }
            if (!player_->LoadTPS(settings_.scriptPath)) {
                Message(5060);
                return 0;
            }
        }
    }
    // Runs on every successful path, the no-player case included.
    PressZoom();
    return 1;
}

int CMsgMainCnt::SelectedFrame(const char* itemText) {
    BusyCursor busy(BusyShape());
    if (!itemText || !*itemText) return 0;
    // An item without "||" is refused: its id is recorded in messages_ and the text shown in a
    // message box owned by the page window.
    if (std::string(itemText).find("||") == std::string::npos) {
        messages_.push_back(messenger::settings::kFrameTextError);
        const std::string text = String(messenger::settings::kFrameTextError);
        win::MessageBox(m_hwnd, text.c_str(), nullptr, win::MB_OK);
        return 0;
    }
    messenger::settings::FrameChoice choice;
    // Used only when MakeFramePlayer fails; a refusal from SelectFrameItem returns with settings_
    // as the steps above left it.
    const messenger::settings::FrameSettings before = settings_;
    // The new frame's player shows the head as the user left it in this one.
    if (player_) settings_.edit = messenger::FromPlayer(player_->GetEditInfo());
    if (const int refused = messenger::settings::SelectFrameItem(itemText, settings_, &choice)) {
        Message(refused);
        return 0;
    }
    // A frame that cannot be shown (its layout damaged) leaves the current one as it was.
    if (!MakeFramePlayer()) {
        settings_ = before;
        return 0;
    }
    // Frame memory (kind 0) changes only once the new player exists, from the folder and thumbnail
    // SelectFrameItem filled in.
    GetSelectAlbumInfo(0, choice.folder.c_str(), choice.thumbnail.c_str());
    selectionChanged_ = true;
    return 1;
}

// Stores and persists the path and remembers its album; loading waits for CloseSubPage, which sees
// selectionChanged_.
int CMsgMainCnt::SelectedFile(const char* path, bool model) {
    BusyCursor busy(BusyShape());
    if (!path || !*path) return 0;
    (model ? settings_.modelPath : settings_.scriptPath) = path;
    // SetDocumentPath gets a writable copy including the terminating null, not path itself.
    std::vector<char> remembered(path, path + std::char_traits<char>::length(path) + 1);
    SetDocumentPath(model ? QVZODOC_LAST_MODEL_FILE : QVZODOC_LAST_SCRIPT_FILE, remembered.data());
    selectionChanged_ = true;
    modules::CChoicePage* page = choicePage(model ? ChoiceKind::Model : ChoiceKind::Script);
    // With no choice page of this kind open, the remembered folder becomes empty while the file
    // name is still kept.
    const std::string category = page ? page->albumWindow().album().GetCategoryPath() : std::string();
    // Index 1 is models, 2 scripts; "C:\\x\\Bob.tjm" is remembered as file "Bob.tjm".
    album_[model ? 1 : 2] = {category, FileNameOf(path)};
    PressZoom();
    return 1;
}

int CMsgMainCnt::SelectedTjm(const char* path) { return SelectedFile(path, true); }

int CMsgMainCnt::SelectedTps(const char* path) { return SelectedFile(path, false); }

// ---- Closing the sub-pages ----------------------------------------------------------------------

void CMsgMainCnt::CancelFormat() {
    // Closes no choice page and re-enables rather than re-shows the buttons; a web format keeps
    // the frame command off and reloads the preview.
    ClearInputMessage();
    openSubPage_ = kNoSubPage;
    EnableAllButton(1);
    LoadProcAccelerator(m_hwnd, nullptr);
    if (settings_.format == 1 || settings_.format == 2) {
        EnableCommand(messenger::kCmdFrame, false);
        if (html_) html_->Refresh();
    }
    if (m_hwnd) win::InvalidateRect(m_hwnd, nullptr, win::TRUE);
}

void CMsgMainCnt::CancelFrame() {
    ClearInputMessage();
    openSubPage_ = kNoSubPage;
    // Both files are reloaded only when a selection was made meanwhile; load failures are reported
    // but the page still closes.
    if (selectionChanged_ && player_) {
        player_->Show(win::SW_SHOW);
        if (!player_->LoadTJM(settings_.modelPath)) Message(5059);
        if (!player_->LoadTPS(settings_.scriptPath)) Message(5060);
    }
    // Cleared on every path so the next sub-page starts with no pending change.
    selectionChanged_ = false;
    ShowAllButton(win::SW_SHOW);
    LoadProcAccelerator(m_hwnd, nullptr);
    CloseChoicePage(ChoiceKind::Frame);
}

// Shared close of the model and script pages; format 4 reloads both files in the order modelFirst
// gives, formats 1 and 2 rebuild the preview page.
void CMsgMainCnt::CloseSubPage(ChoiceKind kind, bool modelFirst, int noFrameMessage) {
    ClearInputMessage();
    const std::string& needed = kind == ChoiceKind::Model ? settings_.modelPath : settings_.scriptPath;
    // Only this kind's path is tested; the other file is loaded as it stands and a failure shows
    // 5059 or 5060.
    if (selectionChanged_ && !needed.empty()) {
        if (settings_.format == 4) {
            if (player_) {
                player_->Show(win::SW_SHOW);
                auto model = [&] {
                    if (!player_->LoadTJM(settings_.modelPath)) Message(5059);
                };
                auto script = [&] {
                    if (!player_->LoadTPS(settings_.scriptPath)) Message(5060);
                };
                if (modelFirst) {
                    model();
                    script();
                } else {
                    script();
                    model();
                }
            } else {
                Message(noFrameMessage);
            }
        } else if (settings_.format == 1 || settings_.format == 2) {
            EnableCommand(messenger::kCmdFrame, false);
            // A preview page that cannot be built keeps the sub-page open.
            if (!BuildPreviewPage()) return;
            if (html_) html_->Refresh();
            if (player_) player_->Show(win::SW_HIDE);
            if (html_) win::ShowWindow(html_->Window(), win::SW_SHOW);
        }
    }
    // Reached on every path except a failed preview build, which leaves openSubPage_,
    // selectionChanged_ and the choice page as they were.
    openSubPage_ = kNoSubPage;
    selectionChanged_ = false;
    ShowAllButton(win::SW_SHOW);
    LoadProcAccelerator(m_hwnd, nullptr);
    CloseChoicePage(kind);
}

// The model page loads the script first and shows 5109 without a player; the script page loads the
// model first and shows 5110.
void CMsgMainCnt::CancelTjm() { CloseSubPage(ChoiceKind::Model, false, 5109); }

void CMsgMainCnt::CancelTps() { CloseSubPage(ChoiceKind::Script, true, 5110); }

// ---- Album memory, preview switch, editors ------------------------------------------------------

void CMsgMainCnt::GetSelectAlbumInfo(int kind, const char* folder, const char* path) {
    // Kinds outside 0..2 or a null argument are ignored; only the last path component is kept,
    // e.g. "frames/a/thumb.bmp" gives "thumb.bmp".
    if (kind < 0 || kind > 2 || !folder || !path) return;
    album_[size_t(kind)] = {folder, FileNameOf(path)};
}

void CMsgMainCnt::SetScriptPreview(int on) { SetPreview(on); }

int CMsgMainCnt::CheckPreview() { return IsPreview(); }

void CMsgMainCnt::LaunchQV(int target, int type, const char* path, const char* category) {
    modules::LaunchServices services;
    // Null chooser when the page has no parts; texts and messages go through this page, and the
    // editors get the current model and script paths.
    services.chooser = parts_ ? parts_->LaunchChooser() : nullptr;
    services.text = [this](int id) { return String(id); };
    services.message = [this](int id) { Message(id); };
    modules::LaunchQV(*this, target, type, path, category, {settings_.modelPath, settings_.scriptPath},
                      modules::kMessengerLaunchTexts, services);
}
