#pragma once
// The media save dialog: the window layer's save-file dialog with the export control's
// panel of frame size and rate below it.
#include "exportcontrol/savedialog/MediaOutput.h"
#include "exportcontrol/savedialog/SaveDialogHost.h"

namespace exportcontrol {

// Runs the dialog for a media type. True when a file was chosen: `out` then holds the type
// in force when the dialog closed, the output path with that type's extension, the size
// and the rate, and the host's DefaultPath the chosen folder. False when ExprRes is
// missing, there is no default folder, or the user cancelled.
bool ShowSaveDialog(SaveDialogHost& host, short type, MediaOutput& out);

}  // namespace exportcontrol
