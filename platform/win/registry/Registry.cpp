/*
 * Provides the Win32 registry calls over text files, one file per root. Reading a root stacks
 * layers: the user's file on top, then for the machine-wide roots a machine file and the install's
 * shipped defaults. Lookups take the topmost layer that has the key or value, while every change
 * goes to the user's file alone, under an exclusive flock on a companion ".lock" file, as load,
 * modify, atomic save. Handles are numbers mapped to a root and path in g_keys, so each call
 * reloads the files and sees other processes' changes. Names match without case but keep their
 * first-written spelling.
 */
#include "platform/win/registry/Registry.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/io/FileIO.h"
#include "platform/io/UserFolders.h"

namespace platform::win {

namespace {

// Makes "Software\Foo" and "SOFTWARE\foo" the same map key and orders maps without case.
struct NoCase {
    bool operator()(const std::string& a, const std::string& b) const { return ::strcasecmp(a.c_str(), b.c_str()) < 0; }
};

// REG_SZ data holds the characters without a trailing NUL. REG_DWORD holds four bytes copied from
// a uint32_t in host byte order.
struct Value {
    DWORD type = REG_NONE;
    std::string name;  // as written first
    std::vector<uint8_t> data;
};
// `values` is keyed case-insensitively by value name; the empty name is the default value.
struct Key {
    std::string path;  // as written first
    std::map<std::string, Value, NoCase> values;
};
using Hive = std::map<std::string, Key, NoCase>;

// What a handle stands for: a root constant and a backslash path below it, empty for the root
// itself.
struct OpenKey {
    HKEY root;
    std::string path;
};
// Guards g_keys and g_next, which calls from any thread share.
std::mutex g_m;
std::map<uintptr_t, OpenKey> g_keys;
// Each new handle adds 4 first, so the first one is 0x100004. Numbers are not reused after
// RegCloseKey.
uintptr_t g_next = 0x100000;

// Root handles need no table entry and are never really closed.
bool IsRoot(HKEY k) { return k == HKEY_CURRENT_USER || k == HKEY_LOCAL_MACHINE || k == HKEY_CLASSES_ROOT; }

// Lines are the unit of the file format, so newline and carriage return must be escaped. Tab
// becomes \t, other control bytes become \xNN (0x01 gives "\x01"), and backslash and quote are
// escaped so Unquote can find the end of the string.
std::string Escape(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c == '\\') out += "\\\\";
        else if (c == '"') out += "\\\"";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (c < 32 || c == 127) {
            char b[5];
            std::snprintf(b, sizeof b, "\\x%02x", c);
            out += b;
        } else out += char(c);
    }
    return out;
}

// Reads a quoted string at s[i] == '"'; i ends after the closing quote.
bool Unquote(const std::string& s, size_t& i, std::string& out) {
    if (i >= s.size() || s[i] != '"') return false;
    for (++i; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            ++i;
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= s.size()) return false;
        switch (s[i]) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'x': {
            if (i + 2 >= s.size()) return false;
            out += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
            break;
        }
        default: out += s[i];
        }
    }
    return false;
}

// The format is "# comment" lines, "[path]" sections, and value lines of the form @=... or
// "name"=..., where the data is sz:"text", dword:hex or hex:bytes. For example,
// `"Size"=dword:0000001a` gives REG_DWORD 26, and `hex:01,ff` gives the bytes 1 and 255. A
// repeated section merges into the same key, and a later line for the same value name replaces the
// earlier one.
Hive Parse(const std::string& text) {
    Hive hive;
    Key* cur = nullptr;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        // The line is non-empty here, so back() is valid.
        if (line[0] == '[' && line.back() == ']') {
            std::string path = line.substr(1, line.size() - 2);
            cur = &hive[path];
            if (cur->path.empty()) cur->path = path;
            continue;
        }
        // Value lines before the first section have no key and are ignored.
        if (!cur) continue;
        size_t i = 0;
        std::string name;
        if (line[0] == '@') {
            i = 1;
        } else if (!Unquote(line, i, name)) {
            continue;  // a damaged line is skipped, the rest of the file still counts
        }
        if (i >= line.size() || line[i] != '=') continue;
        ++i;
        Value v;
        v.name = name;
        std::string rest = line.substr(i);
        // std::stoul throws on malformed numbers; the catch skips that line only.
        try {
            if (rest.rfind("sz:", 0) == 0) {
                size_t j = 3;
                std::string s;
                if (!Unquote(rest, j, s)) continue;
                v.type = REG_SZ;
                v.data.assign(s.begin(), s.end());
            } else if (rest.rfind("dword:", 0) == 0) {
                uint32_t d = uint32_t(std::stoul(rest.substr(6), nullptr, 16));
                v.type = REG_DWORD;
                v.data.resize(4);
                std::memcpy(v.data.data(), &d, 4);
            } else if (rest.rfind("hex:", 0) == 0) {
                v.type = REG_BINARY;
                std::string h = rest.substr(4);
                // Two hex digits every three characters, skipping the commas Format writes between
                // bytes.
                for (size_t k = 0; k + 1 < h.size() + 1 && k < h.size(); k += 3) v.data.push_back(uint8_t(std::stoul(h.substr(k, 2), nullptr, 16)));
            } else {
                continue;
            }
        } catch (...) {
            continue;
        }
        cur->values[name] = std::move(v);
    }
    return hive;
}

