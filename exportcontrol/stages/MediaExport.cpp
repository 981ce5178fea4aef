#include "exportcontrol/stages/MediaExport.h"

#include "exportcontrol/stages/ExportProgress.h"
#include "exportcontrol/stages/RenderProgress.h"

namespace exportcontrol {

CMediaExport::CMediaExport(ExportHost& host) : m_host(host) {}
CMediaExport::~CMediaExport() = default;

int CMediaExport::ExportMedia(short) {
    m_state.pageOpened.store(false);
    if (!m_host.LoadResourceDll()) {
        m_host.SetLastErrorCode(kExportNoResources);
        return 0;
    }
    m_host.SetLastErrorCode(kExportFailed);
    return 0;
}

}  // namespace exportcontrol
