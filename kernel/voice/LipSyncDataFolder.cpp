#include "kernel/voice/LipSyncDataFolder.h"

#include "lipsync/api/DataFolder.h"
#include "platform/io/UserFolders.h"

namespace kernel {

std::string LipSyncDataFolder() {
    if (std::string found = platform::io::FindDataFile(lipsync::kDataFolderName); !found.empty()) return found;
    if (std::string beside = lipsync::FindDataFolderBesideLibrary(); !beside.empty()) return beside;
    return platform::io::InstallFolder() + "/" + lipsync::kDataFolderName;
}

}  // namespace kernel
