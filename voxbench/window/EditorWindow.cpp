// The editor window: ApplyWindow with a host window, its procedure (creation,
// destruction, commands, the views' messages), the host window's subclass procedure,
// Show, and the playback-notify window of editors without a window of their own.
#include <algorithm>

#include "lipsync/api/DataFolder.h"
#include "platform/audio/WaveNotifyWindow.h"
#include "platform/audio/window/SilentPlaybackHint.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"
#include "voxbench/WaveEditor.h"
#include "voxbench/record/WaveRecorder.h"
#include "voxbench/window/BitmapButton.h"
#include "voxbench/window/EditorMessages.h"
#include "voxbench/window/ToolbarBitmap.h"
#include "voxbench/window/ViewClasses.h"

using namespace platform::win;
using namespace voxbench::window;

namespace {

// Reads back the editor pointer that OnEditorCreate stores in the window's user data; it is null
// before WM_CREATE has run and after WM_DESTROY clears it.
CWaveEditor* EditorOf(HWND h) { return reinterpret_cast<CWaveEditor*>(GetWindowLongPtr(h, GWLP_USERDATA)); }

}  // namespace

// The playback object is made first, so an editor without a window can still play. With no usable
// parent, or when the editor window already exists, the call only records whether a window exists
// and returns it. Otherwise the editor window is created as a child that fills the parent's client
// area. OnEditorCreate runs inside CreateWindowEx through WM_CREATE and sets editorWindow_, which
// is why the result is read from that field and not from the return value.
HWND CWaveEditor::ApplyWindow(HWND parent) {
    if (!engineStarted_) {
        libraryFolder_ = lipsync::EngineBinaryFolder();
        // Appends a '/' when the folder does not end in one, so file names can be joined to it
        // directly.
        if (libraryFolder_.empty() || libraryFolder_.back() != '/') libraryFolder_ += '/';
    }
    MakePlayback();
    if (!parent || !IsWindow(parent) || editorWindow_) {
        headless_ = editorWindow_ ? 0 : 1;
        return editorWindow_;
    }
    RegisterAllEditorClasses();
    SetProcessHostWindow(parent);
    headless_ = 0;
    RECT rc;
    GetClientRect(parent, &rc);
    CreateWindowEx(0, kEditorClass, "Parlamo wave editor", WS_CHILD | WS_CLIPCHILDREN, 0, 0, rc.right - rc.left,
                   rc.bottom - rc.top, parent, nullptr, nullptr, this);
    // editorWindow_ is still null if creation failed or WM_CREATE returned -1, so the editor falls
    // back to headless.
    if (!editorWindow_) {
        headless_ = 1;
        return nullptr;
    }
    LoadKeyTrackPictures();
    // Playback notifications now go to the editor window, whose procedure hands them to
    // HandlePlaybackMessage.
    SetPlaybackNotifyWindow(editorWindow_);
    // The library plays through its own sound layer: it brings the hint for playback that
    // goes silent itself, in a box titled like the host's window.
    platform::audio::InstallSilentPlaybackHint();
    return editorWindow_;
}

// Replaces any earlier notify window with a new hidden child of owner (WS_CHILD without
// WS_VISIBLE) and routes playback notifications to it. Nothing happens without a playback object
// or a valid owner.
void CWaveEditor::ApplyPlaybackNotify(HWND owner) {
    if (!playback_ || !owner || !IsWindow(owner)) return;
    RegisterAllEditorClasses();
    if (playNotifyWindow_ && IsWindow(playNotifyWindow_)) DestroyWindow(playNotifyWindow_);
    playNotifyWindow_ = CreateWindowEx(0, kPlaybackNotifyClass, "Wave Form playback notify", WS_CHILD, 0, 0, 10, 10,
                                       owner, nullptr, nullptr, this);
    SetPlaybackNotifyWindow(playNotifyWindow_);
}

// shown_ is kept even without a window, because ParentSubclassProc reads it to decide whether
// focus given to the host moves on to the editor.
void CWaveEditor::Show(int show) {
    shown_ = show ? 1 : 0;
    if (!editorWindow_) return;
    ShowWindow(editorWindow_, show ? SW_SHOW : SW_HIDE);
    if (show) SetFocus(editorWindow_);
}

// Maps a toolbar command identifier to its button handle; any other id gives null.
HWND CWaveEditor::GetToolbarButton(int id) const {
    switch (id) {
        case kCmdRecord: return recButton_;
        case kCmdZoomIn: return zoomInButton_;
        case kCmdZoomOut: return zoomOutButton_;
        case kCmdUnzoom: return unzoomButton_;
        case kCmdPlay: return playButton_;
        case kCmdStop: return stopButton_;
        case kCmdSave: return saveButton_;
        default: return nullptr;
    }
}

