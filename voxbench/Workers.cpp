// The long jobs of the editor on a worker thread: reading a wave file's samples, folding
// them to 16-bit mono, lip-sync analysis and encoding. Without an editor window the
// caller starts the worker and waits for it; with one the progress dialog starts it and
// the worker ends the dialog. Workers post their progress to the dialog, never send, and
// never show boxes.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

#include "lipsync/bridge/LipSyncEngine.h"
#include "platform/win/Clock.h"
#include "platform/win/Dialog.h"
#include "platform/win/User.h"
#include "platform/win/WinMessages.h"
#include "scriptfile/ScriptFile.h"
#include "voxbench/MonoFold.h"
#include "voxbench/WaveEditor.h"
#include "voxbench/WaveStore.h"

bool CWaveEditor::StartWorker(int mode) {
    int (*proc)(CWaveEditor*) = nullptr;
    switch (mode) {
        case kAnalysis: proc = &AnalysisThreadProc; break;
        case kLoad: proc = &LoadThreadProc; break;
        case kMonoFold: proc = &MonoFoldThreadProc; break;
        case kEncode: proc = &EncodeThreadProc; break;
        default: return false;
    }
    JoinWorker();
    workerResult_ = 0;
    workerRunning_ = true;
    worker_ = std::thread([this, proc] {
        const int result = proc(this);
        workerResult_ = result;
        if (const platform::win::HWND dialog = progressDialog_.load())
            if (platform::win::IsWindow(dialog)) platform::win::EndDialog(dialog, result);
        workerRunning_ = false;
    });
    return true;
}

int CWaveEditor::RunWorkerHeadless() {
    progressDialog_ = nullptr;
    if (progressMode_ == kEncode || !StartWorker(progressMode_)) return 0;
    JoinWorker();
    return workerResult_;
}

void CWaveEditor::PostProgress(int position) const {
    if (const platform::win::HWND dialog = progressDialog_.load())
        platform::win::PostMessage(dialog, platform::win::PBM_SETPOS, platform::win::WPARAM(position), 0);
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
    constexpr uint32_t kProgressEveryMs = 50;
    const WAVEFORMATEX format = e->format_;
    const uint64_t bytes = e->sampleBytes_;
    uint32_t lastPost = platform::win::GetTickCount();
    bool posted = false;
    auto progress = [&](uint64_t done) {
        const uint32_t now = platform::win::GetTickCount();
        if (posted && now - lastPost < kProgressEveryMs && done < bytes) return;
        e->PostProgress(int(done / 4096));
        lastPost = now;
        posted = true;
    };
    if (!e->foldWhileLoading_ || !voxbench::NeedsMonoFold(format)) {
        for (uint64_t at = 0; at < bytes; at += kPiece) {
            const size_t n = size_t(std::min<uint64_t>(kPiece, bytes - at));
            if (std::fread(e->samples_.data() + at, 1, n, e->waveFile_) != n) return 4;
            progress(at + n);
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
            progress(at);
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
    const size_t frames = folded.size() / 2;
    auto* out = reinterpret_cast<int16_t*>(folded.data());
    // Folded in runs of 4096 frames, each followed by its progress.
    constexpr size_t kRun = 4096;
    const size_t block = size_t(e->format_.nBlockAlign);
    for (size_t at = 0; at < frames; at += kRun) {
        const size_t n = std::min(kRun, frames - at);
        voxbench::FoldToMono16(e->format_, e->samples_.data() + at * block, n * block, out + at);
        e->PostProgress(int((at + n) / 1024));
    }
    e->format_ = voxbench::MonoFoldFormat(e->format_);
    e->sampleBytes_ = uint32_t(folded.size());
    e->samples_.swap(folded);
    return 0;
}

int CWaveEditor::FoldToMono16() {
    if (!voxbench::NeedsMonoFold(format_)) return 0;
    progressMode_ = kMonoFold;
    RunWorker();
    return 1;
}

int CWaveEditor::EncodeThreadProc(CWaveEditor* e) {
    e->encoded_ = 0;
    if (e->script_)
        e->encoded_ = e->script_->EncodeVoice(&e->format_, reinterpret_cast<const char*>(e->samples_.data()),
                                              e->sampleBytes_, e->saveQuality_, e->keepPcm_,
                                              [e](int percent) { e->PostProgress(percent); });
    return 0;
}
