#include "kernel/voice/LipSyncDataFolder.h"

#include <string>
#include <vector>

#include "lipsync/api/DataFolder.h"
#include "lipsync/core/CoreDataFiles.h"
#include "platform/io/UserFolders.h"

namespace kernel {

namespace {

bool HoldsEngineData(const std::string& folder) {
    lipsync::CoreDataFiles files;
    files.SetFolder(folder);
    return files.AllExist();
}

}  // namespace

std::string LipSyncDataFolder() {
    // The user's copy, the install folder's, then the folder beside the library (not looked at
    // under a data root, which moves all of the program data). A folder that lacks the engine's
    // files (the voice editor keeps its speed file in a user folder of the same name) gives way
    // to the next one that has them; when none has them, the first that exists is named, or the
    // install folder's path, so that the error says where it looked.
    std::vector<std::string> found;
    if (std::string user = platform::io::FindDataFile(lipsync::kDataFolderName); !user.empty()) found.push_back(user);
    if (std::string install = platform::io::FindInstallFile(lipsync::kDataFolderName); !install.empty())
        found.push_back(install);
    if (platform::io::DataRoot().empty())
        if (std::string beside = lipsync::FindDataFolderBesideLibrary(); !beside.empty()) found.push_back(beside);
    for (const std::string& folder : found)
        if (HoldsEngineData(folder)) return folder;
    if (!found.empty()) return found.front();
    return platform::io::InstallFolder() + "/" + lipsync::kDataFolderName;
}

}  // namespace kernel
