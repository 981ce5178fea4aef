#pragma once
// The progress object the export hands to the exporter: it shows the exporter's stages
// and runs the option dialog.
#include "exportcontrol/stages/StageProgress.h"

namespace exportcontrol {

class CExportProgress : public CStageProgress {
public:
    using CStageProgress::CStageProgress;
    // Codes 100-102, 200-203, 300-301, 400-403: ExprRes texts 61910 to 61922 in that order.
    int OnStatus(int code) override;
    void OnFinish(int) override {}
    // The option dialog over the progress dialog; 0 when it was cancelled.
    int OnChooseOption(int* index) override;
};

}  // namespace exportcontrol
