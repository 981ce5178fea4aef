/*
 * Decides where the program's files live: the install data folder, the per-user config, data,
 * cache and state folders, and the documents folder. Setting a data root through QV_DATA_ROOT
 * overrides all of them and redirects them into that single folder. Lookups accept only relative
 * names with no ".." parts, and they match file names ignoring letter case. A user copy is
 * preferred over an installed one. Folders for user files are created as needed.
 */
#include "platform/io/UserFolders.h"

#include <dlfcn.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "platform/io/FileIO.h"
#include "platform/io/Paths.h"

#ifndef QV_INSTALL_DATA_DIR
// The data folder used when no build setting gives one and no share folder is found near the
// binary.
#define QV_INSTALL_DATA_DIR "/usr/local/share/talkinghead"
#endif

namespace platform::io {
namespace {

// stat follows links, so a link to a folder counts as a folder.
bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Parent(const std::string& path) {
    size_t slash = path.rfind('/');
    // A name without a slash has no parent here: the result is empty, not ".".
    if (slash == std::string::npos) return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Join(const std::string& folder, const std::string& name) {
    // An empty folder yields the name alone, and a folder ending in '/' gets no second slash.
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::string TrimSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string Home() {
    // HOME is used only when it is absolute; otherwise the password entry is tried, and "/tmp" is
    // the last resort.
    if (const char* h = std::getenv("HOME"); h && *h == '/') return TrimSlashes(h);
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir == '/') return TrimSlashes(pw->pw_dir);
    return "/tmp";
}

// An XDG base folder: the variable when it holds an absolute path, else the default
// under the home folder.
std::string XdgBase(const char* variable, const char* homeRelative) {
    if (const char* v = std::getenv(variable); v && *v == '/') return TrimSlashes(v);
    return Home() + "/" + homeRelative;
}

std::string SelfExecutableFolder() {
    char buf[PATH_MAX];
    // readlink does not add a null, so one byte is kept free for it; this works only where /proc
    // is mounted.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    buf[n] = 0;
    return Parent(buf);
}

std::string ThisBinaryFolder() {
    Dl_info info{};
    // dladdr on a function of this file names the executable or shared library containing this
    // code; realpath then resolves links.
    if (::dladdr(reinterpret_cast<void*>(&InstallFolder), &info) == 0 || !info.dli_fname) return {};
    char resolved[PATH_MAX];
    if (!::realpath(info.dli_fname, resolved)) return {};
    return Parent(resolved);
}

// The nearest share/talkinghead at most four folders above `start`: bin/ of an install,
// or a tool's folder inside the build tree.
std::string ShareFolderAbove(std::string start) {
    // Level 0 checks `start` itself and the four later levels check its parents. For "/opt/x/bin"
    // the second try is "/opt/x/share/<app>". An empty start, from a failed lookup, checks
    // nothing.
    for (int level = 0; level < 5 && !start.empty(); ++level) {
        std::string candidate = Join(start, std::string("share/") + kAppFolderName);
        if (IsFolder(candidate)) return candidate;
        if (start == "/") break;
        start = Parent(start);
    }
    return {};
}

// A relative name without "." or ".." parts, with slashes only.
bool PlainRelative(const std::string& name, std::string* out) {
    std::string native = ToNativeSeparators(name);
    if (native.empty() || native[0] == '/') return false;
    std::string clean;
    size_t pos = 0;
    while (pos <= native.size()) {
        size_t next = native.find('/', pos);
        if (next == std::string::npos) next = native.size();
        std::string part = native.substr(pos, next - pos);
        pos = next + 1;
        // "a\\.\\b//c" becomes "a/b/c"; a lone "." leaves nothing and is refused, and `out` is
        // only written on success.
        if (part.empty() || part == ".") continue;
        if (part == "..") return false;
        if (!clean.empty()) clean += '/';
        clean += part;
    }
    if (clean.empty()) return false;
    *out = clean;
    return true;
}

bool MakeFolders(const std::string& path, std::string* error, mode_t mode = 0700) {
    std::string sofar;
    size_t pos = 0;
    while (pos < path.size()) {
        // The search starts one byte on, so a leading slash stays in the first prefix: "/x/y"
        // makes "/x" and then "/x/y".
        size_t next = path.find('/', pos + 1);
        if (next == std::string::npos) next = path.size();
        sofar = path.substr(0, next);
        pos = next;
        if (sofar.empty() || IsFolder(sofar)) continue;
        // EEXIST is accepted when the folder now exists, which covers another process making it at
        // the same moment; mkdir's mode is reduced by the umask.
        if (::mkdir(sofar.c_str(), mode) != 0 && !(errno == EEXIST && IsFolder(sofar))) {
            if (error) *error = "cannot make folder " + sofar + ": " + std::strerror(errno);
            return false;
        }
    }
    // An empty path never enters the loop and fails here.
    if (!IsFolder(path)) {
        if (error) *error = path + " is not a folder";
        return false;
    }
    return true;
}

}  // namespace

void SetDataRoot(const std::string& root) {
    if (root.empty()) ::unsetenv("QV_DATA_ROOT");
    else ::setenv("QV_DATA_ROOT", TrimSlashes(root).c_str(), 1);
}

std::string DataRoot() {
    // An empty value counts as unset.
    if (const char* r = std::getenv("QV_DATA_ROOT"); r && *r) return TrimSlashes(r);
    return {};
}

std::string ExpandHomeFolder(const std::string& name) {
    if (name == "~") return Home();
    // Only "~" and "~/..." are expanded; "~user" stays unchanged.
    if (name.size() >= 2 && name[0] == '~' && name[1] == '/') return Join(Home(), name.substr(2));
    return name;
}

std::string InstallFolder() {
    const std::string share = std::string("share/") + kAppFolderName;
    if (std::string root = DataRoot(); !root.empty()) return Join(root, share);
    // Both start folders are computed before the loop; the executable's own folder is searched
    // first.
    for (const std::string& start : {SelfExecutableFolder(), ThisBinaryFolder()})
        if (std::string found = ShareFolderAbove(start); !found.empty()) return found;
    return QV_INSTALL_DATA_DIR;
}

std::string UserFolder(UserFolderKind kind) {
    // Under a data root the kinds are plain subfolders, without the application folder name.
    if (std::string root = DataRoot(); !root.empty()) {
        switch (kind) {
        case UserFolderKind::Config: return Join(root, "config");
        case UserFolderKind::Data: return Join(root, "data");
        case UserFolderKind::Cache: return Join(root, "cache");
        case UserFolderKind::State: return Join(root, "state");
        }
    }
    std::string base;
    switch (kind) {
    case UserFolderKind::Config: base = XdgBase("XDG_CONFIG_HOME", ".config"); break;
    case UserFolderKind::Data: base = XdgBase("XDG_DATA_HOME", ".local/share"); break;
    case UserFolderKind::Cache: base = XdgBase("XDG_CACHE_HOME", ".cache"); break;
    case UserFolderKind::State: base = XdgBase("XDG_STATE_HOME", ".local/state"); break;
    }
    return Join(base, kAppFolderName);
}

std::string DocumentsFolder() {
    if (std::string root = DataRoot(); !root.empty()) return Join(root, "documents");
    const std::string home = Home();
    std::vector<uint8_t> bytes;
    // The XDG documents setting is read from user-dirs.dirs, at most 1 MiB of it.
    if (ReadFileBytes(XdgBase("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs", bytes, nullptr, 1 << 20)) {
        std::istringstream in(std::string(bytes.begin(), bytes.end()));
        std::string line;
        const std::string key = "XDG_DOCUMENTS_DIR=";
        while (std::getline(in, line)) {
            if (line.rfind(key, 0) != 0) continue;
            std::string v = line.substr(key.size());
            if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
            // For XDG_DOCUMENTS_DIR="$HOME/Docs", the quotes go and the value becomes home +
            // "/Docs". The first line that gives an absolute path wins.
            if (v.rfind("$HOME", 0) == 0) v = home + v.substr(5);
            if (!v.empty() && v[0] == '/') return TrimSlashes(v);
        }
    }
    return home + "/Documents";
}

std::string MakeDocumentsFolder() {
    std::string folder = DocumentsFolder();
    // Mode 0777 lets the umask decide, unlike the 0700 used for the program's own folders.
    if (!IsFolder(folder)) MakeFolders(folder, nullptr, 0777);  // a failure shows on the caller's folder test
    return folder;
}

std::string OwnDocumentsFolder() {
    std::string folder = Join(UserFolder(UserFolderKind::Data), "documents");
    MakeFolders(folder, nullptr);
    return folder;
}

std::string FindInFolder(const std::string& folder, const std::string& name) {
    std::string relative;
    if (folder.empty() || !PlainRelative(name, &relative)) return {};
    std::string found = FindCaseInsensitive(Join(folder, relative));
    struct stat st {};
    // FindCaseInsensitive returns its input when nothing matches, so existence must be checked
    // here.
    if (::stat(found.c_str(), &st) != 0) return {};
    return found;
}

std::string FindInstallFile(const std::string& name) { return FindInFolder(InstallFolder(), name); }

std::string FindDataFile(const std::string& name, UserFolderKind kind) {
    // A user copy shadows the installed file of the same name.
    if (std::string user = FindInFolder(UserFolder(kind), name); !user.empty()) return user;
    return FindInstallFile(name);
}

std::string UserFilePath(UserFolderKind kind, const std::string& name, std::string* error) {
    std::string relative;
    if (!PlainRelative(name, &relative)) {
        if (error) *error = "not a relative file name: \"" + name + "\"";
        return {};
    }
    const std::string folder = UserFolder(kind);
    // An existing file or folder of another case is reused, so that a user copy is not
    // shadowed by a second one.
    std::string path = FindCaseInsensitive(Join(folder, relative));
    // If the match changed the spelling of the folder itself, the exact joined path is used, so
    // the result always lies under UserFolder(kind) as spelled.
    if (path.rfind(folder + "/", 0) != 0) path = Join(folder, relative);
    // Missing parent folders are created with mode 0700; a failure gives an empty result with the
    // reason.
    if (!MakeFolders(Parent(path), error)) return {};
    return path;
}

}  // namespace platform::io
