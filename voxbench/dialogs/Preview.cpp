// Dialog 107 and its worker: the first seconds of the voice, sent through the codec of a
// save quality and played. The worker posts what the dialog shows; the dialog's OK stops
// the worker and waits for it.
#include <chrono>
#include <string>
#include <thread>

#include "platform/audio/AudioBackend.h"
#include "platform/win/Clock.h"
#include "platform/win/Dialog.h"
#include "platform/win/Resources.h"
#include "platform/win/User.h"
#include "platform/win/WinMessages.h"
#include "voxbench/EditorStrings.h"
#include "voxbench/WaveEditor.h"
#include "voxbench/dialogs/ApplyDialogFont.h"
#include "voxbench/dialogs/PreviewSound.h"
#include "voxbench/dialogs/PreviewState.h"

namespace win = platform::win;
using voxbench::ThePreviewState;

namespace {
constexpr int kPreviewDialog = 107;
// The static text that the worker's messages rewrite; WM_INITDIALOG keeps its handle in the shared
// state.
constexpr int kText = 1003;
// Posted by the worker: show text number wParam with the number lParam; enable OK.
constexpr win::UINT kShowText = win::WM_USER + 0x100;
constexpr win::UINT kEnableOk = win::WM_USER + 0x101;

// Posting lets the worker report without waiting on the dialog's thread, which may be blocked
// joining this worker; nothing is posted while no dialog is recorded.
void Post(win::UINT msg, win::WPARAM w, win::LPARAM l) {
    if (const win::HWND dialog = ThePreviewState().dialog.load()) win::PostMessage(dialog, msg, w, l);
}

void Wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Ends the dialog unless the dialog itself is stopping the worker.
void EndByWorker() {
    auto& state = ThePreviewState();
    // exchange sets stop and returns its old value: if OK or WM_DESTROY set it first, the dialog
    // is joining this thread and ends itself, so the worker leaves it.
    if (state.stop.exchange(true)) return;
    if (const win::HWND dialog = state.dialog.load()) win::EndDialog(dialog, 0);
}

std::string NumberedText(int string, int value) {
    std::string text = voxbench::LoadResString(string);
    if (const size_t at = text.find("%d"); at != std::string::npos) text.replace(at, 2, std::to_string(value));
    return text;
}
}  // namespace

void CWaveEditor::Preview(win::HWND owner, int seconds, int quality) {
    auto& state = ThePreviewState();
    state.seconds = seconds;
    state.quality = quality;
    // The settings are kept even when nothing opens: without an editor window, or while a preview
    // dialog exists, it returns at once.
    if (!HasWindow() || state.dialog.load()) return;
    win::DialogBoxParam(voxbench::OwnResourceModule(), win::MAKEINTRESOURCE(kPreviewDialog), owner, PreviewDialogProc,
                        reinterpret_cast<win::LPARAM>(this));
    // The dialog can end before the worker has closed the device, so the worker is joined before
    // the state is cleared.
    if (state.worker.joinable()) state.worker.join();
    state.dialog = nullptr;
    state.text = nullptr;
}

int CWaveEditor::PreviewThreadProc(CWaveEditor* e) {
    auto& state = ThePreviewState();
    Post(kShowText, 2, 0);
    if (!e->HasWave() || e->format_.nAvgBytesPerSec == 0) {
        Wait(500);
        Post(kShowText, 3, 0);
        Wait(500);
        EndByWorker();
        return 0;
    }
    // Whole seconds held: 441000 bytes at 88200 per second give 5, so a request for 8 plays 5, and
    // that trimmed count is stored.
    const int whole = int(e->sampleBytes_ / e->format_.nAvgBytesPerSec);
    const int seconds = std::min(state.seconds.load(), whole);
    state.seconds = seconds;
    voxbench::PreviewSound sound;
    if (seconds <= 0 || !voxbench::MakePreviewSound(e->format_, e->samples_.data(),
                                                    uint32_t(seconds) * e->format_.nAvgBytesPerSec, state.quality,
                                                    state.stop, &sound)) {
        EndByWorker();
        return 0;
    }
    std::unique_ptr<platform::audio::WaveOut> device;
    platform::audio::WaveBuffer buffer;
    // The completion callback does nothing; the loop below times playback by the tick count
    // instead.
    if (voxbench::PreviewAudio().OpenWaveOut("", sound.format, [](platform::audio::WaveBuffer*) {}, &device) ==
        platform::audio::AudioResult::Ok) {
        buffer.data = reinterpret_cast<char*>(sound.data.data());
        buffer.bytes = uint32_t(sound.data.size());
        device->Prepare(&buffer);
        device->Write(&buffer);
        const uint32_t start = win::GetTickCount();
        Post(kEnableOk, 1, 0);
        for (;;) {
            const uint32_t elapsed = win::GetTickCount() - start;
            if (state.stop || elapsed >= uint32_t(seconds) * 1000) break;
            // Text 3 shows during the first second and text 4 after, with the second counted from
            // 1: 2500 ms elapsed shows 3.
            Post(kShowText, elapsed < 1000 ? 3 : 4, win::LPARAM(elapsed / 1000 + 1));
            Wait(150);
        }
        // Reset stops playback before the dialog is released; unprepare and close follow
        // afterwards, on this thread.
        device->Reset();
    }
    EndByWorker();
    if (device) {
        device->Unprepare(&buffer);
        device->Close();
    }
    return 0;
}

win::LRESULT CWaveEditor::PreviewDialogProc(win::HWND dialog, win::UINT msg, win::WPARAM w, win::LPARAM l) {
    auto& state = ThePreviewState();
    switch (msg) {
        case win::WM_INITDIALOG: {
            voxbench::ApplyDialogFont(dialog);
            state.dialog = dialog;
            state.text = win::GetDlgItem(dialog, kText);
            // Cleared before the worker starts, since the last preview left it set.
            state.stop = false;
            win::EnableWindow(win::GetDlgItem(dialog, win::IDOK), win::FALSE);
            auto* editor = reinterpret_cast<CWaveEditor*>(l);
            try {
                state.worker = std::thread([editor] { PreviewThreadProc(editor); });
            } catch (const std::system_error&) {
                win::EndDialog(dialog, 0);
            }
            return win::TRUE;
        }
        case kShowText:
            win::SetWindowText(state.text, NumberedText(int(w), int(l)).c_str());
            return win::TRUE;
        case kEnableOk:
            win::EnableWindow(win::GetDlgItem(dialog, win::IDOK), win::BOOL(w));
            return win::TRUE;
        case win::WM_COMMAND:
            if (win::LOWORD(w) == win::IDOK) {
                state.stop = true;
                // Joined before EndDialog so the device is closed first; the worker's EndByWorker
                // then finds stop set and leaves the dialog alone.
                if (state.worker.joinable()) state.worker.join();
                win::EndDialog(dialog, 0);
            }
            return win::TRUE;
        case win::WM_DESTROY:
            voxbench::ReleaseDialogFont();
            // If the worker ended the dialog, stop is already set and Preview joins it; otherwise
            // the dialog is closing another way and waits for the worker here.
            if (!state.stop.exchange(true) && state.worker.joinable()) state.worker.join();
            return win::FALSE;
        default: return win::FALSE;
    }
}
