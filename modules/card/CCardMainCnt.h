#pragma once
// The Send a card page of QVZOCard: the user makes an e-card from a card design, a model,
// a script, three texts with their fonts, background music and a page effect; previews it
// as a web page, saves it as an MHT file or a cabinet, or mails it. The page glues the
// module's parts together: the choice pages and the preview page, the card view with its
// text toolbar, the card settings, the page generation and the archive.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "framework/QVZOProcBase.h"
#include "modules/card/main/CCntInterface.h"
#include "modules/card/main/CardCommands.h"
#include "modules/card/main/EditInfo.h"
#include "modules/common/CInterface.h"
#include "panel/controls/CntControlInterface.h"

#if defined(QVZO_CARD_BUILD)
#define QVZO_CARD_API __attribute__((visibility("default")))
#else
#define QVZO_CARD_API
#endif

namespace panel {
class CCntComboExControl;
class CCntEditControl;
}  // namespace panel
namespace modules {
class NotBuiltPanel;
class CChoicePage;
class CPreviewPage;
class ModuleStrings;
}  // namespace modules
namespace card::view {
class CCardViewCnt;
class CTextToolbarCnt;
}  // namespace card::view
namespace card::main {
class CardDialogs;
class CardPageParts;
}  // namespace card::main

class QVZO_CARD_API CCardMainCnt : public CQVZOProcBase,
                                   public panel::CCntControlInterface,
                                   public CCntInterface,
                                   public CInterface {
public:
    // What the page waits on.
    enum SubPage { kNoSubPage = 0, kChoosingCard = 1, kChoosingModel = 2, kChoosingScript = 3, kPreviewing = 4 };
    // Which of the three texts has the focus.
    enum FocusedEdit { kNoEdit = -1, kReceiverEdit = 1, kMessageEdit = 2, kSenderEdit = 3 };
    // What could not be found when the page was last built (-1 before).
    enum Availability { kNotLooked = -1, kNoCard = 0, kNoModel = 1, kNoScript = 2, kCardReady = 3 };

    CCardMainCnt();
    ~CCardMainCnt() override;

    // ---- Page operations -----------------------------------------------------------------
    DWORD BeforeProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) override;
    int ChildClick(int index, const char* name) override;
    int ChildMouseMove(int index, const char* name, UINT keyFlags, short x, short y) override;
    int InitProc() override;
    int StartProc() override;
    int LeaveProc() override;
    // Entering the page while it is current (files handed over from outside) keeps what the
    // user made on it: the card, its texts and fonts, the music and effect, the switches.
    void OnProcChanged(int from, int to) override;
    void DeactiveProc() override;
    void ActiveProc() override;
    int DestroyProc() override;
    // A CommunicationInfo of code 0 hands a model and a script over.
    void OnCommunication(void* record) override;
    void OnRefresh(int kind, const char* folder, const char* file) override;

    // ---- The music and effect lists ---------------------------------------------------------
    int OnCntCommand(panel::CCntControl* control, unsigned short code, unsigned short id, HWND window) override;

    // ---- The sub-pages' call-backs ------------------------------------------------------------
    void SetScriptPreview(int on) override;
    int CheckPreview() override;
    void GetSelectAlbumInfo(int kind, char* folder, char* path) override;
    void LaunchQV(int target, int type, char* path, char* category) override;
    void SetCardDefault() override;
    int SelectedCard(char* itemInfo) override;
    void CancelCard() override;
    int SelectedTjm(char* path) override;
    void CancelTjm() override;
    int SelectedTps(char* path) override;
    void CancelTps() override;
    int EditedMessage(EditInfoStruct* texts) override;
    void CancelEditMsg() override;

    // ---- The text toolbar's and the edit boxes' call-backs -------------------------------------
    void FontBoldClicked() override;
    void FontItalicClicked() override;
    void FontUnderlineClicked() override;
    void FontColorSelected() override;
    void FontSizeChanged() override;
    void FontNameChanged() override;
    void KillEditFocus(HWND lost, HWND gained) override;
    void EditFocus(HWND window) override;
    void EditUpdate() override;

    // ---- The module's members --------------------------------------------------------------
    // The mapping and the two lists; 0 after a message.
    int Init();
    // Builds the page for an entry; 0 after a message.
    int Start();
    void EnableAllButton(int on);
    // Whether every file the card shows exists.
    int CheckData();
    // The card's web archive at path; 0 after a message.
    int MakeMhtFile(const char* path);
    static int SendAttachMail(const char* path);
    // Reads (and repairs) the page's settings; 0 when no card can be found.
    int GetDefaultIni();
    // Writes the page state; 0 without a card view or after a message.
    int SetDefaultIni();
    int GetMusicIni();
    int GetEffectIni();
    // The texts drawn into the card background, saved as a JPEG at jpegPath; 1 on success.
    int DrawCntBackImage(const char* jpegPath, const EditInfoStruct* texts);
    void CreateEditFont(const EditFontStruct* font, panel::CCntEditControl* edit);
    void SetFontToolbar(const EditFontStruct* font);
    // The preview page "temp.htm" (or the archive's page); 0 after a message.
    int RefreshBrowse(int forArchive);

    // ---- What the page holds (tests and the UI-script runner read it) -------------------------
    // The file dialogs the page runs (tests give scripted ones); null: the real ones.
    void SetDialogs(card::main::CardDialogs* dialogs);
    // The message ids shown so far.
    const std::vector<int>& messages() const { return messages_; }
    int subPage() const { return subPage_; }
    int availability() const { return availability_; }
    int focusedEdit() const { return focusedEdit_; }
    bool fromOutside() const { return fromOutside_ != 0; }
    bool selectionChanged() const { return selectionChanged_ != 0; }
    int loop() const { return loop_; }
    int autoPlay() const { return autoPlay_; }
    const std::string& modelPath() const { return modelPath_; }
    const std::string& scriptPath() const { return scriptPath_; }
    const std::string& contentPath() const { return contentPath_; }
    const std::string& templatePath() const { return templatePath_; }
    const std::string& musicPath() const { return musicPath_; }
    const std::string& effectScriptName() const { return effectScriptName_; }
    const std::string& effectTitle() const { return effectTitle_; }
    const std::string& backgroundPath() const { return backgroundPath_; }
    const std::string& imageType() const { return imageType_; }
    const EditInfoStruct& currentText(int which) const { return current_[size_t(which)]; }
    const EditInfoStruct& defaultText(int which) const { return defaults_[size_t(which)]; }
    // kind 0 cards, 1 models, 2 scripts: {folder, file}.
    const std::array<std::string, 2>& preselection(int kind) const { return preselect_[size_t(kind)]; }
    card::view::CCardViewCnt* cardView() const { return cardView_.get(); }
    card::view::CTextToolbarCnt* textToolbar() const { return toolbar_.get(); }
    modules::CChoicePage* choicePage(int subPage) const;
    modules::CPreviewPage* previewPage() const { return preview_.get(); }
    panel::CCntComboExControl* musicList() const { return musicList_; }
    panel::CCntComboExControl* effectList() const { return effectList_; }
    // The preview page's file (in the private temporary folder).
    std::string PreviewPagePath() const;
    // Without the page's layout in the install folder the page is a plain one saying so.
    bool installed() const { return !notInstalled_; }

