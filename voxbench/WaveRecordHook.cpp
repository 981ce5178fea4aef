/*
 * Default recorder hook: OnCancelRec and OnApplyRec answer 1, so neither a cancel nor an apply is
 * vetoed, and every other event is ignored unless a host overrides it.
 */
#include "voxbench/WaveRecordHook.h"

CWaveRecordHook::~CWaveRecordHook() = default;
void CWaveRecordHook::OnInit(platform::win::HWND) {}
void CWaveRecordHook::OnStartRecord() {}
void CWaveRecordHook::OnPauseRecord() {}
void CWaveRecordHook::OnResumeRecord() {}
void CWaveRecordHook::OnStopRecord(unsigned long) {}
void CWaveRecordHook::OnStartPlay() {}
void CWaveRecordHook::OnStopPlay() {}
void CWaveRecordHook::OnUpdateTimeStamp(unsigned long) {}
int CWaveRecordHook::OnCancelRec() { return 1; }
int CWaveRecordHook::OnApplyRec() { return 1; }
void CWaveRecordHook::OnDestroy() {}
