/*
 * Builds and finds the paths of picture files. MakeBitmapPath cleans the name, adds ".bmp" when
 * its last component has no dot, and then picks a location: the given folder, else the name's own
 * path, else the working folder when the file is found there ignoring case, else the program's
 * folder. ResolveDataPath instead returns only a file that exists, falling back to the install
 * data folder for relative paths.
 */
#include "panel/content/BitmapPath.h"

#include <unistd.h>

#include <climits>
#include <filesystem>

#include "platform/io/Paths.h"
#include "platform/io/UserFolders.h"

namespace panel {

// Example: "face .bmp " loses its trailing blank, then the blank before the dot, giving
// "face.bmp".
static std::string StripBlanksBeforeExtension(std::string name) {
    while (!name.empty() && name.back() == ' ') name.pop_back();
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return name;
    size_t end = dot;
    while (end > 0 && name[end - 1] == ' ') --end;
    return name.substr(0, end) + name.substr(dot);
}

static std::string ProgramFolder() {
    char buf[PATH_MAX];
    // readlink writes no terminating NUL, so the string is built from the returned length. On
    // failure the empty result makes the caller use the bare name.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    return std::filesystem::path(std::string(buf, size_t(n))).parent_path().string();
}

std::string MakeBitmapPath(const std::string& folder, const std::string& rawName) {
    std::string name = StripBlanksBeforeExtension(rawName);
    const size_t lastSep = name.find_last_of("\\/");
    const size_t base = lastSep == std::string::npos ? 0 : lastSep + 1;
    // The search starts after the last separator, so "dir.v2\face" still becomes
    // "dir.v2\face.bmp".
    if (name.find('.', base) == std::string::npos) name += ".bmp";
    std::string path;
    if (!folder.empty()) {
        path = folder;
        // Folder "img" and name "face" give "img\face.bmp"; a folder already ending in a separator
        // gets none added.
        if (path.back() != '\\' && path.back() != '/') path += '\\';
        path += name;
    } else if (name.find('\\') != std::string::npos || name.find('/') != std::string::npos) {
        path = name;
    } else if (!platform::io::FindCaseInsensitive(name).empty() && std::filesystem::exists(
                   platform::io::FindCaseInsensitive(name))) {
        path = name;
    } else {
        const std::string prog = ProgramFolder();
        path = prog.empty() ? name : prog + "/" + name;
    }
    if (path.size() > kMaxBitmapPath) return {};
    return path;
}

std::string ResolveDataPath(const std::string& storedPath) {
    if (storedPath.empty()) return {};
    const std::string native = platform::io::ToNativeSeparators(storedPath);
    std::error_code ec;
    const std::string found = platform::io::FindCaseInsensitive(native);
    if (std::filesystem::exists(found, ec)) return found;
    // An absolute path that was not found is not searched for in the install folder.
    if (native.front() == '/') return {};
    return platform::io::FindInstallFile(native);
}

std::string JoinImageExtension(const std::string& name, const std::string& ext) {
    if (ext.empty()) return name;
    // Both "bmp" and ".bmp" joined to "face" give "face.bmp".
    return ext.front() == '.' ? name + ext : name + "." + ext;
}

}  // namespace panel
