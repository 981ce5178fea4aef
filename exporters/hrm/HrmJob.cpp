/*
 * Sends the Helix job's notifications on to the stage's progress and turns a refused percent into
 * a cancel of the encoding.
 */
#include "exporters/hrm/HrmJob.h"

int CHrmJob::OnJobProgress(int percent) {
    if (m_pStage->OnProgress(percent)) return 1;
    if (!CancelEncoding()) return 0;
    m_bCancelled = 1;
    return 1;
}

int CHrmJob::OnJobStart() {
    m_pStage->SetSpan(50, 50);
    return 1;
}

int CHrmJob::OnJobDone() {
    m_pStage->OnProgress(100);
    return 1;
}
