// The editor window's children: made by InitComponent, placed by LayoutComponent and
// SyncScale by the style bits.
#include "platform/win/User.h"
#include "voxbench/WaveEditor.h"
#include "voxbench/record/WaveRecorder.h"
#include "voxbench/views/KeyTrack.h"
#include "voxbench/views/WaveFormView.h"
#include "voxbench/window/BitmapButton.h"
#include "voxbench/window/EditorMessages.h"
#include "voxbench/window/ToolbarStrip.h"
#include "voxbench/window/TooltipRelay.h"
#include "voxbench/window/ViewClasses.h"

using namespace platform::win;
using namespace voxbench::window;

namespace {

constexpr int kScrollHeight = 10, kKeyTrackHeight = 122, kToolbarHeight = 24, kButtonWidth = 29;
// Frames step 30 pixels through the strip while 29 columns are drawn, so each button shows a frame
// without its last column.
constexpr int kFrameWidth = 30;

HWND Child(const char* cls, const char* title, HWND parent, const RECT& rc, uintptr_t param) {
    // Children start hidden and at the full client size; LayoutComponent later places them and
    // shows the ones the style asks for. `param` becomes lpCreateParams, and each button takes its
    // low word as its command.
    return CreateWindowEx(0, cls, title, WS_CHILD, 0, 0, rc.right, rc.bottom, parent, nullptr, nullptr,
                          reinterpret_cast<void*>(param));
}

void Place(HWND h, int x, int y, int w, int hgt) {
    if (h) SetWindowPos(h, nullptr, x, y, w, hgt, SWP_NOZORDER | SWP_NOACTIVATE);
}

void ShowChild(HWND h, bool show) {
    if (h) ShowWindow(h, show ? SW_SHOW : SW_HIDE);
}

}  // namespace

void CWaveEditor::InitComponent() {
    HWND h = editorWindow_;
    RECT rc;
    GetClientRect(h, &rc);
    // The wave view receives the editor itself as its creation parameter.
    waveView_ = Child(voxbench::views::kWaveFormClass, "Wave Form display", h, rc, reinterpret_cast<uintptr_t>(this));
    scrollView_ = Child(voxbench::views::kWaveScrollClass, "Wave scroll", h, rc, 1);
    keyView_ = Child(voxbench::views::kKeyTrackClass, "Wave visual", h, rc, 2);
    toolbarBack_ = Child(kStripClass, "Wave toolbar", h, rc, 0);
    // The toolbar strip must exist first, since every button is its child.
    recButton_ = Child(kButtonClass, "Wave rec button", toolbarBack_, rc, kCmdRecord);
    zoomInButton_ = Child(kButtonClass, "Wave zoom in button", toolbarBack_, rc, kCmdZoomIn);
    zoomOutButton_ = Child(kButtonClass, "Wave zoom out button", toolbarBack_, rc, kCmdZoomOut);
    unzoomButton_ = Child(kButtonClass, "Wave unzoom button", toolbarBack_, rc, kCmdUnzoom);
    playButton_ = Child(kButtonClass, "Wave playback button", toolbarBack_, rc, kCmdPlay);
    stopButton_ = Child(kButtonClass, "Wave stop button", toolbarBack_, rc, kCmdStop);
    saveButton_ = Child(kButtonClass, "Wave save button", toolbarBack_, rc, kCmdSave);
    LinkViews();

    SetStripImage(toolbarBack_, toolbarBitmap_, 0, kButtonWidth, kFrameWidth);
    const struct {
        HWND button;
        int image, tip;
    } buttons[] = {{recButton_, 1, 50},  {zoomInButton_, 2, 51}, {unzoomButton_, 3, 53}, {zoomOutButton_, 4, 52},
                   {playButton_, 5, 46}, {stopButton_, 6, 47},   {saveButton_, 7, 60}};
    // Images 1 to 7 follow the strip's own image 0; a look l of image i starts at (l + 4i) x 30.
    for (const auto& b : buttons) SetButtonImage(b.button, toolbarBitmap_, b.image, kButtonWidth, kFrameWidth);
    // Tooltips are added only for buttons whose window was made.
    for (const auto& b : buttons)
        if (b.button) AddToolTip(h, b.button, b.tip);
}

