#pragma once
#include "exporters/hrm/helix/RmHelixBridge.h"
#include "exporters/stage/AviStageProgress.h"

// The Helix job of one HRM export: its notifications move the caller's progress from 50
// to 100, and a cancel answered there cancels the encoding.
class CHrmJob : public CRmHelixBridge {
public:
    explicit CHrmJob(CAviStageProgress* stage) : m_pStage(stage) {}
    int OnJobProgress(int percent) override;
    int OnJobStart() override;
    int OnJobDone() override;
    int m_bCancelled = 0;

private:
    CAviStageProgress* m_pStage;
};
