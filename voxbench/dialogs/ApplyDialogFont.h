#pragma once
// The dialogs' face under the Japanese code page: one process-wide font set on a dialog and
// every window inside it.
#include "platform/win/WinTypes.h"

namespace voxbench {

// Sends WM_SETFONT with font to window and all its descendants; the siblings of the first
// window are left alone.
void SetFontRecursive(platform::win::HWND window, platform::win::HFONT font, bool first = true);
// Only under code page 932: replaces the process-wide dialog font by "MS Shell Dlg" of 12
// units made on the dialog's window context, and sets it on the dialog and its children.
void ApplyDialogFont(platform::win::HWND dialog);
// Deletes the process-wide dialog font (dialogs call it when they are destroyed).
void ReleaseDialogFont();
// The process-wide dialog font, or null.
platform::win::HFONT DialogFont();

}  // namespace voxbench
