#pragma once
// The main host window: the dialog that owns the program's screen area, the main page
// (slot 0) and the host of every page. Its modal loop is the program's message loop.
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "framework/QVZOProcBase.h"
#include "mainapp/HostMessageFilter.h"
#include "mainapp/MainOptions.h"
#include "mainapp/MainStrings.h"
#include "mainapp/PageTable.h"
#include "mainapp/RequirementCheck.h"
#include "mainapp/WelcomeFaceEvents.h"
#include "mainapp/editors/CommunicationWindow.h"
#include "platform/dispatch/Variant.h"
#include "platform/win/Dialog.h"

namespace mainapp {

class WelcomePlayerPanel;
class CTipsDlg;

// What the host asks of the world; tests replace any of it.
struct HostServices {
    MachineProbe probe = SystemProbe();
    // The exit question on a page: IDYES or IDNO (the panel message box by default).
    std::function<int(CQVZOProcBase* page, const std::string& text)> askExit;
    // The fatal error's box.
    std::function<void(CQVZOProcBase* page, const std::string& text)> fatalBox;
    // A box that tells the user why something asked for was not done (the panel message box
    // by default).
    std::function<void(CQVZOProcBase* page, const std::string& text)> noticeBox;
    // Ends the process at once after a fatal error (std::exit by default).
    std::function<void(int status)> endProcess;
    // The module page of a slot (1, 2, 3, 4, 6); null leaves the slot empty. Deleted by
    // the host at the end.
    std::function<CQVZOProcBase*(int slot)> makePage;
    std::function<void(const std::string& line)> trace;
};

class CMainHostDlg final : public CQVZOProcBase, public CQVZOProcInterface, public editors::CEditorReplyHost {
public:
    static constexpr int kTemplateId = 1997;
    static constexpr platform::win::UINT kExitCommand = 1024;
    // A page switch asked for by another process, run after its request has been answered.
    static constexpr platform::win::UINT kGotoPageMessage = kQVZOGotoPageMessage;
    // Loads the welcome face, posted as the main page starts: the main window shows first, and
    // the face is there before the window's first paint (posted messages come before paints).
    static constexpr platform::win::UINT kLoadWelcomeMessage = platform::win::WM_APP + 2;
    // Makes the module pages, posted once the main page has started: the window shows the main
    // page's first picture before the other pages are made and initialised.
    static constexpr platform::win::UINT kMakePagesMessage = platform::win::WM_APP + 3;
    static constexpr platform::win::UINT_PTR kTipsTimer = 150;
    static constexpr platform::win::UINT_PTR kCaptureTimer = 151;
    // iErrorExit and a failed start end the process with this status.
    static constexpr int kFatalStatus = 3;

    CMainHostDlg(MainOptions options, HostServices services);
    ~CMainHostDlg() override;

    static platform::win::DialogTemplate Template();
    // Runs the dialog; its end result.
    platform::win::INT_PTR RunModal();

    // ---- the host ----------------------------------------------------------------------------
    int iFireCommunication(void* record) override;
    int iGotoProcedure(int page) override;
    int iIsWaitingSignal() override { return 0; }
    int iLaunchDovazoz(QVZOLAUNCHINFO* info, int unused) override;
    int iLaunchExpression(QVZOLAUNCHINFO* info, int unused) override;
    int iLaunchWeb(QVZOLAUNCHINFO* info, int unused) override;
    platform::win::HWND iGetMainHWND() override { return dialog_; }
    void* iGetMainCWnd() override { return this; }
    int iDropMenu(panel::CContent* from, int child) override;
    int iHelpMenu(panel::CContent* from, int child) override;
    int iReadyToExit() override;
    void iErrorExit(const char* text, int code) override;
    void iLoadMainString(int id, char* buffer, int size) override;
    void iRegistSubproc(CQVZOProcBase* page) override;
    void iReleaseSubproc(CQVZOProcBase* page) override;
    char* iGetRegSection(char* source, char* target) override;
    void iDropSystemMenu() override;
    void iPostExit() override;

