/*
 * Finds one of the program's own libraries by trying fixed places in turn and answers the address
 * of a named function from the first that loads and has it. The places come from the folder of the
 * file holding an anchor address, the running program's folder, the lib folder beside each, and
 * then a build path. Failures are kept as a reason, and the last one is reported when no place
 * succeeds.
 */
#include "platform/io/OwnLibrary.h"

#include <dlfcn.h>
#include <unistd.h>
#include <vector>

namespace platform::io {
namespace {

// Example: "/opt/app/bin/prog" gives "/opt/app/bin"; a path without '/' gives empty, and empty
// folders are skipped later.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

void* LoadOwnLibraryEntry(const char* fileName, const char* entry, const void* anchor, const char* buildPath,
                          std::string* error) {
    std::vector<std::string> folders;
    Dl_info info{};
    // Only an absolute file name is used, so a relative one cannot point the search elsewhere.
    if (anchor && ::dladdr(anchor, &info) && info.dli_fname && info.dli_fname[0] == '/')
        folders.push_back(FolderOf(info.dli_fname));
    char self[4096];
    // readlink does not add a NUL, so the path is built from the length it answers.
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) folders.push_back(FolderOf(std::string(self, static_cast<size_t>(n))));
    std::vector<std::string> places;
    for (const std::string& folder : folders) {
        if (folder.empty()) continue;
        places.push_back(folder + "/" + fileName);
        places.push_back(folder + "/../lib/" + fileName);
    }
    if (buildPath && *buildPath) places.push_back(buildPath);
    std::string why = std::string(fileName) + " not found";
    for (const std::string& place : places) {
        // An unreadable place is skipped without changing the reason kept so far.
        if (::access(place.c_str(), R_OK) != 0) continue;
        void* handle = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* text = ::dlerror();
            why = text ? text : "cannot load '" + place + "'";
            continue;
        }
        // The library stays loaded for the function's whole life; a library lacking the function
        // does not stop the search.
        if (void* function = ::dlsym(handle, entry)) return function;
        why = "'" + place + "' has no " + entry;
    }
    // `why` holds the last failure met, or "not found" when no place was readable.
    if (error) *error = why;
    return nullptr;
}

}  // namespace platform::io
