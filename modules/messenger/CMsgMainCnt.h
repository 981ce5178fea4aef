#pragma once
// The Send a messenger page of QVZOMessenger: a model and a script sent as a talking
// message, either inside a picture frame played by the frame player (format 4, saved as a
// frame package ".exe" or that package in a ".cab") or as a web page (formats 1 and 2,
// saved as ".htm" or in a ".cab"), previewed on the page and sent by mail. The sub-pages
// that choose the frame, the model, the script and the format report through
// CMsgInterface; all export work is the export control's, hosted in a hidden window.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "framework/QVZOProcBase.h"
#include "modules/messenger/CMsgInterface.h"
#include "modules/messenger/MessengerExport.h"
#include "modules/messenger/settings/FrameSettingsFile.h"

namespace modules {
class BusyCursorFile;
class CChoicePage;
class CQvPack;
class CQvPackWnd;
class IHtmlView;
class ModuleCursors;
class ModuleStrings;
enum class ChoiceKind;
}  // namespace modules
namespace messenger {
class FramePlayerPort;
class MsgPageParts;
class MsgChoiceOwner;
}  // namespace messenger

class QVZO_MESSENGER_API CMsgMainCnt : public CMsgInterface, public CQVZOProcBase {
public:
    // Which sub-page the page waits on.
    enum SubPage { kNoSubPage = 0, kChooseModel = 1, kChooseScript = 2, kChooseFrame = 3, kFormatDialog = 4 };
    // What GetDefaultIni found missing (kDataReady when nothing).
    enum DataState { kDataReady = -1, kNoFrame = 0, kNoModel = 1, kNoScript = 2 };
    // The album memory: 0 frames, 1 models, 2 scripts.
    struct AlbumMemory {
        std::string folder;
        std::string file;
    };

    CMsgMainCnt();
    // A page made of other parts (tests).
    explicit CMsgMainCnt(std::unique_ptr<messenger::MsgPageParts> parts);
    ~CMsgMainCnt() override;
    CMsgMainCnt(const CMsgMainCnt&) = delete;
    CMsgMainCnt& operator=(const CMsgMainCnt&) = delete;

    // ---- Page operations -------------------------------------------------------------------
    DWORD BeforeProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) override;
    int KeyDown(int key, long flags) override;
    int ChildClick(int index, const char* name) override;
    int ChildMouseDown(int index, const char* name, UINT keyFlags, short button, short x, short y) override;
    int ChildMouseMove(int index, const char* name, UINT keyFlags, short x, short y) override;
    int ChildMouseUp(int index, const char* name, UINT keyFlags, short button, short x, short y) override;
    int InitProc() override;
    int StartProc() override;
    // Refuses while an export or a mail runs; every entry starts again in format 4.
    int LeaveProc() override;
    // While an export or a mail runs the page cannot be left: the wanted switch is kept (a
    // later one replaces it) and handed back to the main window once the call has returned.
    void OnProcChanged(int from, int to) override;
    int HeldSwitch() const override { return busy_ > 0 ? heldPage_ : -1; }
    void DeactiveProc() override;
    void ActiveProc() override;
    int DestroyProc() override;
    // Takes a hand-over of code 1 (model and script from another page).
    void OnCommunication(void* record) override;
    void OnRefresh(int kind, const char* folder, const char* file) override;

    // ---- The page's own members ------------------------------------------------------------
    int Init();
    // Settings, remembered files, frame-area shape, player, export host, HTML view, format.
    int Start();
    // Writes the message of format (4: the frame package, else the current web format) to
    // path; 1 when written or when there is nothing to do, 0 after a message.
    int Output(int format, const std::string& path);
    // "Save": asks for the output and writes it, or packs it into a cabinet.
    void Package(int format);
    // 1 when the files that format needs exist (empty paths pass).
    int CheckData(int format) const;
    // The player object inside the preview page: 1 halt, 2 resume; 1 when reached.
    int AccessIEPlayerObject(int action);
    void EnableAllButton(int enable);
    void ShowChildWindow(int child, int show);
    // The frame settings from "DefaultFrameTemp.ini", repaired; 0 when no frame is usable.
    int GetDefaultIni();
    // Writes the settings in use; 0 without a frame player or after a message.
    int SetDefaultIni();

    // ---- Call-backs of the sub-pages ---------------------------------------------------------
    void SetScriptPreview(int on) override;
    int CheckPreview() override;
    void GetSelectAlbumInfo(int kind, const char* folder, const char* path) override;
    void LaunchQV(int target, int type, const char* path, const char* category) override;
    int SelectedFormat(int format) override;
    int SelectedFrame(const char* itemText) override;
    int SelectedTjm(const char* path) override;
    int SelectedTps(const char* path) override;
    void CancelFormat() override;
    void CancelFrame() override;
    void CancelTjm() override;
    void CancelTps() override;

    // ---- State --------------------------------------------------------------------------------
    // The page's window while it exists; null otherwise.
    platform::win::HWND PageWindow() const;
    const messenger::settings::FrameSettings& settings() const { return settings_; }
    int format() const { return settings_.format; }
    int openSubPage() const { return openSubPage_; }
    int editMode() const { return editMode_; }
    bool editButtonsShown() const { return editButtonsShown_; }
    int dataState() const { return dataState_; }
    bool fromOutside() const { return fromOutside_; }
    bool selectionChanged() const { return selectionChanged_; }
    const AlbumMemory& albumMemory(int kind) const { return album_[size_t(kind)]; }
    // The message ids shown so far.
    const std::vector<int>& messages() const { return messages_; }
    messenger::FramePlayerPort* player() const { return player_.get(); }
    modules::IHtmlView* htmlView() const { return html_.get(); }
    modules::CChoicePage* choicePage(modules::ChoiceKind kind) const;
    // True while an export or a mail runs: the page cannot be left then, and its export
    // host stays until the call returns.
    bool Busy() const { return busy_ > 0; }
    // The module's cursors and its busy cursor, from InitProc to DestroyProc (null otherwise).
    modules::ModuleCursors* cursors() const { return cursors_.get(); }
    platform::win::HCURSOR BusyShape() const;

