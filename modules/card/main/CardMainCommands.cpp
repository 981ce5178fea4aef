// The card page's commands: its buttons, the music and effect lists, the sub-pages it
// opens and closes, and the save and send roads.
#include <strings.h>
#include <unistd.h>

#include "modules/card/CCardMainCnt.h"
#include "modules/card/main/CardDialogs.h"
#include "modules/card/main/CardPageParts.h"
#include "modules/card/main/CardStrings.h"
#include "modules/card/page/CardMessages.h"
#include "modules/card/settings/CardNames.h"
#include "modules/card/view/CCardViewCnt.h"
#include "modules/card/view/CTextToolbarCnt.h"
#include "modules/common/CChoicePage.h"
#include "modules/common/CPreviewPage.h"
#include "modules/common/ScopedBusyCursor.h"
#include "panel/content/CntControlObject.h"
#include "panel/extras/ComboExControl.h"
#include "platform/io/Paths.h"
#include "platform/win/Cursor.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"
#include "platform/win/WinMessages.h"

using namespace card::main;
namespace win = platform::win;

namespace {

// The UI text profile's file name, appended to the module path when a sub-page loads its texts.
constexpr const char* kUiProfile = "qvzoui.ini";
// One row for each choice sub-page: its sub-page number, the kind passed to CardChoicePage, and
// the message shown when the page cannot be created.
struct ChoiceRow {
    int subPage;
    modules::ChoiceKind kind;
    int createFailure;
};
constexpr ChoiceRow kChoiceRows[] = {
    {CCardMainCnt::kChoosingCard, modules::ChoiceKind::Card, kMsgCreateChooseCard},
    {CCardMainCnt::kChoosingModel, modules::ChoiceKind::Model, kMsgCreateChooseModel},
    {CCardMainCnt::kChoosingScript, modules::ChoiceKind::Script, kMsgCreateChooseScript},
};

// Returns the text after the last slash or backslash, or the whole path when it has neither.
std::string FileName(const std::string& path) { return path.substr(path.find_last_of("/\\") + 1); }

}  // namespace

int CCardMainCnt::ChildClick(int index, const char* name) {
    const panel::CNTCHILD* child = GetChild(index);
    // A click is dispatched on the child's mapping code, with -1 for an index that has no child.
    // Without parts_, every click goes to the base class.
    const int code = child ? child->mappingCode : -1;
    if (!parts_) return CQVZOProcBase::ChildClick(index, name);
    // The words beside a button ("Send by mail", "Back to the main page") act as the button,
    // and the words beside a switch ("Loop", "Play at once") flip the switch.
    switch (code) {
    // Each switch's label code is one above its switch (12/13, 14/15). The label forwards a click
    // to the switch if that switch is enabled, then sets the switch's check from the flag the
    // click just flipped.
    case kCmdLoopTitle:
    case kCmdAutoPlayTitle: {
        const int toggle = ChildOf(code - 1);
        if (toggle < 0 || !win::IsWindowEnabled(GetChildResponseHWND(toggle))) return 0;
        ChildClick(toggle, GetChild(toggle)->name);
        SetChildChecked(toggle, code == kCmdLoopTitle ? loop_ : autoPlay_);
        return 0;
    }
    // Each button's label code is one above its button (16/17, 18/19, 20/21, 25/26), so code - 1
    // finds the button. A missing or disabled button makes the label do nothing.
    case kCmdSaveDefaultTitle:
    case kCmdSaveTitle:
    case kCmdSendTitle:
    case kCmdBackTitle: {
        const int button = ChildOf(code - 1);
        if (button >= 0 && win::IsWindowEnabled(GetChildResponseHWND(button)))
            return ChildClick(button, GetChild(button)->name);
        return 0;
    }
    default: break;
    }
    // The busy cursor is held for the rest of this call, so it covers every command below.
    modules::ScopedBusyCursor busy(parts_->busyCursor.get());
    switch (code) {
    case kCmdChooseCard:
    case kCmdChooseModel:
    case kCmdChooseScript:
        StopPlayer();
        // Codes 2 to 4 map in order onto the choosing sub-pages. For example, code 3 gives
        // kChoosingCard + 1, whose preselect_ slot 1 is the one SelectedTjm fills.
        OpenChoicePage(code - kCmdChooseCard + kChoosingCard);
        return 0;
    case kCmdPreview: OpenPreviewPage(); return 0;
    // The switches only flip their stored flag here: 0 becomes 1 and any other value becomes 0.
    case kCmdLoop: loop_ = loop_ ? 0 : 1; return 0;
    case kCmdAutoPlay: autoPlay_ = autoPlay_ ? 0 : 1; return 0;
    case kCmdSaveDefault: SetDefaultIni(); return 0;
    case kCmdSave:
        StopPlayer();
        SaveRoad();
        return 0;
    case kCmdSend:
        StopPlayer();
        SendRoad();
        return 0;
    case kCmdBack:
        StopPlayer();
        GotoProcedure(0);
        return 0;
    case kCmdReset: SetCardDefault(); return 0;
    default: break;
    }
    return CQVZOProcBase::ChildClick(index, name);
}

