// The long jobs of the editor on a worker thread: reading a wave file's samples, folding
// them to 16-bit mono, lip-sync analysis and encoding. Without an editor window the
// caller starts the worker and waits for it (with a window, answering the messages sent
// to its thread meanwhile). Workers never touch windows or show boxes.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

#include "lipsync/bridge/LipSyncEngine.h"
#include "platform/win/User.h"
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
    JoinWorker();
    workerResult_ = 0;
    workerRunning_ = true;
    worker_ = std::thread([this, proc] {
        workerResult_ = proc(this);
        workerRunning_ = false;
    });
    JoinWorker();
    return workerResult_;
}

void CWaveEditor::JoinWorker() {
    if (!worker_.joinable()) return;
    if (editorWindow_) {
        // A worker may send to the window's thread; keep answering until it is done. The
        // filter takes no posted message, so only sent ones run.
        constexpr platform::win::UINT kNoPosted = platform::win::WM_USER + 0x3FFF;
        while (workerRunning_) {
            platform::win::MSG m;
            platform::win::PeekMessage(&m, nullptr, kNoPosted, kNoPosted, platform::win::PM_NOREMOVE);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    worker_.join();
}

int CWaveEditor::LoadThreadProc(CWaveEditor* e) {
    constexpr size_t kPiece = 8192;
    const WAVEFORMATEX format = e->format_;
    const uint64_t bytes = e->sampleBytes_;
    if (!voxbench::NeedsMonoFold(format)) {
        for (uint64_t at = 0; at < bytes; at += kPiece) {
            const size_t n = size_t(std::min<uint64_t>(kPiece, bytes - at));
            if (std::fread(e->samples_.data() + at, 1, n, e->waveFile_) != n) return 4;
        }
    } else {
        // Each piece is folded to 16-bit mono at once into the samples, which were sized
        // for the folded frames; a frame split between two pieces waits for the second.
        const size_t block = format.nBlockAlign;
        std::vector<uint8_t> piece(kPiece + block);
        auto* out = reinterpret_cast<int16_t*>(e->samples_.data());
        size_t pending = 0, frames = 0;
        for (uint64_t at = 0; at < bytes;) {
            const size_t n = size_t(std::min<uint64_t>(kPiece, bytes - at));
            if (std::fread(piece.data() + pending, 1, n, e->waveFile_) != n) return 4;
            at += n;
            const size_t have = pending + n, whole = have / block;
            voxbench::FoldToMono16(format, piece.data(), whole * block, out + frames);
            frames += whole;
            pending = have - whole * block;
            if (pending) std::memmove(piece.data(), piece.data() + whole * block, pending);
        }
        e->format_ = voxbench::MonoFoldFormat(format);
        e->sampleBytes_ = uint32_t(frames * 2);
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
    e->format_ = voxbench::MonoFoldFormat(e->format_);
    e->sampleBytes_ = uint32_t(folded.size());
    e->samples_.swap(folded);
    return 0;
}

int CWaveEditor::FoldToMono16() {
    if (!voxbench::NeedsMonoFold(format_)) return 0;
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
