/*
 * Turns the kernel's status codes into status-line texts and its finish results into stage moves.
 */
#include "exportcontrol/stages/RenderProgress.h"

#include "exportcontrol/savedialog/ResourceIds.h"
#include "exportcontrol/stages/MediaExport.h"

namespace exportcontrol {

int CRenderProgress::OnStatus(int code) {
    // For example, code 3 shows text kStrDiskSpace + 3. Other codes are ignored, and the kernel
    // always gets 1 back.
    if (m_pOwner && code >= 1 && code <= 5) m_pOwner->SetStatusText(kStrDiskSpace + code);
    return 1;
}

void CRenderProgress::OnFinish(int result) {
    if (!m_pOwner) return;
    if (result == 0) m_pOwner->AdvanceExportStage();
    else if (result == 1) m_pOwner->EndExport(2);
}

}  // namespace exportcontrol