int CCardMainCnt::ChildMouseMove(int index, const char* name, UINT keyFlags, short x, short y) {
    // The hand cursor is set for names whose first byte is above '#'. So "#Music" gets none while
    // "%Loop" and "Send" get one, and "FontTool" is left out by name.
    if (name && static_cast<unsigned char>(name[0]) > '#' && ::strcasecmp(name, "FontTool") != 0) {
        win::SetCursor(parts_->Hand());
    }
    return CQVZOProcBase::ChildMouseMove(index, name, keyFlags, x, y);
}

// ---- Sub-pages ------------------------------------------------------------------------------------

int CCardMainCnt::OpenChoicePage(int subPage) {
    // The last row matching the sub-page wins. An unknown sub-page, or one for which choicePage
    // already returns a page, gives 0.
    const ChoiceRow* row = nullptr;
    for (const ChoiceRow& r : kChoiceRows)
        if (r.subPage == subPage) row = &r;
    if (!row || choicePage(subPage)) return 0;
    const modules::ChoicePageParams& params = modules::CardChoicePage(row->kind);
    auto page = std::make_unique<modules::CChoicePage>(params, &parts_->choiceOwner, &parts_->strings,
                                                       subPage == kChoosingScript ? GetMainHWND() : nullptr);
    page->SetHandCursor(parts_->Hand());
    const std::string content = ContentFolder();
    // The page is built as a child window from the content folder, using the layout in its
    // parameters. A failure shows that row's message.
    if (!page->Create(m_hwnd, 0, 0, win::WS_CHILD, content.c_str(), params.layout, content.c_str(), "bmp", 0)) {
        Message(row->createFailure);
        return 0;
    }
    DeclareFriend(page.get());
    page->OptimizeContent(0);
    const std::string ui = std::string(m_tszModulePath) + kUiProfile;
    // Texts come from the profile section named in the parameters, and the shared accelerators
    // move to the page while it is open.
    page->LoadTextFromProfile(ui.c_str(), params.section);
    LoadProcAccelerator(page->m_hwnd, parts_->accelerators);
    const std::array<std::string, 2>& at = preselect_[size_t(subPage - kChoosingCard)];
    // SetUp gets the folder and file name stored for this kind. On failure the page is dropped and
    // accelerators and focus return to the card page, with no message.
    if (!page->SetUp(at[0].c_str(), at[1].c_str())) {
        page.reset();
        LoadProcAccelerator(m_hwnd, parts_->accelerators);
        if (m_hwnd) win::SetFocus(m_hwnd);
        return 0;
    }
    // Only after SetUp succeeds is the page shown, the card page's buttons hidden, subPage_ set,
    // and the page kept in its slot; the default slot is scripts.
    page->ShowContent(win::SW_SHOW);
    ShowAllButton(win::SW_HIDE);
    subPage_ = subPage;
    switch (subPage) {
    case kChoosingCard: chooseCard_ = std::move(page); break;
    case kChoosingModel: chooseModel_ = std::move(page); break;
    default: chooseScript_ = std::move(page); break;
    }
    return 1;
}