// Writes the text that Parse reads back. Keys and values come out in case-insensitive name order,
// so every save rewrites the file sorted. A DWORD is written as eight hex digits, and the default
// value as @.
std::string Format(const Hive& hive) {
    std::string out = "# registry of the talking head programs; written by the programs\n";
    for (const auto& [k, key] : hive) {
        out += "[" + key.path + "]\n";
        for (const auto& [n, v] : key.values) {
            out += v.name.empty() ? "@" : "\"" + Escape(v.name) + "\"";
            out += "=";
            if (v.type == REG_SZ) {
                out += "sz:\"" + Escape(std::string(v.data.begin(), v.data.end())) + "\"";
            } else if (v.type == REG_DWORD) {
                uint32_t d = 0;
                std::memcpy(&d, v.data.data(), std::min<size_t>(4, v.data.size()));
                char b[16];
                std::snprintf(b, sizeof b, "dword:%08x", d);
                out += b;
            } else {
                out += "hex:";
                for (size_t i = 0; i < v.data.size(); ++i) {
                    char b[4];
                    std::snprintf(b, sizeof b, "%s%02x", i ? "," : "", v.data[i]);
                    out += b;
                }
            }
            out += "\n";
        }
    }
    return out;
}

// Holds the lock file of a hive (shared for reading, exclusive for changes).
class HiveLock {
public:
    // Creates the hive's folders first so the lock file can be made. O_NOFOLLOW refuses a symbolic
    // link as the lock file. flock waits until the lock is granted, and ok() is false only when
    // the open fails.
    HiveLock(const std::string& file, bool exclusive) {
        std::string dir = file.substr(0, file.rfind('/'));
        MakeFolders(dir);
        fd_ = ::open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd_ >= 0) ::flock(fd_, exclusive ? LOCK_EX : LOCK_SH);
    }
    ~HiveLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }

    // For "/home/u/.config/qv", this makes "/home", "/home/u", "/home/u/.config" and then the full
    // path. Errors such as an existing folder are ignored.
    static void MakeFolders(const std::string& dir) {
        for (size_t p = 1; p != std::string::npos;) {
            p = dir.find('/', p + 1);
            ::mkdir(dir.substr(0, p).c_str(), 0777);  // the user's umask decides who may read
        }
    }

private:
    int fd_ = -1;
};

// A missing or unreadable file loads as an empty hive, so it simply contributes no keys.
Hive Load(const std::string& file) {
    std::vector<uint8_t> bytes;
    if (!platform::io::ReadFileBytes(file, bytes, nullptr, 64u << 20)) return {};
    return Parse(std::string(bytes.begin(), bytes.end()));
}

// The prefix the install folder (<prefix>/share/talkinghead) lives under, links resolved.
std::string InstallPrefix() {
    // Goes two levels up from the resolved install folder, so "/usr/share/talkinghead" gives
    // "/usr". When the cut would leave nothing, "/" is kept, so "/share/x" gives "/".
    char resolved[PATH_MAX];
    std::string folder = platform::io::InstallFolder();
    if (::realpath(folder.c_str(), resolved)) folder = resolved;
    for (int up = 0; up < 2; ++up) {
        size_t slash = folder.rfind('/');
        if (slash == std::string::npos) return {};
        folder.erase(slash == 0 ? 1 : slash);
    }
    return folder;
}

