/*
 * Looks for `name` in the folder above `root` (the part before its last '/'). When `root` has no
 * '/' or that folder lacks the file, it falls back to the install folder's copy.
 */
#include "album/window/AboveRoot.h"

#include "platform/io/UserFolders.h"

namespace album {

std::string FileAboveRoot(const std::string& root, const std::string& name) {
    const size_t slash = root.find_last_of('/');
    if (slash != std::string::npos)
        if (std::string found = platform::io::FindInFolder(root.substr(0, slash), name); !found.empty()) return found;
    return platform::io::FindInstallFile(name);
}

}  // namespace album