int CCardMainCnt::OpenPreviewPage() {
    // A preview needs a card view and complete data, or a message is shown. A failed RefreshBrowse
    // returns 0 with no message here.
    if (!cardView_) {
        Message(kMsgNoCardToPreview);
        return 0;
    }
    StopPlayer();
    if (!CheckData()) {
        Message(card::kMsgLostData);
        return 0;
    }
    if (!RefreshBrowse(0)) return 0;
    // Any earlier preview is dropped before the new one is built. The new one's close callback
    // leads back through CancelEditMsg.
    preview_.reset();
    auto page = std::make_unique<modules::CPreviewPage>([this] { CancelEditMsg(); });
    const std::string content = ContentFolder();
    if (!page->Create(m_hwnd, 0, 0, win::WS_CHILD, content.c_str(), "1-4.cnt", content.c_str(), "bmp", 0)) {
        Message(kMsgCreatePreview);
        return 0;
    }
    DeclareFriend(page.get());
    page->OptimizeContent(0);
    const std::string ui = std::string(m_tszModulePath) + kUiProfile;
    page->LoadTextFromProfile(ui.c_str(), "QVZOCard_PrevCard");
    LoadProcAccelerator(page->m_hwnd, parts_->accelerators);
    // The preview is set up from the preview path and the current model and script paths.
    if (!page->SetUp(PreviewPagePath(), modelPath_, scriptPath_)) {
        page.reset();
        LoadProcAccelerator(m_hwnd, parts_->accelerators);
        Message(kMsgPreviewSetUp);
        if (m_hwnd) win::SetFocus(m_hwnd);
        return 0;
    }
    page->ShowContent(win::SW_SHOW);
    ShowAllButton(win::SW_HIDE);
    subPage_ = kPreviewing;
    preview_ = std::move(page);
    // The text toolbar stays hidden while previewing.
    if (toolbar_) toolbar_->ShowContent(win::SW_HIDE);
    return 1;
}

void CCardMainCnt::CloseSubPage(int subPage) {
    // The page is moved out of its slot, so the slot is empty at once even though the object lives
    // on in parts_->closed.
    std::unique_ptr<CQVZOProcBase> page;
    switch (subPage) {
    case kChoosingCard: page = std::move(chooseCard_); break;
    case kChoosingModel: page = std::move(chooseModel_); break;
    case kChoosingScript: page = std::move(chooseScript_); break;
    case kPreviewing:
        // Only the preview gets CleanUp before it is let go.
        if (preview_) preview_->CleanUp();
        page = std::move(preview_);
        break;
    default: break;
    }
    if (!page) return;
    // The sub-page may be calling from inside its own window's messages: it is hidden and
    // let go of now, and deleted once those have returned.
    page->ShowContent(win::SW_HIDE);
    if (m_pHost) m_pHost->iReleaseSubproc(page.get());
    parts_->closed.push_back(std::move(page));
    // Several closes before the posted message is handled just add more entries to parts_->closed.
    if (m_hwnd) win::PostMessage(m_hwnd, kDeleteClosedPages, 0, 0);
}

void CCardMainCnt::ReturnFromSubPage(int subPage) {
    // The input message is cleared and the card page's buttons, accelerators and edit boxes are
    // restored before the sub-page is closed, so the edits show current_ again.
    ClearInputMessage();
    subPage_ = kNoSubPage;
    ShowAllButton(win::SW_SHOW);
    LoadProcAccelerator(m_hwnd, parts_->accelerators);
    if (cardView_) {
        FillEditBoxes(current_.data());
        if (cardView_->edit(0)) KillEditFocus(cardView_->edit(0)->ControlWindow(), m_hwnd);
    }
    CloseSubPage(subPage);
}

void CCardMainCnt::ClearSubPages() {
    // Drops every sub-page at once, including those waiting in parts_->closed. The preview gets
    // CleanUp first, but nothing is hidden or released to the host here.
    if (preview_) preview_->CleanUp();
    preview_.reset();
    chooseCard_.reset();
    chooseModel_.reset();
    chooseScript_.reset();
    if (parts_) parts_->closed.clear();
}

// ---- The music and effect lists ---------------------------------------------------------------------

int CCardMainCnt::OnCntCommand(panel::CCntControl* control, unsigned short code, unsigned short id, HWND window) {
    // Only a popup choice from the music or effect list is handled, matched by the control's
    // object. Every command still reaches the base handler.
    if (control && code == panel::kPopupChosen && parts_) {
        if (musicList_ && control->object == static_cast<panel::CCntControlObject*>(musicList_))
            MusicChosen(musicList_->GetCurSel());
        else if (effectList_ && control->object == static_cast<panel::CCntControlObject*>(effectList_))
            EffectChosen(effectList_->GetCurSel());
    }
    return CCntControlInterface::OnCntCommand(control, code, id, window);
}