    // ---- the main page -----------------------------------------------------------------------
    int InitProc() override { return 1; }
    int StartProc() override;
    int LeaveProc() override { return 1; }
    void DeactiveProc() override;
    void ActiveProc() override;
    int DestroyProc() override;
    int ContentLoadCallBack(int index, const char* name) override;
    int ChildMouseMove(int index, const char* name, UINT keyFlags, short x, short y) override;
    int ChildClick(int index, const char* name) override;

    // ---- replies of the editors and a second start --------------------------------------------
    platform::win::HWND ReplyHostWindow() override { return dialog_; }
    int ReplyCurrentPage() override { return pages_.current(); }
    void ReplyGotoPage(int page) override;
    void ReplyRefresh(int code, const char* folder, const char* file) override;
    void ReplyOpenFiles(const std::string& model, const std::string& script) override;

    // ---- the dialog's handlers -----------------------------------------------------------------
    bool OnInitDialog(platform::win::HWND dialog);
    void OnEnter();
    void OnEscape();
    void OnSystemClose();
    void OnDisplayChange(int bitsPerPixel, int width, int height);
    void OnTimer(platform::win::UINT_PTR id);
    void OnDestroy();
    void OnPlayerEvent(int id, std::span<const platform::dispatch::Variant> args);

    PageTable& pages() { return pages_; }
    WelcomeFaceEvents& faces() { return faces_; }
    HostMessageFilter& filter() { return filter_; }
    WelcomePlayerPanel* welcome() { return welcome_.get(); }
    CTipsDlg* tips() { return tips_.get(); }
    // Set while the Tip of the day is still to open at start-up (clicks are ignored).
    bool tipsAtStart() const { return tipsAtStart_; }
    const MainStrings& strings() const { return strings_; }
    platform::win::HICON icon() const { return icon_; }
    // Icon 2011 when the export control's string 61840 holds a nonzero number, else 1998.
    static uint32_t IconId();
    bool playing() const { return playing_; }
    bool initFailed() const { return initFailed_; }
    platform::win::HWND dialog() const { return dialog_; }
    // The folder "content" of the program folder, with a trailing '/'.
    std::string ContentFolder() const;
    std::string ProgramFile(const std::string& name) const;

private:
    static platform::win::INT_PTR DialogProc(platform::win::HWND h, platform::win::UINT msg, platform::win::WPARAM w,
                                             platform::win::LPARAM l);
    static platform::win::LRESULT FilterHook(int code, platform::win::WPARAM w, platform::win::LPARAM l);
    void Trace(const std::string& line) const;
    // An OK box with the text on the page, in the skin of its message boxes when installed.
    void ShowPageBox(CQVZOProcBase* page, const std::string& text);
    void SetFace(const std::string& child, int face);
    void StopWelcome();
    void PlayWelcome();
    void CreateWelcome();
    void LoadWelcome();  // the face and greeting of a welcome player made since the last load
    // Makes and initialises the module pages and the communication window, once; false when a
    // page could not initialise (the program then ends).
    bool MakePages();
    void TearDownPages();
    void EndDialog(int result);
    void OpenGettingStarted();
    void ShowAbout();
    void RunTips();
    void OpenHelp();
    void WriteReady();

    MainOptions options_;
    HostServices services_;
    MainStrings strings_;
    PageTable pages_;
    WelcomeFaceEvents faces_;
    HostMessageFilter filter_;
    std::unique_ptr<WelcomePlayerPanel> welcome_;
    std::unique_ptr<CTipsDlg> tips_;
    platform::win::HWND dialog_ = nullptr;
    platform::win::HWND commWindow_ = nullptr;
    platform::win::HCURSOR handCursor_ = nullptr;
    bool ownHandCursor_ = false;  // read from the resource library (else the system's)
    platform::win::HICON icon_ = nullptr;
    platform::win::HHOOK hook_ = nullptr;
    bool initFailed_ = false;
    bool pagesMade_ = false;
    bool starting_ = false;
    // Why the main page could not be shown (its skin missing or damaged); empty when it was.
    std::string mainPageError_;
    bool playing_ = false;
    bool welcomePending_ = false;  // the welcome player waits for kLoadWelcomeMessage
    bool asking_ = false;
    bool tornDown_ = false;
    bool readyWritten_ = false;
    bool tipsAtStart_ = false;
};

}  // namespace mainapp
