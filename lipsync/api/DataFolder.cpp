/*
 * Finds the folder of the shared library or program that contains this code, and the engine's data
 * folder inside it. The data folder counts only if it exists and is a directory.
 */
#include "lipsync/api/DataFolder.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>

namespace lipsync {

std::string EngineBinaryFolder() {
    Dl_info info{};
    // dladdr on one of this file's own functions names the binary that was loaded, not the running
    // program.
    if (dladdr(reinterpret_cast<void*>(&EngineBinaryFolder), &info) == 0 || !info.dli_fname) return {};
    char resolved[PATH_MAX];
    std::string path = realpath(info.dli_fname, resolved) ? std::string(resolved) : std::string(info.dli_fname);
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string FindDataFolderBesideLibrary() {
    std::string folder = EngineBinaryFolder();
    if (folder.empty()) return {};
    // For a binary at the root, the prefix is dropped so the path does not start with two slashes.
    std::string data = (folder == "/" ? "" : folder) + "/" + kDataFolderName;
    struct stat st{};
    if (::stat(data.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
    return data;
}

}  // namespace lipsync