void CCardMainCnt::MusicChosen(int entry) {
    card::settings::MusicList& music = parts_->music;
    // Out-of-range entries are ignored. The last entry, when it is not also entry 0, is "Others".
    // Entry 0 uses its own file text as the path, and any other entry is joined to the music
    // folder.
    if (entry < 0 || size_t(entry) >= music.entries.size()) return;
    if (size_t(entry) + 1 == music.entries.size() && entry > 0) {
        // "Others": a tune from anywhere.
        std::vector<char> folder(kQVZODocPathSize + 1, 0);
        // The dialog starts in the remembered music folder, or with no start when none is stored.
        // A cancel puts the list back on lastMusic_.
        const std::string start = GetDocumentPath(QVZODOC_CARD_MUSIC_FOLDER, nullptr, folder.data()) ? folder.data() : "";
        std::string chosen;
        if (!dialogs().ChooseMusic(m_hwnd, Text(kStrMidiFilter), start, &chosen) || chosen.empty()) {
            musicList_->SetCurSel(lastMusic_, 1);
            return;
        }
        std::string chosenFolder = card::settings::FolderOf(chosen);
        // A trailing slash is dropped unless the folder is only "/", so "/music/" becomes
        // "/music". The folder is remembered before the file is checked.
        if (chosenFolder.size() > 1 && chosenFolder.back() == '/') chosenFolder.pop_back();
        if (!chosenFolder.empty()) SetDocumentPath(QVZODOC_CARD_MUSIC_FOLDER, chosenFolder.data());
        const size_t dot = FileName(chosen).rfind('.');
        // A name without a ".mid" ending (case ignored) gets one appended, so "song.txt" becomes
        // "song.txt.mid". If that file does not exist, a message is shown and the stored selection
        // stays as it was.
        if (dot == std::string::npos || !platform::io::EqualsNoCase(FileName(chosen).substr(dot), ".mid"))
            chosen += ".mid";
        if (::access(chosen.c_str(), F_OK) != 0) {
            Message(kMsgMidiMissing);
            return;
        }
        musicPath_ = chosen;
    } else if (entry == 0) {
        musicPath_ = music.entries[0].file;
    } else {
        musicPath_ = parts_->folders.Music() + "/" + music.entries[size_t(entry)].file;
    }
    // The selection, its path and lastMusic_ are updated together, so a later cancel of "Others"
    // returns to this entry.
    music.selection = size_t(entry);
    music.musicPath = musicPath_;
    lastMusic_ = entry;
}

void CCardMainCnt::EffectChosen(int entry) {
    card::settings::EffectList& effects = parts_->effects;
    if (entry < 0 || size_t(entry) >= effects.records.size()) return;
    const card::settings::EffectRecord& record = effects.records[size_t(entry)];
    effects.selection = size_t(entry);
    effectTitle_ = record.name.substr(0, 127);
    // The stored script name is the file name only, and it is empty when the record has no script.
    effectScriptName_ = record.scriptPath.empty() ? std::string() : FileName(record.scriptPath);
}

// ---- Save and send ------------------------------------------------------------------------------------

void CCardMainCnt::SaveRoad() {
    // Nothing is saved without complete data. The chosen file's folder, without its trailing
    // slash, becomes the next start folder, and then the archive is saved to the chosen path.
    if (!CheckData()) {
        Message(card::kMsgLostData);
        return;
    }
    std::vector<char> folder(kQVZODocPathSize + 1, 0);
    const std::string start = GetDocumentPath(QVZODOC_CARD_PACKAGE_FOLDER, nullptr, folder.data()) ? folder.data() : "";
    std::string chosen;
    if (!dialogs().ChooseSaveFile(m_hwnd, Text(kStrSaveFilter), start, &chosen) || chosen.empty()) return;
    std::string chosenFolder = card::settings::FolderOf(chosen);
    if (chosenFolder.size() > 1 && chosenFolder.back() == '/') chosenFolder.pop_back();
    if (!chosenFolder.empty()) SetDocumentPath(QVZODOC_CARD_PACKAGE_FOLDER, chosenFolder.data());
    outputPath_ = chosen;
    parts_->archive.Save(chosen);
}

void CCardMainCnt::SendRoad() {
    if (!CheckData()) {
        Message(card::kMsgLostData);
        return;
    }
    // The buttons are disabled for the whole send and enabled after it, and then the page and all
    // its children are repainted.
    EnableAllButton(0);
    parts_->archive.Send();
    EnableAllButton(1);
    if (m_hwnd) win::RedrawWindow(m_hwnd, nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_ALLCHILDREN);
}
