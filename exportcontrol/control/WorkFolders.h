#pragma once
// The media export's temporary work folders ("QVMEDIA" and a tick count, inside the
// process's temporary folder) and their removal.
#include <string>

namespace exportcontrol {

inline constexpr const char* kWorkFolderPrefix = "QVMEDIA";

// Every "QVMEDIA*" folder of this process's temporary folder through DeleteFolderTree,
// and the temporary folders of processes that are gone (with their work folders). A live
// process's folders are never touched.
void DeleteTempWorkFolders();

// Controls alive in this process: the first one made and the last one gone sweep the
// work folders.
void ControlCreated();
void ControlDestroyed();
int LiveControls();

}  // namespace exportcontrol
