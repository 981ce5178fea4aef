#pragma once
// The process-wide tooltip window of the editors' toolbar buttons: made by the first
// editor window that adds a tip (and owned by it), fed the buttons' mouse messages.
#include "platform/win/WinTypes.h"

namespace voxbench::window {

// The tooltip window, or null when none exists (or the one made was destroyed).
platform::win::HWND EditorTooltipWindow();
// Adds a tip for `button` with resource string `stringNumber`; the first call makes the
// tooltip window, owned by `editorWindow`, and activates it.
void AddToolTip(platform::win::HWND editorWindow, platform::win::HWND button, int stringNumber);
// When the tooltip window exists, sends it TTM_RELAYEVENT with a message record of these
// four values (the pointer position in screen coordinates).
void RelayToTooltip(platform::win::HWND window, platform::win::UINT msg, platform::win::WPARAM w,
                    platform::win::LPARAM l);

}  // namespace voxbench::window
