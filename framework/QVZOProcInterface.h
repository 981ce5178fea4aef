#pragma once
// The host interface: what a page asks of the main program. The main program implements
// it and binds it to every page; a page reaches the main program through nothing else.
// Every operation has a harmless default (0 or null, nothing for the void ones), except
// iReadyToExit, which agrees.
#include "common/LaunchInfo.h"
#include "framework/QVZOExport.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinTypes.h"

namespace panel {
class CContent;
}
class CQVZOProcBase;

// Posted to the main window (iGetMainHWND): a switch to the page in wParam, carried out when
// the message is taken from the queue. A page that held a switch through a call running its
// own message loop hands it back so once the call has returned.
inline constexpr platform::win::UINT kQVZOGotoPageMessage = platform::win::WM_APP + 1;

class QVZO_API CQVZOProcInterface {
public:
    CQVZOProcInterface();
    CQVZOProcInterface(const CQVZOProcInterface&);
    CQVZOProcInterface& operator=(const CQVZOProcInterface&);

    // Hands the record to OnCommunication of every page in slot order; 1 when pages exist.
    virtual int iFireCommunication(void* record);
    // Switches to the page in that slot (0 to 6).
    virtual int iGotoProcedure(int page);
    virtual int iIsWaitingSignal();
    // Starts or activates the fitting, the script and the web editor with a request.
    virtual int iLaunchDovazoz(QVZOLAUNCHINFO* info, int unused);
    virtual int iLaunchExpression(QVZOLAUNCHINFO* info, int unused);
    virtual int iLaunchWeb(QVZOLAUNCHINFO* info, int unused);
    virtual platform::win::HWND iGetMainHWND();
    virtual void* iGetMainCWnd();
    // Drops the main or the help menu under a child of a panel; nonzero: the click is used.
    virtual int iDropMenu(panel::CContent* from, int child);
    virtual int iHelpMenu(panel::CContent* from, int child);
    // Nonzero when the program may end.
    virtual int iReadyToExit();
    // Reports a fatal error, tears every page down and ends the process.
    virtual void iErrorExit(const char* text, int code);
    virtual void iLoadMainString(int id, char* buffer, int size);
    // The page-owned dialog panel that gets Esc, and its release.
    virtual void iRegistSubproc(CQVZOProcBase* page);
    virtual void iReleaseSubproc(CQVZOProcBase* page);
    // The source text, followed by the program's registry version code when there is one.
    virtual char* iGetRegSection(char* source, char* target);
    // Notes the time and the cursor just before the system menu opens from a page icon.
    virtual void iDropSystemMenu();
    // Posts the command that ends the main window.
    virtual void iPostExit();

protected:
    // The host is owned by the main program; pages never delete it through this interface.
    ~CQVZOProcInterface() = default;
};