private:
    friend class messenger::MsgChoiceOwner;
    // Marks an export or a mail in progress.
    class ExportRun {
    public:
        explicit ExportRun(CMsgMainCnt& page) : page_(page) { ++page_.busy_; }
        ~ExportRun() { page_.ExportEnded(); }
        ExportRun(const ExportRun&) = delete;
        ExportRun& operator=(const ExportRun&) = delete;

    private:
        CMsgMainCnt& page_;
    };

    void Message(int id);
    std::string String(int id) const;
    int MappingCode(int index) const;
    int ChildOf(int code) const;
    void SetEditMode(int mode);
    void PressZoom();
    void EnableCommand(int code, bool on);
    // The four edit buttons (Home, Zoom, Turn, Move) with their pressed looks: shown with the
    // frame (format 4), hidden while a web format is previewed.
    void ShowEditButtons(int show);
    bool IsEditButtonWindow(int index) const;
    void ShowAllButton(int show);
    void StopPreviews();
    // The module's hand (else the system's).
    platform::win::HCURSOR HandShape() const;
    // The hand over a child whose name starts after "#", "Browse" (the frame area) aside.
    void HandOver(const char* name) const;
    int OpenChoicePage(modules::ChoiceKind kind);
    void CloseChoicePage(modules::ChoiceKind kind);
    std::unique_ptr<modules::CChoicePage>& ChoiceSlot(modules::ChoiceKind kind);
    void DropRetiredPages();
    int SelectedFile(const char* path, bool model);
    void CloseSubPage(modules::ChoiceKind kind, bool modelFirst, int noFrameMessage);
    void ExportProperties();
    int MakeFramePlayer();
    void DropFrameRegion();
    void KeepFrameRegion();
    void RestoreFrameRegion();
    // The preview page of the current web format, shown in the HTML view; 0 after 5058.
    int BuildPreviewPage();
    void Send();
    void ReleaseParts();
    void ExportEnded();
    platform::win::HWND FrameArea() const;
    std::string ProgramFolder() const;
    // The albums the settings file names its model and script in.
    card::settings::CardFolders SettingsFolders() const;
    std::string ContentFolder() const;
    std::string TempFolder() const;

    std::unique_ptr<messenger::MsgPageParts> parts_;
    std::unique_ptr<messenger::MsgChoiceOwner> choiceOwner_;
    std::unique_ptr<modules::ModuleStrings> strings_;
    std::unique_ptr<modules::ModuleCursors> cursors_;
    std::unique_ptr<modules::BusyCursorFile> busyCursor_;
    std::unique_ptr<modules::CChoicePage> chooseModel_, chooseScript_, chooseFrame_;
    // Closed choice pages, deleted once their own call into the page has returned.
    std::vector<std::unique_ptr<modules::CChoicePage>> retired_;
    std::unique_ptr<modules::CQvPackWnd> packWnd_;
    modules::CQvPack* pack_ = nullptr;
    std::unique_ptr<modules::IHtmlView> html_;
    std::unique_ptr<messenger::FramePlayerPort> player_;
    panel::CControlPreload* messagePreload_ = nullptr;
    platform::win::HRGN frameRegion_ = nullptr;
    messenger::settings::FrameSettings settings_;
    std::vector<panel::CCntMapping> mapping_;
    bool fromOutside_ = false;
    bool selectionChanged_ = false;
    bool editButtonsShown_ = true;
    int openSubPage_ = kNoSubPage;
    int dataState_ = kDataReady;
    int editMode_ = 3;
    std::array<AlbumMemory, 3> album_;
    std::vector<int> messages_;
    int busy_ = 0;
    bool releaseExportHost_ = false;
    int heldPage_ = -1;
    std::string tempFolder_;
};
