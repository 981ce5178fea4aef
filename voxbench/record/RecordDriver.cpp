// The editor records a new voice: modally under dialog 108, or asynchronously with the
// host driving each step while the recorder's level view covers the wave form. Either way
// the finished take becomes the wave through ApplyRec.
#include <new>

#include "platform/audio/WaveNotifyWindow.h"
#include "platform/win/User.h"
#include "platform/win/WinStyles.h"
#include "voxbench/WaveEditor.h"
#include "voxbench/record/WaveRecorder.h"

namespace win = platform::win;
using voxbench::CWaveRecorder;

namespace {
constexpr const char* kRecordOwnerClass = "YKWaveRecOwner";

// Registers the hidden owner class only when it does not exist yet, so later asynchronous
// recordings reuse it.
void RegisterRecordOwnerClass(win::WNDPROC proc) {
    win::WNDCLASS wc;
    if (win::GetClassInfo(nullptr, kRecordOwnerClass, &wc)) return;
    wc = win::WNDCLASS{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = kRecordOwnerClass;
    win::RegisterClass(wc);
}
}  // namespace

void CWaveEditor::HookRecordDialog(CWaveRecordHook* hook) { recordHook_ = hook; }

void CWaveEditor::SetRecordAudio(platform::audio::AudioBackend* input, platform::audio::AudioBackend* output) {
    recordInput_ = input;
    recordOutput_ = output;
}

// Modal recording: stops playback, asks to save changes, clears nodeCount_ and textLength_ and
// runs dialog 108. Only a result of 1 hands the take to ApplyRec. The recorder lives on the stack,
// so its destructor releases devices and mixer when Rec returns.
void CWaveEditor::Rec(int analyse) {
    // An asynchronous recording in progress blocks a modal one.
    if (asyncRecorder_) return;
    if (playing_) Stop();
    if (!AskSaveChanges()) return;
    nodeCount_ = 0;
    textLength_ = 0;
    CWaveRecorder recorder;
    if (recordInput_ || recordOutput_) recorder.SetAudio(recordInput_, recordOutput_);
    recorder.SetHook(recordHook_);
    if (recorder.RunDialog(editorWindow_, &recordFormat_, uint32_t(kVoiceLimitMs)) == 1) ApplyRec(&recorder, analyse);
}

// Window procedure of the hidden owner. WM_CREATE stores the editor from the create parameters;
// after that, only capture-data messages are passed on, and only while an asynchronous recorder
// exists.
win::LRESULT CWaveEditor::RecordOwnerProc(win::HWND h, win::UINT msg, win::WPARAM w, win::LPARAM l) {
    if (msg == win::WM_CREATE) {
        win::SetWindowLongPtr(h, win::GWLP_USERDATA,
                              reinterpret_cast<win::LONG_PTR>(reinterpret_cast<win::CREATESTRUCT*>(l)->lpCreateParams));
        return 0;
    }
    auto* editor = reinterpret_cast<CWaveEditor*>(win::GetWindowLongPtr(h, win::GWLP_USERDATA));
    if (editor && msg == platform::audio::kWaveInDataMessage && editor->asyncRecorder_) {
        editor->asyncRecorder_->HandleDeviceMessage(msg, w, l);
        return 0;
    }
    return win::DefWindowProc(h, msg, w, l);
}

// Starts an asynchronous recording and returns 1 once capture runs. It returns 0 when one is
// already running, the user declines to save, memory runs out or no input opens. Dialog mode 0
// makes the recorder skip all control updates.
int CWaveEditor::StartAsyncRec() {
    if (asyncRecorder_) return 0;
    if (playing_) Stop();
    if (!AskSaveChanges()) return 0;
    nodeCount_ = 0;
    textLength_ = 0;
    std::unique_ptr<CWaveRecorder> recorder;
    try {
        recorder = std::make_unique<CWaveRecorder>();
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (recordInput_ || recordOutput_) recorder->SetAudio(recordInput_, recordOutput_);
    recorder->SetHook(recordHook_);
    recorder->SetTimeLimit(uint32_t(kVoiceLimitMs));
    recorder->SetFormat(&recordFormat_);
    recorder->MarkViewDirty();
    recorder->SetViewColour(CWaveRecorder::kViewColour);
    recorder->SetDialogMode(0);
    // The device's messages go to the editor window, or to a hidden window without one.
    win::HWND owner = editorWindow_;
    // Without an editor window, a zero-size popup receives the device's messages; `this` is its
    // create parameter, read back by RecordOwnerProc.
    if (!owner) {
        RegisterRecordOwnerClass(&RecordOwnerProc);
        recordOwner_ = win::CreateWindowEx(0, kRecordOwnerClass, "", win::WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                           nullptr, this);
        owner = recordOwner_;
    }
    // The level view covers the whole client area of the wave view.
    if (waveView_) {
        win::RECT rc{};
        win::GetClientRect(waveView_, &rc);
        recorder->CreateLevelView(waveView_, 0, 0, rc.right, rc.bottom);
    }
    recorder->SetOwner(owner);
    // asyncRecorder_ is set before OpenInput so that a failure can be undone by EndAsyncRecording,
    // which also destroys the level view and the hidden owner.
    asyncRecorder_ = std::move(recorder);
    asyncRecording_ = true;
    if (!asyncRecorder_->OpenInput()) {
        EndAsyncRecording();
        return 0;
    }
    asyncRecorder_->SetupMixer();
    // Recording is not running yet, so this toggle starts capture.
    asyncRecorder_->ToggleRecord();
    return 1;
}

// The level view is destroyed while the recorder still exists, so its WM_DESTROY reaches a live
// recorder. Then the recorder goes, then the hidden owner.
void CWaveEditor::EndAsyncRecording() {
    if (asyncRecorder_) {
        if (const win::HWND view = asyncRecorder_->LevelView(); view && win::IsWindow(view)) win::DestroyWindow(view);
    }
    asyncRecorder_.reset();
    asyncRecording_ = false;
    if (recordOwner_ && win::IsWindow(recordOwner_)) win::DestroyWindow(recordOwner_);
    recordOwner_ = nullptr;
}

int CWaveEditor::PauseAsyncRec() { return asyncRecorder_ ? asyncRecorder_->Pause() : 0; }
int CWaveEditor::ResumeAsyncRec() { return asyncRecorder_ ? asyncRecorder_->Resume() : 0; }

int CWaveEditor::StopAsyncRec() {
    if (!asyncRecorder_) return 0;
    asyncRecorder_->StopAsync();
    return 1;
}

int CWaveEditor::ApplyAsyncRec(int analyse) {
    if (!asyncRecorder_) return 0;
    // The take is applied whatever the hook answers.
    asyncRecorder_->Apply();
    // ApplyRec reads the take before CloseInput and EndAsyncRecording free it. The return value is
    // leadIn_ as ApplyRec left it.
    ApplyRec(asyncRecorder_.get(), analyse);
    asyncRecorder_->CloseInput();
    EndAsyncRecording();
    return leadIn_;
}

// Stops playback or capture, closes input and drops the take without ApplyRec.
int CWaveEditor::AbendonAsyncRec() {
    if (!asyncRecorder_) return 0;
    asyncRecorder_->StopAsync();
    asyncRecorder_->CloseInput();
    EndAsyncRecording();
    return 1;
}

// 0 without a recorder, otherwise whatever the recorder reports.
int CWaveEditor::IsAsyncRecord() const { return asyncRecorder_ ? asyncRecorder_->IsRecording() : 0; }