// The shipped defaults name the install's own files as "${prefix}/...", so that a
// relocated prefix still finds them.
Hive LoadShipped(const std::string& file) {
    // The prefix is computed once and only when a token is found. A prefix of "/" is inserted as
    // empty, so "${prefix}/lib" becomes "/lib" rather than "//lib".
    Hive hive = Load(file);
    const std::string token = "${prefix}";
    std::string prefix;
    for (auto& [path, key] : hive)
        for (auto& [name, value] : key.values) {
            if (value.type != REG_SZ) continue;
            std::string text(value.data.begin(), value.data.end());
            size_t at = text.find(token);
            if (at == std::string::npos) continue;
            if (prefix.empty()) prefix = InstallPrefix();
            for (; at != std::string::npos; at = text.find(token, at + prefix.size()))
                text.replace(at, token.size(), prefix == "/" ? "" : prefix);
            value.data.assign(text.begin(), text.end());
        }
    return hive;
}

// Any handle other than the two machine-wide roots maps to "user.reg".
const char* FileName(HKEY root) {
    return root == HKEY_LOCAL_MACHINE ? "machine.reg" : root == HKEY_CLASSES_ROOT ? "classes.reg" : "user.reg";
}

// What a root shows, top first: the user's own file (where every change goes), then for the
// machine-wide roots the machine's file and the defaults the install ships.
std::vector<Hive> LoadLayers(HKEY root) {
    // The order is the lookup priority: RegQueryValueEx stops at the first layer that holds the
    // value.
    std::vector<Hive> layers;
    layers.push_back(Load(RegistryFile(root)));
    if (root == HKEY_CURRENT_USER) return layers;
    if (std::string machine = MachineRegistryFile(root); !machine.empty()) layers.push_back(Load(machine));
    layers.push_back(LoadShipped(ShippedRegistryFile(root)));
    return layers;
}

