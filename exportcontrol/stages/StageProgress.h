#pragma once
// What the export's two progress objects share: the owning export and the part of the bar
// their stage covers (base and span in percent).
#include "common/ProgressInterface.h"

namespace exportcontrol {

class CMediaExport;

class CStageProgress : public CProgressInterface {
public:
    explicit CStageProgress(CMediaExport* owner) : m_pOwner(owner) {}

    // The bar goes to percent x span / 100 + base; 0 (stop) once the export is cancelled.
    int OnProgress(int percent) override;
    int OnFramesDone() override { return 1; }
    // The control's ShowExportError, its box owned by the progress dialog.
    void OnError(int code) override;

    int m_nBase = 0;
    int m_nSpan = 100;

protected:
    CMediaExport* m_pOwner;
};

}  // namespace exportcontrol
