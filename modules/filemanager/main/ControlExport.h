#pragma once
// One export through the export control: the hidden host "QvPackWnd" (child id 0 of the
// page window, 10 by 10) with the control in it (child id 100); both go with this object.
#include <memory>

#include "modules/filemanager/main/MgrPageParts.h"
#include "platform/win/WinTypes.h"

namespace filemanager {

// Null when the host or the control cannot be made.
std::unique_ptr<ExportSession> OpenControlExport(platform::win::HWND page);

}  // namespace filemanager
