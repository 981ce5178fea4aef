/*
 * Passes exporter callbacks to the owning CMediaExport. A known status code becomes the text at
 * its table offset from kStrExportStatusFirst. Option requests open the encoding-option dialog.
 */
#include "exportcontrol/stages/ExportProgress.h"

#include <array>

#include "exportcontrol/savedialog/ResourceIds.h"
#include "exportcontrol/stages/MediaExport.h"

namespace exportcontrol {

namespace {
// The exporters' status codes, in the order of their texts from 61910.
constexpr std::array<int, 13> kExportStatusCodes = {100, 101, 102, 200, 201, 202, 203, 300, 301, 400, 401, 402, 403};
}  // namespace

// Unknown codes show nothing; 1 is returned either way.
int CExportProgress::OnStatus(int code) {
    if (!m_pOwner) return 1;
    for (size_t i = 0; i < kExportStatusCodes.size(); ++i)
        if (kExportStatusCodes[i] == code) m_pOwner->SetStatusText(kStrExportStatusFirst + static_cast<int>(i));
    return 1;
}

// Without an owner, the option step counts as accepted.
int CExportProgress::OnChooseOption(int* index) { return m_pOwner ? m_pOwner->ChooseEncodeOption(index) : 1; }

}  // namespace exportcontrol
