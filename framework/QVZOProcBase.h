#pragma once
// The page base class: a skinned panel with the life cycle the main program drives, the
// standard children every page layout carries ("CLOSE", "MINI", "HELP", "MORE", the icon
// "#ico" and the caption strip "#HEAD"), forwarding members to the host, and the document
// folders, install folder and preview switch all pages share.
#include "common/DocType.h"
#include "common/LaunchInfo.h"
#include "framework/QVZOExport.h"
#include "framework/QVZOProcInterface.h"
#include "panel/content/Content.h"

inline constexpr int kQVZOPathSize = 260;
// A remembered document path holds at most this many characters, its terminator included.
inline constexpr int kQVZODocPathSize = 1024;
// The host strings naming the model and the script sub-folder of the documents folder.
inline constexpr int kQVZOModelFolderString = 1056;
inline constexpr int kQVZOScriptFolderString = 1055;

class QVZO_API CQVZOProcBase : public panel::CContent {
public:
    using DWORD = platform::win::DWORD;
    using UINT = platform::win::UINT;
    using HWND = platform::win::HWND;
    using WPARAM = platform::win::WPARAM;
    using LPARAM = platform::win::LPARAM;
    using HACCEL = platform::win::HACCEL;

    CQVZOProcBase();
    ~CQVZOProcBase() override;
    // The panel's windows belong to one object.
    CQVZOProcBase(const CQVZOProcBase&) = delete;
    CQVZOProcBase& operator=(const CQVZOProcBase&) = delete;

    // ---- Panel call-backs handled here ------------------------------------------------------
    DWORD BeforeProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) override;
    int MouseDown(short button, short x, short y) override;
    int MouseUp(short button, short x, short y) override;
    int MouseMove(short keyFlags, short x, short y) override;
    int ChildClick(int index, const char* name) override;
    int ChildDblClick(int index, const char* name, UINT keyFlags, short button, short x, short y) override;
    int ChildMouseDown(int index, const char* name, UINT keyFlags, short button, short x, short y) override;
    int ChildMouseUp(int index, const char* name, UINT keyFlags, short button, short x, short y) override;
    int ContentLoadCallBack(int index, const char* name) override;

    // ---- Life cycle (1 success, 0 refusal) -----------------------------------------------------
    virtual int InitProc();
    virtual int StartProc();
    // The base refuses: a page that keeps it can never be left.
    virtual int LeaveProc();
    virtual void DeactiveProc();
    virtual void ActiveProc();
    virtual int DestroyProc();
    virtual void OnCommunication(void* record);
    // Told before this page, current in slot `from`, is asked to leave for slot `to`.
    virtual void OnProcChanged(int from, int to);
    // The slot of a refused switch that this page keeps to carry out itself once it can
    // be left, or -1.
    virtual int HeldSwitch() const;
    // An outside editor saved a model (0) or a script (1) while this page is current.
    virtual void OnRefresh(int kind, const char* folder, const char* file);
    virtual void OnDialogEnter();
    virtual void OnDialogCancel();

    // ---- Forwarding to the host (defaults without one) -----------------------------------------
    void FireCommunication(void* record);
    int GotoProcedure(int page);
    int IsWaitingSignal();
    int LaunchDovazoz(QVZOLAUNCHINFO* info, int unused);
    int LaunchExpression(QVZOLAUNCHINFO* info, int unused);
    int LaunchWeb(QVZOLAUNCHINFO* info, int unused);
    HWND GetMainHWND();
    void* GetMainObject();
    // These two need a bound host.
    char* GetRegSection(char* source, char* target);
    void ErrorExit(const char* text, int code);
    // The window and table the host translates keys with while this page is current.
    void LoadProcAccelerator(HWND window, HACCEL table);
    // Makes `other` a sub-proc of this page: it gets this page's host and is registered
    // for Esc. 0 when other is null or this page has no host.
    int DeclareFriend(CQVZOProcBase* other);
    // Closes the panel and releases a sub-proc registration; 0 when the panel did not close.
    int Close();

    // ---- Document folders, install folder, preview switch ----------------------------------------
    // The folder (kinds 0 to 8) or file (9, 10) of that kind, with '/' and name appended
    // when name is given. Null when target is null, a remembered file is gone, or the
    // result would not fit kQVZODocPathSize characters plus the name.
    char* GetDocumentPath(QVZODOCTYPE kind, const char* name, char* target);
    // 0 when path is null or longer than a remembered path holds.
    static int SetDocumentPath(QVZODOCTYPE kind, char* path);
    // The program folder followed by name; nothing happens when target is null.
    static char* GetModulePath(const char* name, char* target);
    // The install folder, '/' and name; null (target untouched) when it does not fit size.
    static char* GetInstallPath(const char* name, char* target, int size);
    static void SetPreview(int on);
    static int IsPreview();
    // Frees the remembered paths.
    static void FinalDeconstructor();

    // ---- Shared state ------------------------------------------------------------------------
    // The program folder with a trailing '/'; the main program fills it before any page
    // initialises.
    static char m_tszModulePath[kQVZOPathSize];
    // Kept for the modules' sake; nothing writes or reads it.
    static char m_tszInstallPath[kQVZOPathSize];
    // One remembered path per document kind; null until first use.
    static char* m_ptszDocPath[QVZODOC_COUNT];

    // ---- Members -------------------------------------------------------------------------------
    int m_nMiniChild = -2;
    int m_nHelpChild = -2;
    int m_nCloseChild = -2;
    int m_bSubProc = 0;
    HWND m_hAccelWnd = nullptr;
    HACCEL m_hAccel = nullptr;
    CQVZOProcInterface* m_pHost = nullptr;

private:
    // The folder of the program registered to open script files, with a trailing '/'.
    static int QueryTpsPath(char* target, int size);
    // Clears the sub-proc flag and tells the host, once.
    void ReleaseSubprocOnce();
    // Converts a point of a child's response window to screen and packs it for the main window.
    LPARAM ScreenPointOf(int index, short x, short y) const;
};
