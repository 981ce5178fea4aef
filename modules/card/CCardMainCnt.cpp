// The card page's life cycle: made once, built from its settings on the first entry and
// from the work left on every later one, its windows torn down on every exit.
#include "modules/card/CCardMainCnt.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "common/CommunicationInfo.h"
#include "modules/card/main/CardDialogs.h"
#include "modules/card/main/CardPageParts.h"
#include "modules/card/main/CardStrings.h"
#include "modules/card/main/EditFonts.h"
#include "modules/card/settings/CardNames.h"
#include "modules/card/settings/FontInfo.h"
#include "modules/card/view/CCardViewCnt.h"
#include "modules/card/view/CTextToolbarCnt.h"
#include "modules/common/CChoicePage.h"
#include "modules/common/CPreviewPage.h"
#include "modules/placeholder/NotBuiltPanel.h"
#include "panel/extras/ComboExControl.h"
#include "platform/diag/Diagnostics.h"
#include "platform/io/UserFolders.h"
#include "platform/win/Cursor.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"

using namespace card::main;
namespace win = platform::win;

namespace {

// Layout and profile names, found in the content folder or appended straight to the module path.
constexpr const char* kPageLayout = "1.cnt";
constexpr const char* kMessageLayout = "message.cnt";
constexpr const char* kListLayout = "listbar.cnt";
constexpr const char* kToolbarLayout = "TxtTB.cnt";
constexpr const char* kUiProfile = "qvzoui.ini";
// Passed in this order to SetColor of each combo list.
constexpr unsigned kListColours[3] = {0x224049, 0xBDE4EF, 0};

}  // namespace

// All three texts, current and default, start empty with the default font.
CCardMainCnt::CCardMainCnt() : commands_(CardCommandTable()) {
    for (size_t i = 0; i < 3; ++i) current_[i] = defaults_[i] = MakeEditInfo("", card::settings::kDefaultFontInfo);
}

// The children go before the preloads they were built from. The accelerator table is destroyed
// only if DestroyProc has not already freed it and nulled the pointer.
CCardMainCnt::~CCardMainCnt() {
    ClearSubPages();
    toolbar_.reset();
    cardView_.reset();
    DestroyPreload(cardPreload_);
    cardPreload_ = nullptr;
    DestroyControlPreload(messagePreload_);
    messagePreload_ = nullptr;
    if (parts_ && parts_->accelerators) win::DestroyAcceleratorTable(parts_->accelerators);
    Close();
}

// ---- Module services ---------------------------------------------------------------------------

std::string CCardMainCnt::Text(int id) const {
    // Before InitProc has made the parts, an id reads as its decimal number, so Text(12) gives
    // "12".
    return parts_ ? parts_->strings.Get(uint32_t(id)) : std::to_string(id);
}

// The id is recorded before the box shows, so messages() lists it even before InitProc has made
// messagePreload_, while that preload is still null.
void CCardMainCnt::Message(int id) {
    messages_.push_back(id);
    const std::string text = Text(id);
    platform::diag::Printf("card page: message %d %s\n", id, text.c_str());
    CntMessageBox(text.c_str(), nullptr, win::MB_OK, messagePreload_);
}

std::string CCardMainCnt::ContentFolder() const {
    // The fallback appends "Content" straight to m_tszModulePath, so that path is expected to end
    // with a separator.
    const std::string found = platform::io::FindInFolder(m_tszModulePath, "content");
    return found.empty() ? std::string(m_tszModulePath) + "Content" : found;
}

CardDialogs& CCardMainCnt::dialogs() {
    // Dialogs given through SetDialogs win; otherwise parts_ must already exist, which only
    // InitProc ensures.
    if (dialogs_) return *dialogs_;
    return *parts_->systemDialogs;
}

void CCardMainCnt::SetDialogs(CardDialogs* dialogs) { dialogs_ = dialogs; }

int CCardMainCnt::ChildOf(int code) const {
    // Codes outside the table give -1, which EnableAllButton skips.
    if (code < 0 || code >= kCardCommandCount) return -1;
    return commands_[size_t(code)].childIndex;
}

void CCardMainCnt::StopPlayer() {
    if (cardView_ && cardView_->playerWindow()) cardView_->playerWindow()->player().Stop();
}

