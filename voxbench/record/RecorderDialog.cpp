// Dialog 108, the sound recorder's modal face: its procedure and RunDialog.
#include "platform/audio/WaveNotifyWindow.h"
#include "platform/win/Controls.h"
#include "platform/win/Resources.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinStyles.h"
#include "voxbench/EditorStrings.h"
#include "voxbench/record/WaveRecorder.h"

namespace voxbench {

namespace win = platform::win;

// Runs dialog 108 modally, recording into the caller's format or else into ownFormat_. Only an end
// code of 1 gives 1; every other end, including a dialog that failed to show, gives 2. owner_ and
// levelView_ are cleared because the dialog and its child windows are gone.
intptr_t CWaveRecorder::RunDialog(win::HWND owner, WAVEFORMATEX* format, uint32_t timeLimitMs) {
    format_ = format ? format : &ownFormat_;
    timeLimit_ = timeLimitMs;
    dialogMode_ = 1;
    const intptr_t result = win::DialogBoxParam(OwnResourceModule(), win::MAKEINTRESOURCE(kDialogId), owner,
                                                RecorderDialogProc, reinterpret_cast<win::LPARAM>(this));
    owner_ = nullptr;
    levelView_ = nullptr;
    return result == 1 ? 1 : 2;
}

// Called from WM_INITDIALOG. It loads the four button texts (strings 46 to 49), places the level
// view, opens input and sets up the mixer. When no input opens, the dialog ends at once with 2.
void CWaveRecorder::InitDialog(win::HWND dialog) {
    owner_ = dialog;
    for (int i = 0; i < 4; ++i) buttonTexts_[i] = LoadResString(46 + i);
    // The level view lies inside the frame, 2 pixels in from its corner.
    win::HWND frame = win::GetDlgItem(dialog, kFrame);
    win::RECT r{}, client{};
    win::GetWindowRect(frame, &r);
    win::GetClientRect(frame, &client);
    win::POINT corner{r.left, r.top};
    win::ScreenToClient(dialog, &corner);
    viewDirty_ = 1;
    viewColour_ = kViewColour;
    CreateLevelView(dialog, corner.x + 2, corner.y + 2, client.right - 4, client.bottom - 4);
    if (!OpenInput()) {
        win::EndDialog(dialog, 2);
        return;
    }
    // Shows the name of the format OpenInput chose.
    win::SetDlgItemText(dialog, kStatus, formatText_.c_str());
    SetupMixer();
    // Play and Apply stay disabled until a capture has ended and a take exists.
    EnableControls({kPlay, kApply}, false);
    if (hook_) hook_->OnInit(dialog);
}

void CWaveRecorder::OnDialogCommand(int id, int code) {
    switch (id) {
    case kPlay: TogglePlay(); break;
    case kRecord: ToggleRecord(); break;
    case kApply: Apply(); break;
    case kCancel: Cancel(); break;
    case kInputList:
        if (code == win::CBN_SELCHANGE) {
            // The item data is the mixer item index SetupMixer stored, so the list's display order
            // does not matter.
            const auto entry = win::SendDlgItemMessage(owner_, kInputList, win::CB_GETCURSEL, 0, 0);
            if (entry < 0) break;
            const int item = int(win::SendDlgItemMessage(owner_, kInputList, win::CB_GETITEMDATA, win::WPARAM(entry), 0));
            SelectInputLine(item);
            SetupVolume(item);
        }
        break;
    default: break;
    }
}

// WM_INITDIALOG carries the recorder as its parameter, stored before InitDialog so later messages
// find it. Returning FALSE leaves a message to the dialog manager's default handling.
win::LRESULT CWaveRecorder::RecorderDialogProc(win::HWND dialog, win::UINT message, win::WPARAM w, win::LPARAM l) {
    if (message == win::WM_INITDIALOG) {
        auto* recorder = reinterpret_cast<CWaveRecorder*>(l);
        win::SetWindowLongPtr(dialog, win::GWLP_USERDATA, l);
        recorder->InitDialog(dialog);
        return win::TRUE;
    }
    auto* recorder = reinterpret_cast<CWaveRecorder*>(win::GetWindowLongPtr(dialog, win::GWLP_USERDATA));
    // Messages before WM_INITDIALOG find no recorder.
    if (!recorder) return win::FALSE;
    switch (message) {
    // Input is closed while the dialog still exists, so pending capture messages can still be
    // drained from its queue.
    case win::WM_DESTROY: recorder->CloseInput(); return win::FALSE;
    case win::WM_COMMAND: recorder->OnDialogCommand(win::LOWORD(w), win::HIWORD(w)); return win::TRUE;
    case win::WM_HSCROLL: {
        const int code = win::LOWORD(w);
        // Only thumb drags change the volume, using the position in the high word; keyboard and
        // page steps are ignored.
        if (code == int(win::TB_THUMBPOSITION) || code == int(win::TB_THUMBTRACK)) recorder->SetVolume(win::HIWORD(w));
        return win::TRUE;
    }
    case platform::audio::kWaveInDataMessage:
    case platform::audio::kWaveOutDoneMessage:
    // The dialog is owner_, so device notifications and the playback timer arrive here.
    case win::WM_TIMER: recorder->HandleDeviceMessage(message, w, l); return win::TRUE;
    default: return win::FALSE;
    }
}

}  // namespace voxbench
