#pragma once
// The window-backed parts of the file manager page, as the main program runs it.
#include <memory>

#include "modules/filemanager/main/MgrPageParts.h"

class CAlbumMgrMainCnt;

namespace filemanager {

std::unique_ptr<MgrPageParts> MakeWindowParts(CAlbumMgrMainCnt& page);

}  // namespace filemanager