// Empty until InitProc has made the parts.
std::string CCardMainCnt::PreviewPagePath() const { return parts_ ? parts_->generator.PagePath(false) : std::string(); }

modules::CChoicePage* CCardMainCnt::choicePage(int subPage) const {
    // kNoSubPage and kPreviewing have no choice page and give null.
    switch (subPage) {
    case kChoosingCard: return chooseCard_.get();
    case kChoosingModel: return chooseModel_.get();
    case kChoosingScript: return chooseScript_.get();
    default: return nullptr;
    }
}

// ---- Life cycle ----------------------------------------------------------------------------------

int CCardMainCnt::InitProc() {
    // The parts are made once and kept across later calls.
    if (!parts_) parts_ = std::make_unique<CardPageParts>(*this, m_tszModulePath);
    const std::string content = ContentFolder();
    // A missing layout is not an error: 1 is returned, and the Start, Active, Deactive and Destroy
    // steps then work only on notInstalled_.
    if (platform::io::FindInFolder(content, kPageLayout).empty()) {
        // The page's skin is not installed: a plain page says so, and the program goes on.
        const std::string text = "Send a card: the card page's layout " + content + "/" + kPageLayout +
                                 " is not installed. Press Esc to go back.";
        platform::diag::Printf("card page: %s\n", text.c_str());
        notInstalled_ = std::make_unique<modules::NotBuiltPanel>("Send a card", text);
        return 1;
    }
    const std::string ui = std::string(m_tszModulePath) + kUiProfile;
    SetMessageProfile(ui.c_str(), "MessageBox");
    // A page that cannot show message boxes cannot go on, so this failure ends the program through
    // ErrorExit.
    messagePreload_ = PreloadControlContent(content.c_str(), kMessageLayout, content.c_str(), ".bmp", panel::kNoWindowRegion);
    if (!messagePreload_) {
        ErrorExit(Text(kMsgPreloadMessageBox).c_str(), kMsgPreloadMessageBox);
        return 0;
    }
    HWND main = GetMainHWND();
    // The page is a child of the main window when there is one, and a popup otherwise.
    if (!Create(main, 0, 0, main ? win::WS_CHILD : win::WS_POPUP, content.c_str(), kPageLayout, content.c_str(), "bmp", 0)) {
        platform::diag::Printf("card page: %s\n", lastErrorDetail().c_str());
        ErrorExit(Text(kMsgCreateMain).c_str(), kMsgCreateMain);
        return 0;
    }
    OptimizeContent(0);
    if (!Init()) {
        ErrorExit(Text(kMsgInitCard).c_str(), kMsgInitCard);
        return 0;
    }
    return 1;
}

int CCardMainCnt::Init() {
    SetColumn(2);
    // Init stops at the first failure, after its message, and returns 0.
    if (!PreprocessMapping(commands_.data(), nullptr)) {
        Message(kMsgMainMapping);
        return 0;
    }
    const std::string content = ContentFolder();
    if (!LoadControlContent(content.c_str(), kListLayout, content.c_str(), "bmp", 0)) {
        Message(kMsgComboContent);
        return 0;
    }
    // Each list sits at one child, below another, with its height taken from a string and its own
    // failure message.
    const struct {
        panel::CCntComboExControl** list;
        int anchor, below, height, failure;
    } lists[] = {
        {&musicList_, kCmdMusicList, kCmdMusic, kStrMusicListHeight, kMsgMusicCombo},
        {&effectList_, kCmdEffectList, kCmdEffect, kStrEffectListHeight, kMsgEffectCombo},
    };
    // atoi gives 0 for a string that is not a number.
    const int fontSize = std::atoi(Text(kStrListFontSize).c_str());
    for (const auto& l : lists) {
        // A height string of 0, negative or not a number falls back to 100.
        const int height = std::atoi(Text(l.height).c_str());
        *l.list = CreateComboEx(ChildOf(l.anchor), ChildOf(l.below), height > 0 ? height : 100, 0, panel::kComboDropDown,
                                this, nullptr, 1, nullptr);
        // A failure on the effect list leaves the music list already made.
        if (!*l.list) {
            Message(l.failure);
            return 0;
        }
        (*l.list)->SetColor(kListColours[0], kListColours[1], kListColours[2]);
        (*l.list)->SetFont(Text(kStrListFace).c_str(), fontSize, fontSize, 0);
    }
    return 1;
}

