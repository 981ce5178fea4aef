/*
 * Checks and resolves the names card data holds. Plain names and background types are vetted,
 * files are looked up only inside a given folder, and model or script paths are turned to and from
 * the stored "folder\file" form.
 */
#include "modules/card/settings/CardNames.h"

#include "platform/io/UserFolders.h"

#include <cctype>
#include <filesystem>
#include <sys/stat.h>

namespace card::settings {

bool IsPlainName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return true;
}

bool IsImageType(const std::string& type) {
    if (type.size() < 2 || type.size() > 9 || type[0] != '.') return false;
    for (size_t i = 1; i < type.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(type[i]))) return false;
    return true;
}

namespace {

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string FindPlainFile(const std::string& folder, const std::string& name) {
    if (folder.empty() || !IsPlainName(name)) return {};
    std::string found = platform::io::FindInFolder(folder, name);
    return IsRegularFile(found) ? found : std::string();
}

std::string FindStoredFile(const std::string& root, const std::string& stored) {
    std::string relative;
    size_t at = 0;
    // Using <= runs the loop once more after the last separator, so the last part is checked too;
    // an empty stored name, or a leading, trailing or doubled separator, gives an empty part and
    // is refused.
    while (at <= stored.size()) {
        size_t end = stored.find_first_of("/\\", at);
        if (end == std::string::npos) end = stored.size();
        const std::string part = stored.substr(at, end - at);
        if (!IsPlainName(part)) return {};
        // Either separator becomes "/", so "people\a.tjm" is looked up as "people/a.tjm".
        relative += (relative.empty() ? "" : "/") + part;
        at = end + 1;
    }
    if (root.empty()) return {};
    std::string found = platform::io::FindInFolder(root, relative);
    return IsRegularFile(found) ? found : std::string();
}

std::string StoredName(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    // A path with no folder, or with its only slash at the very start such as "/x", has no stored
    // form.
    if (slash == std::string::npos || slash == 0) return {};
    const size_t before = path.find_last_of("/\\", slash - 1);
    const std::string folder = path.substr(before == std::string::npos ? 0 : before + 1,
                                           slash - (before == std::string::npos ? 0 : before + 1));
    if (folder.empty()) return {};
    // For "/p/tjm/people/a.tjm" the folder is "people", giving "people\a.tjm".
    return folder + "\\" + path.substr(slash + 1);
}

std::string StoredPathName(const std::string& root, const std::string& path) {
    if (path.empty() || path[0] != '/') return StoredName(path);
    const std::string file = std::filesystem::path(path).lexically_normal().string();
    std::string folder = std::filesystem::path(root).lexically_normal().string();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // A root of "/" (size 1) never counts as the album. With root /p/tjm, /p/tjm/people/a.tjm
    // becomes "people\a.tjm", and "/p/tjm/../tjm/x" is first normalised to /p/tjm/x.
    if (folder.size() > 1 && file.size() > folder.size() + 1 && file.compare(0, folder.size(), folder) == 0 &&
        file[folder.size()] == '/') {
        std::string relative = file.substr(folder.size() + 1);
        for (char& c : relative)
            if (c == '/') c = '\\';
        return relative;
    }
    // Outside the root the normalised full path is kept, except "/" or a path ending in a slash.
    return file.size() > 1 && file.back() != '/' ? file : std::string();
}

std::string FindStoredPath(const std::string& root, const std::string& stored) {
    if (stored.empty() || stored[0] != '/') return FindStoredFile(root, stored);
    return IsRegularFile(stored) ? stored : std::string();
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string BaseNameOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    // The dot > 0 test keeps a name such as ".hidden" whole.
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

}  // namespace card::settings