// Runs from WM_CREATE, before CreateWindowEx returns. The user data must be set first, because
// every later message finds the editor through EditorOf. ParentSubclassProc finds the editor
// through the kEditorProperty property, so the property is set before the parent's procedure is
// swapped. The old procedure is kept in parentProc_ so messages can be chained to it and it can be
// put back.
void CWaveEditor::OnEditorCreate(HWND h) {
    editorWindow_ = h;
    SetWindowLongPtr(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    if (HWND parent = GetParent(h)) {
        hostWindow_ = parent;
        SetProp(parent, kEditorProperty, this);
        parentProc_ = reinterpret_cast<WNDPROC>(GetWindowLongPtr(parent, GWLP_WNDPROC));
        SetWindowLongPtr(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWaveEditor::ParentSubclassProc));
    }
    // Loaded only when none is held yet and deleted in OnEditorDestroy; it stays null when the
    // picture cannot be read.
    if (!toolbarBitmap_) toolbarBitmap_ = LoadToolbarBitmap();
    InitComponent();
    LayoutComponent();
    EnableButton(recButton_, true);
}

void CWaveEditor::OnEditorDestroy() {
    // The host's own procedure and the property are restored or removed only while the host window
    // still exists.
    if (parentProc_ && hostWindow_ && IsWindow(hostWindow_)) {
        SetWindowLongPtr(hostWindow_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(parentProc_));
        RemoveProp(hostWindow_, kEditorProperty);
    }
    parentProc_ = nullptr;
    hostWindow_ = nullptr;
    // An asynchronous recording loses its device owner and its view with the window.
    AbendonAsyncRec();
    // ClosePlayback stops the run and moves notifications to playNotifyWindow_, which may be null.
    ClosePlayback();
    playing_ = playingSelection_ = 0;
    if (toolbarBitmap_) DeleteObject(toolbarBitmap_);
    toolbarBitmap_ = nullptr;
    JoinWorker();
    // The editor carries on without views: its data stay, long jobs and playback run as
    // they do without a window.
    editorWindow_ = nullptr;
    waveView_ = scrollView_ = keyView_ = toolbarBack_ = nullptr;
    recButton_ = zoomInButton_ = zoomOutButton_ = unzoomButton_ = playButton_ = stopButton_ = saveButton_ = nullptr;
    headless_ = 1;
}

// Static procedure of the editor window class. On WM_CREATE the editor comes from the create
// parameters, and a null one fails creation with -1. Later messages reach the editor only while
// its stored pointer still names this window as editorWindow_; otherwise they go to DefWindowProc.
LRESULT CWaveEditor::EditorWindowProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_CREATE) {
        auto* editor = static_cast<CWaveEditor*>(reinterpret_cast<CREATESTRUCT*>(l)->lpCreateParams);
        if (!editor) return -1;
        editor->OnEditorCreate(h);
        return 0;
    }
    CWaveEditor* editor = EditorOf(h);
    if (!editor || editor->editorWindow_ != h) return DefWindowProc(h, msg, w, l);
    if (msg == WM_DESTROY) {
        editor->OnEditorDestroy();
        // Cleared after OnEditorDestroy, so messages that arrive later during destruction fall
        // through to DefWindowProc.
        SetWindowLongPtr(h, GWLP_USERDATA, 0);
        return DefWindowProc(h, msg, w, l);
    }
    return editor->OnEditorMessage(msg, w, l);
}