int CCardMainCnt::StartProc() {
    if (notInstalled_) {
        // The plain panel's window is made on the first start only; DeactiveProc destroys it, so
        // the next start makes it again.
        if (!notInstalled_->window() && !notInstalled_->Create(GetMainHWND())) return 0;
        return 1;
    }
    const std::string ui = std::string(m_tszModulePath) + kUiProfile;
    // The page's texts are read from the profile again on every start.
    LoadTextFromProfile(ui.c_str(), "QVZOCardMain");
    ShowContent(win::SW_SHOW);
    if (m_hwnd) win::RedrawWindow(m_hwnd, nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_ALLCHILDREN);
    return 1;
}

void CCardMainCnt::ActiveProc() {
    if (notInstalled_) {
        notInstalled_->Show(true);
    } else {
        // Start's result is not checked here.
        Start();
    }
    // Cleared after Start, so a hand-over feeds only the entry that follows it.
    fromOutside_ = 0;
}

void CCardMainCnt::DeactiveProc() {
    if (notInstalled_) {
        notInstalled_->Destroy();
        return;
    }
    ShowContent(win::SW_HIDE);
}

// True when the page is entered from itself, as when files are handed over while it is current.
void CCardMainCnt::OnProcChanged(int from, int to) { reentering_ = from == to; }

int CCardMainCnt::LeaveProc() {
    // What was typed last is taken from the boxes before they go: the page's work stays for
    // the next entry. Left for itself (files handed over while it is current), the files
    // handed over stay for the coming entry too.
    EditUpdate();
    // The edit boxes belong to the card view that goes below, so the focus record is cleared with
    // it.
    focusedEdit_ = kNoEdit;
    // When leaving for itself, fromOutside_ stays set so the next Start still takes the handed
    // files.
    if (!reentering_) fromOutside_ = 0;
    focusedWindow_ = nullptr;
    toolbar_.reset();
    cardView_.reset();
    cardViewMade_ = 0;
    // A sub-page still open (a choice or the preview) goes, and the page's own buttons come
    // back, so that the page works when it is entered again.
    if (subPage_ != kNoSubPage) {
        // Reset before ShowAllButton, so the page counts as back on its own buttons while they
        // show.
        subPage_ = kNoSubPage;
        ShowAllButton(win::SW_SHOW);
        LoadProcAccelerator(m_hwnd, parts_ ? parts_->accelerators : nullptr);
    }
    ClearSubPages();
    // The generated pages ("temp.htm" among them) and the work folder of their files go.
    if (parts_) parts_->generator.Clear();
    return 1;
}

int CCardMainCnt::DestroyProc() {
    if (notInstalled_) {
        notInstalled_->Destroy();
        return 1;
    }
    if (parts_ && parts_->accelerators) {
        // The table is taken out of use before it is destroyed, and nulled so the destructor does
        // not destroy it again.
        LoadProcAccelerator(nullptr, nullptr);
        win::DestroyAcceleratorTable(parts_->accelerators);
        parts_->accelerators = nullptr;
    }
    DestroyControlPreload(messagePreload_);
    messagePreload_ = nullptr;
    DestroyPreload(cardPreload_);
    cardPreload_ = nullptr;
    Close();
    return 1;
}

void CCardMainCnt::OnCommunication(void* record) {
    const auto* info = static_cast<const CommunicationInfo*>(record);
    // Only code 0 is a hand-over; a null record or any other code leaves the page as it was.
    if (!info || info->nCode != 0) return;
    fromOutside_ = 1;
    // What is not handed over (a script opened alone) comes from the settings on entry, or
    // stays as it was when the page is entered again while it is current.
    handedModel_ = info->lpszModel ? info->lpszModel : "";
    handedScript_ = info->lpszScript ? info->lpszScript : "";
    // Only a handed file replaces the path; an empty one keeps the earlier path.
    if (!handedModel_.empty()) modelPath_ = handedModel_;
    if (!handedScript_.empty()) scriptPath_ = handedScript_;
}

