/*
 * Gives every host operation a do-nothing body, so a host overrides only what it serves and a page
 * bound to a bare interface still runs. iReadyToExit agrees but iPostExit does nothing, so a close
 * click on a page with this bare host ends nothing.
 */
#include "framework/QVZOProcInterface.h"

CQVZOProcInterface::CQVZOProcInterface() = default;
CQVZOProcInterface::CQVZOProcInterface(const CQVZOProcInterface&) = default;
CQVZOProcInterface& CQVZOProcInterface::operator=(const CQVZOProcInterface&) = default;

int CQVZOProcInterface::iFireCommunication(void*) { return 0; }
int CQVZOProcInterface::iGotoProcedure(int) { return 0; }
int CQVZOProcInterface::iIsWaitingSignal() { return 0; }
int CQVZOProcInterface::iLaunchDovazoz(QVZOLAUNCHINFO*, int) { return 0; }
int CQVZOProcInterface::iLaunchExpression(QVZOLAUNCHINFO*, int) { return 0; }
int CQVZOProcInterface::iLaunchWeb(QVZOLAUNCHINFO*, int) { return 0; }
platform::win::HWND CQVZOProcInterface::iGetMainHWND() { return nullptr; }
void* CQVZOProcInterface::iGetMainCWnd() { return nullptr; }
int CQVZOProcInterface::iDropMenu(panel::CContent*, int) { return 0; }
int CQVZOProcInterface::iHelpMenu(panel::CContent*, int) { return 0; }
// 1 lets ChildClick go on to iPostExit.
int CQVZOProcInterface::iReadyToExit() { return 1; }
void CQVZOProcInterface::iErrorExit(const char*, int) {}
// Writes nothing; callers that zero their buffer first, as GetDocumentPath does, read an empty
// string.
void CQVZOProcInterface::iLoadMainString(int, char*, int) {}
void CQVZOProcInterface::iRegistSubproc(CQVZOProcBase*) {}
void CQVZOProcInterface::iReleaseSubproc(CQVZOProcBase*) {}
char* CQVZOProcInterface::iGetRegSection(char*, char*) { return nullptr; }
void CQVZOProcInterface::iDropSystemMenu() {}
void CQVZOProcInterface::iPostExit() {}
