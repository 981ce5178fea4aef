// Construction, the life-cycle defaults, forwarding to the host and sub-procs.
#include "framework/QVZOProcBase.h"

#include "platform/win/WinMessages.h"

CQVZOProcBase::CQVZOProcBase() = default;

// A sub-proc destroyed while still registered is released here, so the host is told before the
// object goes.
CQVZOProcBase::~CQVZOProcBase() { ReleaseSubprocOnce(); }

// The flag is cleared before the host is called, so whichever of WM_DESTROY, Close or the
// destructor comes first tells the host and the others do nothing; without a host the flag stays
// set.
void CQVZOProcBase::ReleaseSubprocOnce() {
    if (!m_bSubProc || !m_pHost) return;
    m_bSubProc = 0;
    m_pHost->iReleaseSubproc(this);
}

CQVZOProcBase::DWORD CQVZOProcBase::BeforeProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    // Only the destruction of this page's own window releases; the message still goes on to the
    // panel base.
    if (message == platform::win::WM_DESTROY && hwnd && hwnd == m_hwnd) ReleaseSubprocOnce();
    return CContent::BeforeProc(hwnd, message, w, l);
}

int CQVZOProcBase::Close() {
    // A refused close keeps the registration.
    if (!CContent::Close()) return 0;
    ReleaseSubprocOnce();
    return 1;
}

// The flag is set before registering, so a later ReleaseSubprocOnce on other reaches this same
// host.
int CQVZOProcBase::DeclareFriend(CQVZOProcBase* other) {
    if (!other || !m_pHost) return 0;
    other->m_pHost = m_pHost;
    other->m_bSubProc = 1;
    m_pHost->iRegistSubproc(other);
    return 1;
}

// ---- Life cycle -------------------------------------------------------------------------------

int CQVZOProcBase::InitProc() { return 0; }
// Every life-cycle default that answers returns 0, a refusal, so a page must override each step it
// means to pass.
int CQVZOProcBase::StartProc() { return 0; }
int CQVZOProcBase::LeaveProc() { return 0; }
void CQVZOProcBase::DeactiveProc() {}
void CQVZOProcBase::ActiveProc() {}
int CQVZOProcBase::DestroyProc() { return 0; }
void CQVZOProcBase::OnCommunication(void*) {}
void CQVZOProcBase::OnProcChanged(int, int) {}
int CQVZOProcBase::HeldSwitch() const { return -1; }
void CQVZOProcBase::OnRefresh(int, const char*, const char*) {}
void CQVZOProcBase::OnDialogEnter() {}
void CQVZOProcBase::OnDialogCancel() {}

// ---- Forwarding ---------------------------------------------------------------------------------

void CQVZOProcBase::FireCommunication(void* record) {
    if (m_pHost) m_pHost->iFireCommunication(record);
}
// Each forwarder below answers 0 or null when no host is bound.
int CQVZOProcBase::GotoProcedure(int page) { return m_pHost ? m_pHost->iGotoProcedure(page) : 0; }
int CQVZOProcBase::IsWaitingSignal() { return m_pHost ? m_pHost->iIsWaitingSignal() : 0; }
int CQVZOProcBase::LaunchDovazoz(QVZOLAUNCHINFO* info, int n) { return m_pHost ? m_pHost->iLaunchDovazoz(info, n) : 0; }
int CQVZOProcBase::LaunchExpression(QVZOLAUNCHINFO* info, int n) {
    return m_pHost ? m_pHost->iLaunchExpression(info, n) : 0;
}
int CQVZOProcBase::LaunchWeb(QVZOLAUNCHINFO* info, int n) { return m_pHost ? m_pHost->iLaunchWeb(info, n) : 0; }
CQVZOProcBase::HWND CQVZOProcBase::GetMainHWND() { return m_pHost ? m_pHost->iGetMainHWND() : nullptr; }
void* CQVZOProcBase::GetMainObject() { return m_pHost ? m_pHost->iGetMainCWnd() : nullptr; }
// Pages call these bound; an unbound page gets nothing rather than a crash.
char* CQVZOProcBase::GetRegSection(char* source, char* target) {
    return m_pHost ? m_pHost->iGetRegSection(source, target) : nullptr;
}
void CQVZOProcBase::ErrorExit(const char* text, int code) {
    if (m_pHost) m_pHost->iErrorExit(text, code);
}

// Only stored here; nothing in this class reads them.
void CQVZOProcBase::LoadProcAccelerator(HWND window, HACCEL table) {
    m_hAccelWnd = window;
    m_hAccel = table;
}
