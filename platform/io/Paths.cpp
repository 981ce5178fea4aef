/*
 * Pure string helpers for paths, plus a few file-system lookups: splitting Windows-style paths,
 * turning backslashes into slashes, finding an existing path whose letter case differs, checking
 * that a name stays inside its folder, and composing path-bearing messages. FindCaseInsensitive
 * builds on ToNativeSeparators and EqualsNoCase, walking the path one component at a time.
 */
#include "platform/io/Paths.h"

#include <cctype>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace platform::io {

PathParts SplitPath(const std::string& path) {
    PathParts p;
    size_t start = 0;
    // A drive is a letter followed by ':', so "C:x.txt" gives drive "C:", an empty dir, name "x"
    // and ext ".txt".
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
        p.drive = path.substr(0, 2);
        start = 2;
    }
    size_t slash = path.find_last_of("/\\");
    size_t nameStart = start;
    // The `slash >= start` test keeps a separator from being looked for inside the drive.
    if (slash != std::string::npos && slash >= start) {
        p.dir = path.substr(start, slash + 1 - start);
        nameStart = slash + 1;
    }
    std::string file = path.substr(nameStart);
    // Only the last dot splits, so "a.tar.gz" gives name "a.tar" and ext ".gz", and ".profile"
    // gives an empty name and ext ".profile".
    size_t dot = file.find_last_of('.');
    if (dot == std::string::npos) {
        p.name = file;
    } else {
        p.name = file.substr(0, dot);
        p.ext = file.substr(dot);
    }
    return p;
}

std::string ToNativeSeparators(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

bool EqualsNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

std::string FindCaseInsensitive(const std::string& input) {
    std::string path = ToNativeSeparators(input);
    struct stat st {};
    // A path that already exists, or an empty one, comes back unchanged and no folder is listed.
    if (path.empty() || ::stat(path.c_str(), &st) == 0) return path;
    std::string resolved = path[0] == '/' ? "/" : "";
    size_t pos = path[0] == '/' ? 1 : 0;
    while (pos <= path.size()) {
        size_t next = path.find('/', pos);
        if (next == std::string::npos) next = path.size();
        std::string part = path.substr(pos, next - pos);
        pos = next + 1;
        // Empty parts from doubled or trailing slashes are skipped.
        if (part.empty()) continue;
        std::string dirName = resolved.empty() ? "." : resolved;
        std::string candidate = resolved + part;
        // A folder is listed only when the exact spelling is missing; the first entry that matches
        // ignoring case wins.
        if (::stat(candidate.c_str(), &st) != 0) {
            if (DIR* d = ::opendir(dirName.c_str())) {
                while (dirent* e = ::readdir(d)) {
                    if (EqualsNoCase(e->d_name, part)) {
                        candidate = resolved + e->d_name;
                        break;
                    }
                }
                ::closedir(d);
            }
            // When one component cannot be found in any case, the whole input path is returned,
            // not a partial resolution.
            if (::stat(candidate.c_str(), &st) != 0) return path;
        }
        resolved = candidate;
        // A slash follows only if more of the input remains, so "a/" keeps its trailing slash and
        // "a/b" gains none.
        if (pos <= path.size()) resolved += "/";
    }
    return resolved;
}

bool IsPlainName(std::string_view name) {
    if (name.empty() || name.find_first_of("/\\") != std::string_view::npos) return false;
    // Any "..", even inside "a..b", is refused.
    if (name.find("..") != std::string_view::npos) return false;
    if (name == ".") return false;
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

std::string ReplacePathInText(std::string text, const std::string& path, const std::string& by) {
    // The search resumes after the inserted text, so a `by` that contains `path` is not replaced
    // again; an empty `path` changes nothing.
    for (size_t at = 0; !path.empty() && (at = text.find(path, at)) != std::string::npos; at += by.size())
        text.replace(at, path.size(), by);
    return text;
}

std::string WhyNameDoesNotFit(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    // For "/a/bc", slash is 2, folder "/a" and the name length 5-2-1 = 2.
    const size_t name = slash == std::string::npos ? path.size() : path.size() - slash - 1;
    const long longestName = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    // When pathconf fails, for example on a missing folder, 255 is used.
    const size_t limit = longestName > 0 ? size_t(longestName) : 255;
    if (name > limit)
        return "'" + path + "': the name is " + std::to_string(name) + " bytes long, its folder takes names of at most " +
               std::to_string(limit) + " bytes";
    // PATH_MAX counts the terminating null, so the longest usable path is PATH_MAX - 1 bytes.
    if (path.size() >= PATH_MAX)
        return "'" + path + "': the path is " + std::to_string(path.size()) + " bytes long, the system takes at most " +
               std::to_string(PATH_MAX - 1);
    return {};
}

std::string AboutFile(const std::string& path, const std::string& why) {
    if (why.empty()) return path;
    // The empty-path test is needed because find("") matches every message.
    return !path.empty() && why.find(path) != std::string::npos ? why : path + ": " + why;
}

}  // namespace platform::io
