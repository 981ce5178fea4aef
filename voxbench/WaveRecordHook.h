#pragma once
// The host's hook into the sound recorder. The two int operations may veto (answer 0);
// the defaults never do, and the others do nothing.
#include "platform/win/WinTypes.h"
#include "voxbench/VoxBenchApi.h"

class VOXBENCH_API CWaveRecordHook {
public:
    CWaveRecordHook() = default;
    CWaveRecordHook(const CWaveRecordHook&) = default;
    CWaveRecordHook& operator=(const CWaveRecordHook&) = default;

    virtual ~CWaveRecordHook();
    virtual void OnInit(platform::win::HWND window);
    virtual void OnStartRecord();
    virtual void OnPauseRecord();
    virtual void OnResumeRecord();
    virtual void OnStopRecord(unsigned long ms);
    virtual void OnStartPlay();
    virtual void OnStopPlay();
    virtual void OnUpdateTimeStamp(unsigned long ms);
    virtual int OnCancelRec();
    virtual int OnApplyRec();
    virtual void OnDestroy();
};
