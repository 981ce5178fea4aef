// Dialog 101: the progress of a long job of a windowed editor. The dialog starts the job's
// worker, shows the job, the bar and the time spent, and is ended by the worker; the
// caller then waits for the worker while serving messages.
#include "platform/win/Clock.h"
#include "platform/win/Dialog.h"
#include "platform/win/Resources.h"
#include "platform/win/User.h"
#include "platform/win/WinMessages.h"
#include "voxbench/EditorStrings.h"
#include "voxbench/Progress.h"
#include "voxbench/WaveEditor.h"
#include "voxbench/dialogs/ApplyDialogFont.h"

namespace win = platform::win;

namespace {
constexpr int kProgressDialog = 101;
constexpr int kElapsed = 1000, kJob = 1001, kBar = 1002;
constexpr win::UINT_PTR kTimer = 1;
constexpr win::UINT kTimerMs = 250;
// Posted to itself on initialisation: the worker starts once the dialog runs, so that a
// short job never ends the dialog before it has been shown.
constexpr win::UINT kStartWorker = win::WM_USER + 0x200;
}  // namespace

int CWaveEditor::RunWorker() {
    if (!HasWindow()) return RunWorkerHeadless();
    // The dialog runs messages while the worker works: the views draw what is published,
    // and nothing of the samples while the load or the fold writes or replaces them.
    samplesWithWorker_ = progressMode_ == kLoad || progressMode_ == kMonoFold;
    PublishContent();
    auto result = win::DialogBoxParam(voxbench::OwnResourceModule(), win::MAKEINTRESOURCE(kProgressDialog),
                                      editorWindow_, ProgressDialogProc, reinterpret_cast<win::LPARAM>(this));
    JoinWorker();
    progressDialog_ = nullptr;
    // A dialog that could not be made ran no worker: the job runs without it.
    if (result == -1) result = RunWorkerHeadless();
    samplesWithWorker_ = false;
    PublishContent();
    return int(result);
}

void CWaveEditor::OnProgressInit(win::HWND dialog) {
    voxbench::ApplyDialogFont(dialog);
    progressDialog_ = dialog;
    win::SetDlgItemText(dialog, kJob, voxbench::LoadResString(voxbench::ProgressTextNumber(progressMode_)).c_str());
    win::SendDlgItemMessage(dialog, kBar, win::PBM_SETRANGE32, 0,
                            win::LPARAM(voxbench::ProgressRange(progressMode_, sampleBytes_, format_)));
    win::SetDlgItemText(dialog, kElapsed, voxbench::LoadResString(7).c_str());
    win::PostMessage(dialog, kStartWorker, 0, 0);
}

void CWaveEditor::OnProgressStart() {
    const win::HWND dialog = progressDialog_.load();
    if (!dialog) return;
    progressStart_ = win::GetTickCount();
    if (!StartWorker(progressMode_)) {
        win::EndDialog(dialog, 0);
        return;
    }
    win::SetTimer(dialog, kTimer, kTimerMs, nullptr);
}

namespace {
uint64_t SamplesOf(uint32_t bytes, const WAVEFORMATEX& format) {
    const uint32_t each = format.wBitsPerSample / 8;
    return each ? bytes / each : 0;
}
}  // namespace

void CWaveEditor::OnProgressTimer() {
    const win::HWND dialog = progressDialog_.load();
    if (!dialog) return;
    const uint32_t elapsed = win::GetTickCount() - progressStart_;
    win::SetDlgItemText(dialog, kElapsed, voxbench::ElapsedText(elapsed).c_str());
    if (progressMode_ == kAnalysis) {
        GetAnalysisPerformance();
        const uint64_t estimate = voxbench::AnalysisEstimateMs(SamplesOf(sampleBytes_, format_), analysisSpeed_);
        win::SendDlgItemMessage(dialog, kBar, win::PBM_SETPOS, win::WPARAM(voxbench::AnalysisBarPosition(elapsed, estimate)),
                                0);
    }
}

void CWaveEditor::OnProgressDestroy() {
    const win::HWND dialog = progressDialog_.load();
    voxbench::ReleaseDialogFont();
    if (progressMode_ == kAnalysis) {
        const uint64_t elapsed = win::GetTickCount() - progressStart_;
        if (const uint64_t samples = SamplesOf(sampleBytes_, format_))
            PutAnalysisPerformance(unsigned(elapsed * 16384 / samples));
    }
    if (dialog) win::KillTimer(dialog, kTimer);
    progressDialog_ = nullptr;
}

win::LRESULT CWaveEditor::ProgressDialogProc(win::HWND dialog, win::UINT msg, win::WPARAM w, win::LPARAM l) {
    if (msg == win::WM_INITDIALOG) {
        win::SetWindowLongPtr(dialog, win::GWLP_USERDATA, l);
        reinterpret_cast<CWaveEditor*>(l)->OnProgressInit(dialog);
        return win::TRUE;
    }
    auto* editor = reinterpret_cast<CWaveEditor*>(win::GetWindowLongPtr(dialog, win::GWLP_USERDATA));
    if (!editor) return win::FALSE;
    switch (msg) {
        case win::WM_TIMER:
            if (w == kTimer) editor->OnProgressTimer();
            return win::TRUE;
        case kStartWorker:
            editor->OnProgressStart();
            return win::TRUE;
        case win::PBM_SETPOS:
            win::SendDlgItemMessage(dialog, kBar, win::PBM_SETPOS, w, 0);
            return win::TRUE;
        case win::WM_DESTROY:
            editor->OnProgressDestroy();
            return win::FALSE;
        default: return win::FALSE;
    }
}
