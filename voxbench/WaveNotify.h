#pragma once
// The editor's notifications to its host. The host derives from CWaveEditor and overrides
// what it wants to hear; the defaults do nothing.
#include "voxbench/ActionCode.h"
#include "voxbench/EditInfo.h"
#include "voxbench/VisualInfo.h"
#include "voxbench/VoxBenchApi.h"

class VOXBENCH_API CWaveNotify {
public:
    CWaveNotify() = default;
    CWaveNotify(const CWaveNotify&) = default;
    CWaveNotify& operator=(const CWaveNotify&) = default;

    // The user asks to edit the selection's expression: fill the record and answer
    // non-zero to apply it.
    virtual int RequireEdit(YKEDITINFO* info);
    // Save the content (the Save button, a Yes to the save-changes question); 0: not saved.
    virtual int RequireSave();
    // Playback has reached a time.
    virtual void WordPosition(unsigned long ms);
    virtual void AudioStart();
    virtual void AudioStop();
    // Playback reaches a key.
    virtual void Visual(YKVISUALINFO* info);
    // The selection or the keys changed.
    virtual void UpdateStatus(YKVISUALINFO* info, int startMs, int endMs);
    // A wave became the content with lip-sync keys.
    virtual void Action(_WEACTIONCODE code);

protected:
    ~CWaveNotify() = default;
};
