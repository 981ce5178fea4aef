#pragma once
// The progress object the export hands to the render kernel: its OnFinish drives the
// stages on the kernel's worker.
#include "exportcontrol/stages/StageProgress.h"

namespace exportcontrol {

class CRenderProgress : public CStageProgress {
public:
    using CStageProgress::CStageProgress;
    // Codes 1 to 5: ExprRes texts 61905 to 61909 in the status line.
    int OnStatus(int code) override;
    // 0: the next stage; 1: the export ends with failure; other values: nothing.
    void OnFinish(int result) override;
    int OnChooseOption(int*) override { return 1; }
};

}  // namespace exportcontrol
