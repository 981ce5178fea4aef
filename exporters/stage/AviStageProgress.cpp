/*
 * Forwards the AVI pass's callbacks to whatever interface the owner has registered at the moment
 * of each call, rescaling only progress.
 */
#include "exporters/stage/AviStageProgress.h"

int CAviStageProgress::OnProgress(int percent) {
    CProgressInterface* owner = *m_ppOwner;
    if (!owner) return 1;
    // With base 0 and span 60, 50 percent becomes 30.
    return owner->ReportProgress(percent * m_nSpan / 100 + m_nBase);
}

int CAviStageProgress::OnStatus(int code) {
    CProgressInterface* owner = *m_ppOwner;
    return owner ? owner->OnStatus(code) : 1;
}

void CAviStageProgress::OnError(int code) {
    if (CProgressInterface* owner = *m_ppOwner) owner->OnError(code);
}
