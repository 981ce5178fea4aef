// The long jobs of the editor on a worker thread: reading a wave file's samples, folding
// them to 16-bit mono, lip-sync analysis and encoding. Without an editor window the
// caller starts the worker and waits for it. Workers never touch windows or show boxes.
#include <algorithm>
#include <cstring>
#include <new>

#include "lipsync/bridge/LipSyncEngine.h"
#include "scriptfile/ScriptFile.h"
#include "voxbench/MonoFold.h"
#include "voxbench/WaveEditor.h"
#include "voxbench/WaveStore.h"

int CWaveEditor::RunWorkerHeadless() {
    int (*proc)(CWaveEditor*) = nullptr;
    switch (progressMode_) {
        case kAnalysis: proc = &AnalysisThreadProc; break;
        case kLoad: proc = &LoadThreadProc; break;
        case kMonoFold: proc = &MonoFoldThreadProc; break;
        default: return 0;
    }
    if (worker_.joinable()) worker_.join();
    workerResult_ = 0;
    worker_ = std::thread([this, proc] { workerResult_ = proc(this); });
    worker_.join();
    return workerResult_;
}

int CWaveEditor::LoadThreadProc(CWaveEditor* e) {
    constexpr uint32_t kPiece = 8192;
    for (uint32_t at = 0; at < e->sampleBytes_; at += kPiece) {
        const size_t n = std::min(kPiece, e->sampleBytes_ - at);
        if (std::fread(e->samples_.data() + at, 1, n, e->waveFile_) != n) return 4;
    }
    std::fclose(e->waveFile_);
    e->waveFile_ = nullptr;
    return 0;
}

int CWaveEditor::MonoFoldThreadProc(CWaveEditor* e) {
    std::vector<uint8_t> folded;
    try {
        folded.resize(voxbench::MonoFoldBytes(e->format_, e->sampleBytes_));
    } catch (const std::bad_alloc&) {
        return 12;
    }
    voxbench::FoldToMono16(e->format_, e->samples_.data(), e->sampleBytes_, reinterpret_cast<int16_t*>(folded.data()));
    e->format_.wBitsPerSample = 16;
    e->format_.nChannels = 1;
    e->format_.nBlockAlign = 2;
    e->format_.nAvgBytesPerSec = e->format_.nSamplesPerSec * 2;
    e->sampleBytes_ = uint32_t(folded.size());
    e->samples_.swap(folded);
    return 0;
}

int CWaveEditor::FoldToMono16() {
    if (format_.wBitsPerSample == 16 && format_.nChannels == 1) return 0;
    progressMode_ = kMonoFold;
    RunWorkerHeadless();
    return 1;
}

int CWaveEditor::EncodeThreadProc(CWaveEditor* e) {
    if (e->script_)
        e->script_->EncodeVoice(&e->format_, reinterpret_cast<const char*>(e->samples_.data()), e->sampleBytes_,
                                e->saveQuality_, e->keepPcm_);
    return 0;
}
