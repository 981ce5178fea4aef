/*
 * Maps a stage's percent into its share of the bar and routes errors to the host.
 */
#include "exportcontrol/stages/StageProgress.h"

#include "exportcontrol/stages/MediaExport.h"

namespace exportcontrol {

int CStageProgress::OnProgress(int percent) {
    if (!m_pOwner) return 1;
    // Integer arithmetic: with base 40 and span 60, 50 percent gives 50 * 60 / 100 + 40 = 70.
    m_pOwner->SetBar(percent * m_nSpan / 100 + m_nBase);
    return m_pOwner->CancelRequested() ? 0 : 1;
}

void CStageProgress::OnError(int code) {
    if (!m_pOwner) return;
    m_pOwner->Host().ShowExportError(static_cast<short>(code), m_pOwner->ProgressDialog());
}

}  // namespace exportcontrol
