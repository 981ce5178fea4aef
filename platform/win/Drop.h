#pragma once
// Files dropped on a window: a window that accepts files (WS_EX_ACCEPTFILES, or
// DragAcceptFiles) gets WM_DROPFILES with an HDROP in WPARAM when files are dropped on it or
// on one of its children that does not accept them itself. The receiver reads the names with
// DragQueryFile and frees the handle with DragFinish. Presenters and tests deliver drops
// through input::DropFiles (Input.h); the X11 presenter takes none.
#include <string>
#include <vector>

#include "platform/win/WinTypes.h"

namespace platform::win {

struct HDROP__;
using HDROP = HDROP__*;

void DragAcceptFiles(HWND hwnd, BOOL accept);
// index 0xFFFFFFFF: the number of files. Otherwise the length of file `index` without its
// NUL (buffer NULL), or the characters copied into `buffer` (cut to size - 1, NUL-ended);
// 0 for a stale handle or an index past the last file.
UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size);
// The drop point in the client coordinates of the window that received the message;
// TRUE when it lies in that client area.
BOOL DragQueryPoint(HDROP drop, POINT* point);
// Frees the handle; later calls with it answer 0.
void DragFinish(HDROP drop);

namespace detail {
// Makes a drop handle for the files and the client point (used by input::DropFiles).
HDROP MakeDrop(std::vector<std::string> files, POINT client, bool inClient);
}

}  // namespace platform::win
