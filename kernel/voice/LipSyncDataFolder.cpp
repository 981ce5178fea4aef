#include "kernel/voice/LipSyncDataFolder.h"

#include "lipsync/api/DataFolder.h"
#include "platform/io/UserFolders.h"

namespace kernel {

std::string LipSyncDataFolder() {
    if (std::string found = platform::io::FindDataFile(lipsync::kDataFolderName); !found.empty()) return found;
    // A data root moves all of the program data: the folder beside the library (where the
    // voice editor's library finds its own) is not looked at then.
    if (platform::io::DataRoot().empty())
        if (std::string beside = lipsync::FindDataFolderBesideLibrary(); !beside.empty()) return beside;
    return platform::io::InstallFolder() + "/" + lipsync::kDataFolderName;
}

}  // namespace kernel
