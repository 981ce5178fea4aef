// The editor window's keys (only with wave data).
#include "platform/win/User.h"
#include "voxbench/WaveEditor.h"
#include "voxbench/window/EditorMessages.h"

using namespace platform::win;
using namespace voxbench::window;

namespace {
// The high bit of GetKeyState is set while the key is down.
bool Held(UINT vk) { return (GetKeyState(int(vk)) & 0x8000) != 0; }
}  // namespace

void CWaveEditor::OnKeyDown(UINT vk) {
    const bool ctrl = Held(VK_CONTROL), shift = Held(VK_SHIFT);
    const int64_t n = int64_t(SampleCount());
    bool cursorMoved = false;
    switch (vk) {
        // Space with no modifier sends a play or stop command to the host's parent: it stops
        // whichever playback runs, otherwise plays the selection if one exists, otherwise plays
        // everything.
        case VK_SPACE: {
            if (ctrl || shift || Held(VK_MENU)) return;
            HWND host = GetParent(editorWindow_);
            HWND top = host ? GetParent(host) : nullptr;
            if (!top) return;
            const int id = IsPlaySelection() ? kHostStopSelection
                           : IsPlayAll()     ? kHostStopAll
                           : IsWaveSelection() ? kHostPlaySelection
                                               : kHostPlayAll;
            SendMessage(top, WM_COMMAND, MAKEWPARAM(unsigned(id), 1), 0);
            return;
        }
        case VK_PRIOR:
            if (!ctrl && !shift) ScrollViewTo(viewStart_ + viewWidth_);
            return;
        case VK_NEXT:
            if (!ctrl && !shift) ScrollViewTo(viewStart_ - viewWidth_);
            return;
        case VK_HOME:
        case VK_END:
            // Ctrl+Home and Ctrl+End only scroll the view; the cursor stays.
            if (ctrl) {
                ScrollViewTo(vk == VK_HOME ? 0 : n);
                return;
            }
            selection_.waveCursor = vk == VK_HOME ? 0 : n - 1;
            // End puts the cursor on the last sample's time: with 8000 samples over 1000 ms, 7999
            // x 1000 / 8000 = 999.875 ms.
            selection_.timeCursor = vk == VK_HOME ? 0.0 : double(n - 1) * totalTime_ / double(n);
            // With Shift the anchor stays, so the selection grows to the new cursor.
            if (!shift) {
                selection_.waveAnchor = selection_.waveCursor;
                selection_.timeAnchor = selection_.timeCursor;
            }
            CenterViewOn(selection_.waveAnchor);
            SyncUpdate();
            cursorMoved = true;
            break;
        case VK_LEFT:
        case VK_RIGHT: {
            const int direction = vk == VK_LEFT ? -1 : 1;
            if (shift)
                StepCursor(ctrl, direction, true);
            else
                MoveCursor(ctrl, direction);
            cursorMoved = true;
            break;
        }
        case VK_INSERT:
            // Sends the editor window a right press with zero wParam and lParam.
            if (IsWaveSelection()) SendMessage(editorWindow_, WM_RBUTTONDOWN, 0, 0);
            return;
        case VK_DELETE:
            if (IsWaveSelection() && !ctrl) Del();
            return;
        case '0':
        case VK_NUMPAD0:
            if (ctrl) UnZoom();
            return;
        case 'A':
            if (ctrl) SelectWholeInViews();
            return;
        case VK_ADD:
            if (ctrl) ZoomIn();
            return;
        case VK_SUBTRACT:
            if (ctrl) ZoomOut();
            return;
        default: return;
    }
    // Only Home, End and the arrow keys reach here; every other key has returned already.
    if (cursorMoved) SendMessage(editorWindow_, kMsgViewEvent, kEventSelectionSet, 0);
}