LRESULT CWaveEditor::OnEditorMessage(UINT msg, WPARAM w, LPARAM l) {
    HWND h = editorWindow_;
    switch (msg) {
        // Passes the host window and the WM_SIZE size-type code on to SyncScale.
        case WM_SIZE: SyncScale(GetParent(h), int(w)); break;
        case WM_KEYDOWN:
            if (HasWave()) OnKeyDown(UINT(w));
            break;
        case WM_COMMAND:
            switch (LOWORD(w)) {
                case kCmdRecord: Rec(1); break;
                case kCmdZoomIn: ZoomIn(); break;
                case kCmdZoomOut: ZoomOut(); break;
                case kCmdUnzoom: UnZoom(); break;
                case kCmdPlay: PlayAll(0); break;
                case kCmdStop: Stop(); break;
                case kCmdSave: RequireSave(); break;
                default: break;
            }
            break;
        case WM_RBUTTONDOWN:
            if (IsWaveSelection()) RequestEdit();
            break;
        // The button states come from the editor's own view width, not from wParam.
        case kMsgButtonStates: UpdateButtons(HasWave(), viewWidth_); break;
        case kMsgRedraw:
            // While the key track plays, only the two views are repainted so the play cursors
            // move. Otherwise SyncUpdate does the full update.
            if (KeyTrackPlaying()) {
                InvalidateRect(waveView_, nullptr, FALSE);
                InvalidateRect(keyView_, nullptr, FALSE);
                UpdateWindow(waveView_);
                UpdateWindow(keyView_);
            } else {
                SyncUpdate();
            }
            break;
        case kMsgViewEvent:
            switch (int(w)) {
                // A finished selection also hides the play cursors; a selection that is still
                // changing keeps them.
                case kEventSelectionSet:
                    PullSelectionFromViews();
                    HidePlayCursors();
                    ReportStatus();
                    break;
                case kEventSelectionChanging:
                    PullSelectionFromViews();
                    ReportStatus();
                    break;
                case kEventZoomToSelection: ZoomToSelection(); break;
                case kEventLevelChanged: changed_ = 1; break;
                // The undo state is saved before the level changes, and the redo state is dropped.
                case kEventLevelAboutToChange:
                    SaveUndo(undoStore_);
                    redoState_ = 0;
                    break;
                default: break;
            }
            break;
        case kMsgScroll: OnScrollMessage(w, l); break;
        case kMsgPlayEnd:
            HidePlayCursors();
            // The redraw is posted, so it runs after this handler has cleared the playing flags
            // below and takes the SyncUpdate path.
            PostMessage(h, kMsgRedraw, 0, 0);
            SetViewsPlaying(false);
            playing_ = 0;
            // The play and stop buttons are swapped back only in the play-stop style.
            if (style_ & kStylePlayStop) {
                ShowWindow(playButton_, SW_SHOW);
                ShowWindow(stopButton_, SW_HIDE);
            }
            break;
        case platform::audio::kWaveInDataMessage:
            // Recording-device data go to the asynchronous recorder when one exists; otherwise
            // they reach DefWindowProc.
            if (asyncRecorder_) {
                asyncRecorder_->HandleDeviceMessage(msg, w, l);
                return 0;
            }
            break;
        default:
            // Any other message may be a playback buffer-done notice.
            if (HandlePlaybackMessage(msg, w, l)) return 0;
            break;
    }
    return DefWindowProc(h, msg, w, l);
}

// Subclass procedure of the host window. The editor is found through the window property, and a
// missing editor or saved procedure falls back to DefWindowProc. Host size changes are forwarded
// to the editor window before the host handles them. While the editor is shown, focus given to the
// host moves to the editor and the message is not passed on to the host.
LRESULT CWaveEditor::ParentSubclassProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    auto* editor = static_cast<CWaveEditor*>(GetProp(h, kEditorProperty));
    if (!editor || !editor->parentProc_) return DefWindowProc(h, msg, w, l);
    const WNDPROC hostProc = editor->parentProc_;
    if (msg == WM_SIZE) {
        SendMessage(editor->editorWindow_, WM_SIZE, w, l);
    } else if (msg == WM_SETFOCUS && editor->shown_) {
        SetFocus(editor->editorWindow_);
        return 0;
    }
    return CallWindowProc(hostProc, h, msg, w, l);
}

// Procedure of the window made by ApplyPlaybackNotify. The end of a run only clears the playing
// state, plus the views' playing flag when an editor window exists; it hides no cursors and swaps
// no buttons. When the current notify window is destroyed, notifications go back to the editor
// window, which may be null.
LRESULT CWaveEditor::PlaybackNotifyProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_CREATE) {
        SetWindowLongPtr(h, GWLP_USERDATA,
                         reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCT*>(l)->lpCreateParams));
        return 0;
    }
    auto* editor = reinterpret_cast<CWaveEditor*>(GetWindowLongPtr(h, GWLP_USERDATA));
    if (editor && msg == kMsgPlayEnd) {
        if (editor->editorWindow_) editor->SetViewsPlaying(false);
        editor->playing_ = 0;
        return 0;
    }
    if (msg == WM_DESTROY && editor && editor->playNotifyWindow_ == h) {
        editor->playNotifyWindow_ = nullptr;
        editor->SetPlaybackNotifyWindow(editor->editorWindow_);
    }
    if (editor && editor->HandlePlaybackMessage(msg, w, l)) return 0;
    return DefWindowProc(h, msg, w, l);
}
