#include "modules/card/settings/FileSearch.h"

#include "modules/card/settings/CardNames.h"

#include "platform/io/Paths.h"

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

namespace card::settings {
namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool AllPresent(const std::string& folder, const std::string& base, std::initializer_list<const char*> suffixes) {
    for (const char* s : suffixes)
        if (FindPlainFile(folder, base + s).empty()) return false;
    return true;
}

std::string Search(const std::string& folder, const std::string& ext, FileCheck check, int depth) {
    if (depth > 32) return {};
    DIR* d = ::opendir(folder.c_str());
    if (!d) return {};
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string la = Lower(a), lb = Lower(b);
        return la != lb ? la < lb : a < b;
    });
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            if (std::string hit = Search(path, ext, check, depth + 1); !hit.empty()) return hit;
            continue;
        }
        if (!S_ISREG(st.st_mode)) continue;
        const size_t dot = name.rfind('.');
        if (dot == std::string::npos || !platform::io::EqualsNoCase(name.substr(dot + 1), ext)) continue;
        if (check == FileCheck::Card && !IsCompleteCard(path)) continue;
        if (check == FileCheck::Frame && !IsCompleteFrame(path)) continue;
        return path;
    }
    return {};
}

}  // namespace

std::string FindFirstFileOfType(const std::string& folder, const std::string& extension, FileCheck check) {
    std::string ext = extension;
    if (ext.find('.') != std::string::npos) ext.erase(0, 1);
    if (folder.empty() || ext.empty()) return {};
    std::string root = folder;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    return Search(root, ext, check, 0);
}

bool IsCompleteCard(const std::string& contentPath) {
    const std::string folder = FolderOf(contentPath), base = BaseNameOf(contentPath);
    if (folder.empty()) return false;
    if (!AllPresent(folder, base,
                    {".htm", ".ini", ".jpg", "_pause.jpg", "_pause_d.jpg", "_pause_o.jpg", "_play.jpg", "_play_d.jpg",
                     "_play_o.jpg", "_stop.jpg", "_stop_d.jpg", "_stop_o.jpg", "_r.jpg", "_s.jpg"}))
        return false;
    // The loading picture lives two levels above the card: <root>/card/<category>/<card>.
    std::string up = folder.substr(0, folder.size() - 1);
    for (int i = 0; i < 2; ++i) {
        const size_t slash = up.find_last_of('/');
        if (slash == std::string::npos) return false;
        up.resize(slash);
    }
    return !FindPlainFile(up.empty() ? "/" : up, "loading.gif").empty();
}

bool IsCompleteFrame(const std::string& contentPath) {
    const std::string folder = FolderOf(contentPath), base = BaseNameOf(contentPath);
    return !folder.empty() && AllPresent(folder, base, {".ini", ".jpg", "_m.jpg", "_r.jpg", "_s.jpg"});
}

}  // namespace card::settings