void CCardMainCnt::OnRefresh(int kind, const char* folder, const char* file) {
    modules::CChoicePage* page = nullptr;
    // Refreshes apply only while the matching choice page is open: kind 0 for models, 1 for
    // scripts.
    if (subPage_ == kChoosingModel && kind == 0) page = chooseModel_.get();
    if (subPage_ == kChoosingScript && kind == 1) page = chooseScript_.get();
    if (!page) return;
    // preselect_ counts cards as 0, so kind 0 is stored at 1 and kind 1 at 2.
    preselect_[size_t(kind + 1)] = {folder ? folder : "", file ? file : ""};
    page->albumWindow().album().SetPreSelectInfo(folder ? folder : "", file ? file : "");
    page->albumWindow().album().RefreshAlbum();
}

// ---- Building the page for an entry --------------------------------------------------------------

int CCardMainCnt::Start() {
    // Nothing is built before InitProc has made the parts and the window.
    if (!parts_ || !m_hwnd) return 0;  // not initialised
    LoadProcAccelerator(m_hwnd, parts_->accelerators);
    // Entered again (from another page, or while current for a hand-over): the page as the
    // user left it, with the files handed over; its settings are read on the first entry
    // only (and while no card was found), and written only by "Keep settings".
    reentering_ = false;
    // Settings are read again only on the first entry (kNotLooked) or after no card was found; any
    // other state keeps the user's work. A failed read shows a message but the build goes on.
    const bool keep = availability_ != kNotLooked && availability_ != kNoCard;
    if (!keep && !GetDefaultIni()) Message(kMsgDefaultCard);

    const struct {
        QVZODOCTYPE kind;
        std::string* path;
        size_t album;
    } remembered[] = {{QVZODOC_LAST_MODEL_FILE, &modelPath_, 1}, {QVZODOC_LAST_SCRIPT_FILE, &scriptPath_, 2}};
    for (const auto& r : remembered) {
        // A file handed over for this entry wins over the one remembered from before.
        const std::string& handed = r.album == 1 ? handedModel_ : handedScript_;
        // One byte larger and zero-filled, so the path read back is always terminated.
        std::vector<char> buffer(kQVZODocPathSize + 1, 0);
        if (fromOutside_ && !handed.empty()) {
            *r.path = handed;
        } else {
            // With no remembered document, the path and its preselection stay as they were.
            if (!GetDocumentPath(r.kind, nullptr, buffer.data()) || !buffer[0]) continue;
            *r.path = buffer.data();
        }
        // The file is everything after the last slash or backslash. With neither, npos plus one
        // wraps to 0 and the whole path is taken.
        preselect_[r.album] = {card::settings::FolderOf(*r.path), r.path->substr(r.path->find_last_of("/\\") + 1)};
    }

    SetChildChecked(ChildOf(kCmdAutoPlay), autoPlay_);
    SetChildChecked(ChildOf(kCmdLoop), loop_);
    // The music and effect lists are read only with the settings.
    if (!keep) {
        GetMusicIni();
        GetEffectIni();
    }

    // The new toolbar is stored only after SetUp succeeds, so a failure returns 0 with toolbar_
    // left null.
    toolbar_.reset();
    auto toolbar = std::make_unique<card::view::CTextToolbarCnt>(
        this, [this](int id) { Message(id); }, [this](int id) { return Text(id); });
    const std::string content = ContentFolder();
    toolbar->SetHandCursor(parts_->Hand());
    HWND place = GetChildResponseHWND(ChildOf(kCmdFontTool));
    if (!place || !toolbar->SetUp(place, content.c_str(), kToolbarLayout, "bmp", content.c_str())) return 0;
    toolbar_ = std::move(toolbar);
    const std::string ui = std::string(m_tszModulePath) + kUiProfile;
    toolbar_->LoadTextFromProfile(ui.c_str(), "QVZOCard_TextBar");
    // The toolbar starts with the first text's font.
    SetFontToolbar(&current_[0].Font);

    // With no card, the card view is not built, yet the entry still returns 1.
    if (availability_ != kNoCard) {
        if (!CheckAndPreloadCard()) return 0;
        if (!MakeCardView()) {
            Message(kMsgCardContent);
            return 0;
        }
        FillEditBoxes(current_.data());
        ApplyEditFonts();
        // The background goes to the temporary folder under the content file's base name plus
        // imageType_, ".jpg" unless changed.
        backgroundPath_ = parts_->tempFolder + "/" + card::settings::BaseNameOf(contentPath_) + imageType_;
        DrawCntBackImage(backgroundPath_.c_str(), current_.data());
        if (auto* player = cardView_->playerWindow()) {
            win::ShowWindow(player->window(), win::SW_SHOW);
            LoadIntoPlayer(true, true);
        }
    }
    // The page takes the focus and the first edit box is told it lost it, so no text starts
    // focused.
    if (m_hwnd) win::SetFocus(m_hwnd);
    if (cardView_ && cardView_->edit(0)) KillEditFocus(cardView_->edit(0)->ControlWindow(), m_hwnd);
    return 1;
}