// The buttons from the right: save, play and stop in one place, record, zoom in, zoom
// out, unzoom; 4 pixels of margin from 121 pixels of width on.
void CWaveEditor::PlaceChildren(int width, int height, bool sizeButtons) {
    const int m = width < 121 ? 0 : 4;
    const int top = (style_ & kStyleScroll) ? kScrollHeight : 0;
    const int toolbar = (style_ & kStyleToolbar) ? kToolbarHeight : 0;
    if (style_ & kStyleScroll) Place(scrollView_, 0, 0, width, kScrollHeight);
    if (style_ & kStyleKeyTrack) {
        // The wave view takes what is left: for height 400 with scroll bar, toolbar and key track,
        // 400 - 24 - 10 - 122 = 244 rows, and the key track starts at 400 - 24 - 122 = 254.
        Place(waveView_, 0, top, width, height - toolbar - top - kKeyTrackHeight);
        Place(keyView_, 0, height - toolbar - kKeyTrackHeight, width, kKeyTrackHeight);
    } else {
        Place(waveView_, 0, top, width, height - toolbar - top);
    }
    // LayoutComponent always places the toolbar; SyncScale places it only when the style shows it.
    if (sizeButtons || (style_ & kStyleToolbar)) {
        Place(toolbarBack_, 0, height - kToolbarHeight, width, kToolbarHeight);
        // For width 500 (margin 4), save sits at 293, play and stop at 322, record at 380 and
        // unzoom at 467, ending at 496. Play and stop share a place because LayoutComponent shows
        // only one of them.
        Place(saveButton_, width - m - 203, 0, kButtonWidth, kToolbarHeight);
        Place(playButton_, width - m - 174, 0, kButtonWidth, kToolbarHeight);
        Place(stopButton_, width - m - 174, 0, kButtonWidth, kToolbarHeight);
        Place(recButton_, width - m - 116, 0, kButtonWidth, kToolbarHeight);
        Place(zoomInButton_, width - m - 87, 0, kButtonWidth, kToolbarHeight);
        Place(zoomOutButton_, width - m - 58, 0, kButtonWidth, kToolbarHeight);
        Place(unzoomButton_, width - m - 29, 0, kButtonWidth, kToolbarHeight);
    }
}

void CWaveEditor::LayoutComponent() {
    if (!editorWindow_) return;
    RECT rc;
    GetClientRect(editorWindow_, &rc);
    // Places the children before setting their visibility, so every shown child appears at its
    // final position.
    PlaceChildren(rc.right, rc.bottom, true);
    ShowChild(scrollView_, (style_ & kStyleScroll) != 0);
    ShowChild(waveView_, true);
    ShowChild(keyView_, (style_ & kStyleKeyTrack) != 0);
    const bool toolbar = (style_ & kStyleToolbar) != 0;
    for (HWND b : {toolbarBack_, recButton_, zoomInButton_, zoomOutButton_, unzoomButton_}) ShowChild(b, toolbar);
    ShowChild(saveButton_, toolbar && (style_ & kStyleSave));
    const bool playStop = toolbar && (style_ & kStylePlayStop);
    // The play button shows while stopped and the stop button while playing.
    ShowChild(playButton_, playStop && !playing_);
    ShowChild(stopButton_, playStop && playing_);
}

void CWaveEditor::SyncScale(HWND window, int sizeType) {
    if (!editorWindow_ || !window) return;
    RECT rc;
    GetClientRect(window, &rc);
    // The editor fills the client area of the given window, and the children are then placed to
    // the new size.
    MoveWindow(editorWindow_, 0, 0, rc.right, rc.bottom, TRUE);
    PlaceChildren(rc.right, rc.bottom, false);
    (void)sizeType;
    // The recorder's level view follows the wave form.
    if (asyncRecorder_ && asyncRecorder_->LevelView() && waveView_) {
        RECT view;
        GetClientRect(waveView_, &view);
        MoveWindow(asyncRecorder_->LevelView(), 0, 0, view.right, view.bottom, TRUE);
        asyncRecorder_->RemakeViewBuffer();
    }
}

// 0x401: record always; zoom by how much of the wave is shown; play, stop and save with
// samples.
void CWaveEditor::UpdateButtons(bool haveSamples, int64_t shownWidth) {
    EnableButton(recButton_, true);
    bool zoomIn = false, zoomOut = false, unzoom = false;
    if (haveSamples) {
        const int64_t n = int64_t(SampleCount());
        // With all samples shown, only zooming in is allowed; above 256 samples shown, every zoom
        // is allowed; at 256 or fewer, for example 200, only zoom out and unzoom stay on.
        if (shownWidth >= n) {
            zoomIn = true;
        } else if (shownWidth > 256) {
            zoomIn = zoomOut = unzoom = true;
        } else {
            zoomOut = unzoom = true;
        }
    }
    EnableButton(zoomInButton_, zoomIn);
    EnableButton(zoomOutButton_, zoomOut);
    EnableButton(unzoomButton_, unzoom);
    for (HWND b : {playButton_, stopButton_, saveButton_}) EnableButton(b, haveSamples);
}
