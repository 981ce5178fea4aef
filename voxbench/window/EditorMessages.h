#pragma once
// The editor window's own messages: the views, the playback and the editor itself send
// them to the editor window.
#include "platform/win/WinMessages.h"

namespace voxbench::window {

// wParam: the wave-form view's record (its view width decides the zoom buttons).
inline constexpr platform::win::UINT kMsgButtonStates = platform::win::WM_USER + 1;
// Redraw the views (or only the play cursors while the key track plays).
inline constexpr platform::win::UINT kMsgRedraw = platform::win::WM_USER + 2;
// wParam: one of the codes below.
inline constexpr platform::win::UINT kMsgViewEvent = platform::win::WM_USER + 3;
// lParam: the sender's scroll record, or null with wParam 6 (step back) or 7 (forward).
inline constexpr platform::win::UINT kMsgScroll = platform::win::WM_USER + 4;
// The end of a playback run.
inline constexpr platform::win::UINT kMsgPlayEnd = platform::win::WM_USER + 5;

enum ViewEvent {
    kEventSelectionSet = 1,
    kEventSelectionChanging = 2,
    kEventZoomToSelection = 3,
    kEventLevelChanged = 4,
    kEventLevelAboutToChange = 5,
};

// Command identifiers of the toolbar buttons.
enum ToolbarCommand {
    kCmdRecord = 3,
    kCmdZoomIn = 4,
    kCmdZoomOut = 5,
    kCmdUnzoom = 6,
    kCmdPlay = 7,
    kCmdStop = 8,
    kCmdSave = 9,
};

// What Space asks of the host's top window (WM_COMMAND, notification code 1).
enum HostCommand {
    kHostPlayAll = 507,
    kHostStopAll = 508,
    kHostPlaySelection = 511,
    kHostStopSelection = 523,
};

// The property of the host window that leads back to the editor in it.
inline constexpr const char* kEditorProperty = "YKWaveEditor.editor";

}  // namespace voxbench::window