// Nothing is loaded when there is no card view or player window.
void CCardMainCnt::LoadIntoPlayer(bool model, bool script) {
    auto* player = cardView_ ? cardView_->playerWindow() : nullptr;
    if (!player) return;
    if (model) {
        player->player().LoadModel(modelPath_);
        platform::diag::Printf("card page: the model is %s\n", modelPath_.c_str());
    }
    if (script) {
        player->player().LoadScript(scriptPath_);
        platform::diag::Printf("card page: the script is %s\n", scriptPath_.c_str());
    }
}

int CCardMainCnt::CheckAndPreloadCard() {
    // The folder and file come from contentPath_. An empty path gets the same message as a card
    // whose content check fails.
    const std::string folder = card::settings::FolderOf(contentPath_);
    const std::string file = contentPath_.substr(contentPath_.find_last_of("/\\") + 1);
    if (contentPath_.empty() || !CheckContent(folder.c_str(), file.c_str(), folder.c_str(), "bmp", nullptr)) {
        Message(kMsgCardContent);
        return 0;
    }
    panel::CCntPreload* preload =
        PreloadContent(nullptr, folder.c_str(), file.c_str(), folder.c_str(), "bmp", panel::kNoWindowRegion);
    if (!preload) {
        Message(kMsgPreloadCard);
        return 0;
    }
    // The old preload is destroyed only after the new one exists, so a failure keeps the previous
    // one.
    DestroyPreload(cardPreload_);
    cardPreload_ = preload;
    return 1;
}

int CCardMainCnt::MakeCardView() {
    // The old view goes first, and with it the edit windows the focus record pointed at;
    // cardViewMade_ is set again only on success.
    cardView_.reset();
    cardViewMade_ = 0;
    focusedEdit_ = kNoEdit;
    focusedWindow_ = nullptr;
    HWND place = GetChildResponseHWND(ChildOf(kCmdBrowse));
    const std::string folder = card::settings::FolderOf(contentPath_);
    const std::string file = contentPath_.substr(contentPath_.find_last_of("/\\") + 1);
    auto view = std::make_unique<card::view::CCardViewCnt>(this, [this](int id) { Message(id); });
    view->SetHandCursor(parts_->Hand());
    if (!place || !view->Create(place, 0, 0, win::WS_CHILD | win::WS_VISIBLE, folder.c_str(), file.c_str(),
                                folder.c_str(), "bmp", 0))
        return 0;
    if (!view->SetUp()) return 0;
    // Stored only after both Create and SetUp succeed, so a failure leaves cardView_ null.
    cardView_ = std::move(view);
    cardViewMade_ = 1;
    return 1;
}

// texts must point at three entries, in the edit boxes' order.
void CCardMainCnt::FillEditBoxes(const EditInfoStruct* texts) {
    if (!cardView_) return;
    cardView_->SetTexts(EditText(texts[0]), EditText(texts[1]), EditText(texts[2]));
}

void CCardMainCnt::ApplyEditFonts() {
    if (!cardView_) return;
    // Edit box i takes the colour and font of current_[i]; a missing box is skipped.
    for (int i = 0; i < 3; ++i) {
        panel::CCntEditControl* edit = cardView_->edit(i);
        if (!edit) continue;
        edit->SetTextColor(current_[size_t(i)].Font.Color);
        CreateEditFont(&current_[size_t(i)].Font, edit);
    }
}

// Each command that has a child is enabled or disabled; any nonzero on counts as 1.
void CCardMainCnt::EnableAllButton(int on) {
    for (int code = 0; code < kCardCommandCount; ++code)
        if (ChildOf(code) >= 0) EnableChild(ChildOf(code), on ? 1 : 0);
}