private:
    friend class card::main::CardPageParts;

    void Message(int id);
    std::string Text(int id) const;
    std::string ContentFolder() const;
    card::main::CardDialogs& dialogs();
    void StopPlayer();
    int CheckAndPreloadCard();
    // The card view's player takes the page's model and/or script (told on the diagnostics).
    void LoadIntoPlayer(bool model, bool script);
    int ChildOf(int code) const;
    int OpenChoicePage(int subPage);
    int OpenPreviewPage();
    void CloseSubPage(int subPage);
    int MakeCardView();
    void ApplyEditFonts();
    void FillEditBoxes(const EditInfoStruct* texts);
    void SaveRoad();
    void SendRoad();
    void MusicChosen(int entry);
    void EffectChosen(int entry);
    void ChangeFocusedFont(int what);
    void FocusEdit(int which);
    int EditIndexOf(HWND window) const;
    // 1 when the key answers the message at once.
    int KeyCommand(int id);
    // The sub-page closes and the page comes back with its buttons, keys and texts.
    void ReturnFromSubPage(int subPage);
    void ClearSubPages();

    // Sub-pages, the card view and its toolbar.
    std::unique_ptr<modules::CChoicePage> chooseCard_, chooseModel_, chooseScript_;
    std::unique_ptr<modules::CPreviewPage> preview_;
    std::unique_ptr<card::view::CTextToolbarCnt> toolbar_;
    std::unique_ptr<card::view::CCardViewCnt> cardView_;
    panel::CCntPreload* cardPreload_ = nullptr;
    panel::CControlPreload* messagePreload_ = nullptr;
    panel::CCntComboExControl* musicList_ = nullptr;
    panel::CCntComboExControl* effectList_ = nullptr;
    std::unique_ptr<card::main::CardPageParts> parts_;
    std::unique_ptr<modules::NotBuiltPanel> notInstalled_;
    std::unique_ptr<modules::ModuleStrings> strings_;
    card::main::CardDialogs* dialogs_ = nullptr;

    std::array<panel::CCntMapping, card::main::kCardCommandCount + 1> commands_{};
    std::string backgroundPath_, templatePath_, musicPath_ = "None", effectTitle_, effectScriptName_, outputPath_;
    std::string modelPath_, scriptPath_, contentPath_, imageType_ = ".jpg";
    std::string storedMusic_ = "None";  // the settings' music: a name in the music album, or a path
    int loop_ = 0, autoPlay_ = 0;
    int cardViewMade_ = 0;
    int fromOutside_ = 0;
    std::string handedModel_, handedScript_;  // what OnCommunication handed over (empty: not)
    bool reentering_ = false;  // left for itself: the files handed over stay for the next Start
    int selectionChanged_ = 0;
    std::array<EditInfoStruct, 3> current_{};
    std::array<EditInfoStruct, 3> defaults_{};
    std::array<std::array<std::string, 2>, 3> preselect_;
    int focusedEdit_ = kNoEdit;
    HWND focusedWindow_ = nullptr;
    int subPage_ = kNoSubPage;
    int lastMusic_ = 0;
    int availability_ = kNotLooked;
    std::vector<int> messages_;
};
