#include "modules/card/settings/CardNames.h"

#include "platform/io/UserFolders.h"

#include <cctype>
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
    while (at <= stored.size()) {
        size_t end = stored.find_first_of("/\\", at);
        if (end == std::string::npos) end = stored.size();
        const std::string part = stored.substr(at, end - at);
        if (!IsPlainName(part)) return {};
        relative += (relative.empty() ? "" : "/") + part;
        at = end + 1;
    }
    if (root.empty()) return {};
    std::string found = platform::io::FindInFolder(root, relative);
    return IsRegularFile(found) ? found : std::string();
}

std::string StoredName(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos || slash == 0) return {};
    const size_t before = path.find_last_of("/\\", slash - 1);
    const std::string folder = path.substr(before == std::string::npos ? 0 : before + 1,
                                           slash - (before == std::string::npos ? 0 : before + 1));
    if (folder.empty()) return {};
    return folder + "\\" + path.substr(slash + 1);
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string BaseNameOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

}  // namespace card::settings