// The text is handed to WriteFileAtomically whole, not edited in place.
bool Save(const std::string& file, const Hive& hive) {
    std::string text = Format(hive);
    return platform::io::WriteFileAtomically(
        file, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// Empty parts are dropped, so parent "Software" with "X\\Y\\" gives "Software\X\Y". A null sub
// yields the parent unchanged.
std::string Normalize(const std::string& parent, const char* sub) {
    std::string s = sub ? sub : "";
    std::string out = parent;
    std::string part;
    auto flush = [&] {
        if (!part.empty()) out += (out.empty() ? "" : "\\") + part;
        part.clear();
    };
    for (char c : s) {
        if (c == '\\') flush();
        else part += c;
    }
    flush();
    return out;
}

// Fails only for a handle that is neither a root nor in g_keys, for example one already closed.
bool Resolve(HKEY key, HKEY* root, std::string* path) {
    if (IsRoot(key)) {
        *root = key;
        path->clear();
        return true;
    }
    std::lock_guard lock(g_m);
    auto it = g_keys.find(reinterpret_cast<uintptr_t>(key));
    if (it == g_keys.end()) return false;
    *root = it->second.root;
    *path = it->second.path;
    return true;
}

// A key counts as present if any layer has it.
bool FindKey(const std::vector<Hive>& layers, const std::string& path) {
    for (const Hive& hive : layers)
        if (hive.count(path)) return true;
    return false;
}

// The handle is registered under the lock before it is returned.
HKEY NewHandle(HKEY root, const std::string& path) {
    std::lock_guard lock(g_m);
    uintptr_t h = g_next += 4;
    g_keys[h] = {root, path};
    return reinterpret_cast<HKEY>(h);
}

}  // namespace

// A non-empty QV_REGISTRY_DIR replaces the user's config folder for all three files.
std::string RegistryFile(HKEY root) {
    if (const char* d = std::getenv("QV_REGISTRY_DIR"); d && *d) return std::string(d) + "/" + FileName(root);
    return platform::io::UserFolder(platform::io::UserFolderKind::Config) + "/" + FileName(root);
}

// The data root, when set, wins. Otherwise QV_REGISTRY_DIR turns the machine layer off, and
// without either, the file lies under the install prefix: with prefix "/", "classes.reg" is
// "/etc/qv/classes.reg".
std::string MachineRegistryFile(HKEY root) {
    if (root == HKEY_CURRENT_USER) return {};
    if (std::string dataRoot = platform::io::DataRoot(); !dataRoot.empty()) return dataRoot + "/etc/" + FileName(root);
    if (const char* d = std::getenv("QV_REGISTRY_DIR"); d && *d) return {};
    std::string prefix = InstallPrefix();
    return prefix.empty() ? std::string() : (prefix == "/" ? "" : prefix) + "/etc/qv/" + FileName(root);
}

// The user root has no shipped layer, matching LoadLayers.
std::string ShippedRegistryFile(HKEY root) {
    if (root == HKEY_CURRENT_USER) return {};
    return platform::io::InstallFolder() + "/registry/" + FileName(root);
}

// The root itself, an empty path, opens without loading any file. Any other path must exist in
// some layer, or ERROR_FILE_NOT_FOUND is returned and *out is left untouched.
LSTATUS RegOpenKeyEx(HKEY rootKey, const char* subKey, DWORD, DWORD, HKEY* out) {
    HKEY root;
    std::string base;
    if (!out || !Resolve(rootKey, &root, &base)) return ERROR_INVALID_HANDLE;
    std::string path = Normalize(base, subKey);
    if (!path.empty() && !FindKey(LoadLayers(root), path)) return ERROR_FILE_NOT_FOUND;
    *out = NewHandle(root, path);
    return ERROR_SUCCESS;
}

// Existence is judged over all layers, so a key that only the machine or shipped layer holds is
// opened without being copied into the user's file.
LSTATUS RegCreateKeyEx(HKEY rootKey, const char* subKey, DWORD, char*, DWORD, DWORD, void*, HKEY* out,
                       DWORD* disposition) {
    HKEY root;
    std::string base;
    if (!out || !Resolve(rootKey, &root, &base)) return ERROR_INVALID_HANDLE;
    std::string path = Normalize(base, subKey);
    bool existed = path.empty() || FindKey(LoadLayers(root), path);
    if (!existed) {
        std::string file = RegistryFile(root);
        HiveLock lock(file, true);
        if (!lock.ok()) return ERROR_ACCESS_DENIED;
        Hive hive = Load(file);
        // Every key on the way exists afterwards too.
        for (size_t p = 0;; ++p) {
            p = path.find('\\', p);
            std::string prefix = path.substr(0, p);
            Key& k = hive[prefix];
            if (k.path.empty()) k.path = prefix;
            if (p == std::string::npos) break;
        }
        if (!Save(file, hive)) return ERROR_ACCESS_DENIED;
    }
    if (disposition) *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    *out = NewHandle(root, path);
    return ERROR_SUCCESS;
}

// Root handles always succeed. A second close of the same handle gives ERROR_INVALID_HANDLE.
LSTATUS RegCloseKey(HKEY key) {
    if (IsRoot(key)) return ERROR_SUCCESS;
    std::lock_guard lock(g_m);
    return g_keys.erase(reinterpret_cast<uintptr_t>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// Follows the Win32 size protocol. With data null, *size receives the needed length. With a buffer
// too small, ERROR_MORE_DATA is returned with the needed length in *size. REG_SZ counts its NUL,
// so "abc" needs 4. A null name means the default value.
LSTATUS RegQueryValueEx(HKEY key, const char* name, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
    HKEY root;
    std::string path;
    if (!Resolve(key, &root, &path)) return ERROR_INVALID_HANDLE;
    if (data && !size) return ERROR_INVALID_PARAMETER;
    // Each value from the topmost layer that has it.
    const Value* found = nullptr;
    std::vector<Hive> layers = LoadLayers(root);
    for (const Hive& hive : layers) {
        auto k = hive.find(path);
        if (k == hive.end()) continue;
        auto v = k->second.values.find(name ? name : "");
        if (v == k->second.values.end()) continue;
        found = &v->second;
        break;
    }
    if (!found) return ERROR_FILE_NOT_FOUND;
    std::vector<uint8_t> bytes = found->data;
    if (found->type == REG_SZ) bytes.push_back(0);
    if (type) *type = found->type;
    if (!size) return ERROR_SUCCESS;
    DWORD have = *size;
    *size = DWORD(bytes.size());
    if (!data) return ERROR_SUCCESS;
    if (have < bytes.size()) return ERROR_MORE_DATA;
    std::memcpy(data, bytes.data(), bytes.size());
    return ERROR_SUCCESS;
}

// Writes only to the user's file, so a value set here hides a value of the same name in the
// machine and shipped layers. REG_SZ data is cut at its first NUL: "ab\0" with size 3 stores "ab".
LSTATUS RegSetValueEx(HKEY key, const char* name, DWORD, DWORD type, const BYTE* data, DWORD size) {
    HKEY root;
    std::string path;
    if (!Resolve(key, &root, &path)) return ERROR_INVALID_HANDLE;
    if (type != REG_SZ && type != REG_DWORD && type != REG_BINARY) return ERROR_INVALID_PARAMETER;
    if (type == REG_DWORD && size != 4) return ERROR_INVALID_PARAMETER;
    if (size && !data) return ERROR_INVALID_PARAMETER;
    Value v;
    v.type = type;
    v.name = name ? name : "";
    v.data.assign(data, data + size);
    if (type == REG_SZ) {  // up to the first NUL
        auto nul = std::find(v.data.begin(), v.data.end(), 0);
        v.data.erase(nul, v.data.end());
    }
    std::string file = RegistryFile(root);
    HiveLock lock(file, true);
    if (!lock.ok()) return ERROR_ACCESS_DENIED;
    Hive hive = Load(file);
    Key& k = hive[path];
    if (k.path.empty()) k.path = path;
    k.values[v.name] = v;
    return Save(file, hive) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

// Only the user's file is changed, so a value of the same name in a lower layer shows through
// again afterwards.
LSTATUS RegDeleteValue(HKEY key, const char* name) {
    HKEY root;
    std::string path;
    if (!Resolve(key, &root, &path)) return ERROR_INVALID_HANDLE;
    std::string file = RegistryFile(root);
    HiveLock lock(file, true);
    Hive hive = Load(file);
    auto k = hive.find(path);
    if (k == hive.end() || !k->second.values.erase(name ? name : "")) return ERROR_FILE_NOT_FOUND;
    return Save(file, hive) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

// The root itself cannot be deleted.
LSTATUS RegDeleteKey(HKEY key, const char* subKey) {
    HKEY root;
    std::string base;
    if (!Resolve(key, &root, &base)) return ERROR_INVALID_HANDLE;
    std::string path = Normalize(base, subKey);
    if (path.empty()) return ERROR_ACCESS_DENIED;
    // Only the user's own layer changes; what the machine or the install holds stays.
    std::string file = RegistryFile(root);
    HiveLock lock(file, true);
    Hive hive = Load(file);
    if (!hive.count(path)) return ERROR_FILE_NOT_FOUND;
    // A key with subkeys in the user's file is refused, matching the Win32 rule that only leaf
    // keys are deleted.
    for (const auto& [p, k] : hive)
        if (p.size() > path.size() && ::strncasecmp(p.c_str(), (path + "\\").c_str(), path.size() + 1) == 0)
            return ERROR_ACCESS_DENIED;  // has subkeys
    hive.erase(path);
    return Save(file, hive) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

// Lists the direct children of a key across all layers, each name once in case-insensitive order,
// and `index` picks a position in that order. Under "A", the keys "A\B\C" and "A\b" give the
// single child "B" when "A\B\C" is met first. On success, *nameSize is the length without NUL; on
// ERROR_MORE_DATA, it is the needed size with NUL.
LSTATUS RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD*, char*, DWORD*, void*) {
    HKEY root;
    std::string path;
    if (!Resolve(key, &root, &path)) return ERROR_INVALID_HANDLE;
    if (!name || !nameSize) return ERROR_INVALID_PARAMETER;
    // The direct children of every layer, each name once, in the order of the names.
    std::string prefix = path.empty() ? "" : path + "\\";
    std::map<std::string, std::string, NoCase> children;
    for (const Hive& hive : LoadLayers(root))
        for (const auto& [p, k] : hive) {
            if (p.size() <= prefix.size() || ::strncasecmp(p.c_str(), prefix.c_str(), prefix.size()) != 0) continue;
            // Uses the first-written spelling held in Key::path rather than the map key.
            std::string rest = k.path.substr(prefix.size());
            rest = rest.substr(0, rest.find('\\'));  // a deeper key stands for its direct child too
            children.emplace(rest, rest);
        }
    if (index >= children.size()) return ERROR_NO_MORE_ITEMS;
    const std::string& rest = std::next(children.begin(), index)->second;
    if (*nameSize <= rest.size()) {
        *nameSize = DWORD(rest.size() + 1);
        return ERROR_MORE_DATA;
    }
    std::memcpy(name, rest.c_str(), rest.size() + 1);
    *nameSize = DWORD(rest.size());
    return ERROR_SUCCESS;
}

}  // namespace platform::win
