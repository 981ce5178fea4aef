#pragma once
// Removing an export's work folder.
#include <string>

namespace exportcontrol {

// Deletes every file of the folder (links are removed themselves, never followed), then
// the folder. A sub-folder is left alone, so a folder that holds one is emptied of files
// and stays. Never changes a mode. True when the folder is gone.
bool DeleteFolderTree(const std::string& folder);

}  // namespace exportcontrol
