#pragma once
// What the common dialogs share. Only the layer's sources include this.
#include <string>
#include <vector>

#include "platform/win/WinTypes.h"

namespace platform::win::detail {

void SetCommonDialogError(DWORD error);

struct FolderEntries {
    std::vector<std::string> folders, files;  // names, sorted without regard to case
};
// The visible entries of a folder (names starting with "." are left out); files only when
// they match one of the patterns ("*.avi;*.AVI", case ignored); empty patterns: none.
FolderEntries ListFolder(const std::string& folder, const std::string& patterns);

}  // namespace platform::win::detail
