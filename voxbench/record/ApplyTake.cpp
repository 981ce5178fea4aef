// The editor takes a recorded take: it becomes the wave, folded to 16-bit mono, and with
// analysis it is written to the private temporary folder and lip-synced from there.
#include <unistd.h>

#include <new>

#include "voxbench/UserFiles.h"
#include "voxbench/WaveEditor.h"
#include "voxbench/WaveStore.h"
#include "voxbench/record/WaveRecorder.h"

int CWaveEditor::ApplyRec(voxbench::CWaveRecorder* recorder, int analyse) {
    if (!recorder || !recorder->TakeData()) return 0;
    const WAVEFORMATEX recorded = recorder->Format();
    const uint32_t bytes = recorder->TakeBytes();
    if (recorded.nAvgBytesPerSec == 0 || bytes < recorded.nAvgBytesPerSec / 5) {
        Message(30);
        return 0;
    }
    undoStore_.reset();
    CleanWave();
    try {
        samples_.reserve(size_t(bytes) + 256);
        samples_.assign(recorder->TakeData(), recorder->TakeData() + bytes);
    } catch (const std::bad_alloc&) {
        CleanWave();
        ResetView();
        Message(10);
        return 0;
    }
    format_ = recorded;
    haveFormat_ = true;
    sampleBytes_ = bytes;
    if (FoldToMono16() && workerResult_ != 0) {
        CleanWave();
        ResetView();
        Message(10);
        return 0;
    }
    keyCount_ = 0;
    ResetView();
    RefreshKeyTrack();
    changed_ = 1;
    if (!analyse) {
        EnsureContentEndKeys();
        return 1;
    }

    // The take is analysed from a file of its own; one that cannot be written keeps the
    // wave without keys, the failure shown.
    int fd = -1;
    const std::string path = voxbench::MakeTempFile(voxbench::kRecordedTakeName, &fd);
    if (fd >= 0) ::close(fd);
    bool analysed = false;
    if (path.empty()) {
        Message(19);
    } else {
        if (ExportWave(path.c_str()) == 0) analysed = AnalysisWave(path.c_str()) == 0;
        ::unlink(path.c_str());
    }
    if (!analysed) {
        EnsureContentEndKeys();
        return 1;
    }
    BlockVisual();
    EnsureContentEndKeys();
    RefreshKeyTrack();
    Action(WEAC_RECORDED);
    return 1;
}
