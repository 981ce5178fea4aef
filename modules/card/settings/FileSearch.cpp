/*
 * Finds design files on disk. A depth-first search over a folder tree returns the first file of an
 * extension, optionally only when the files a card or frame design needs lie beside it. Separate
 * checks test the same completeness for a given layout. Search reads each folder once into a
 * Listing and visits its entries in name order with case ignored. It descends into a sub-folder as
 * soon as it meets one, so a hit deep inside an early folder wins over a file later in the parent.
 * The search looks up companion files in its Listing, while IsCompleteCard and IsCompleteFrame ask
 * FindPlainFile for each file.
 */
#include "modules/card/settings/FileSearch.h"

#include "modules/card/settings/CardNames.h"

#include "platform/io/Paths.h"

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

namespace card::settings {
namespace {

std::string Lower(std::string s) {
    // Each byte goes through unsigned char so that std::tolower never receives a negative value.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    // stat follows links, so a link to a regular file counts and a link to a folder does not.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// One folder's entries as read, so that the files beside a design are found without
// reading the folder again: a name is found as FindPlainFile finds it (the exact name,
// else the first entry in directory order that matches without regard to case), and
// counts when it is a regular file (links followed).
struct Listing {
    struct Entry {
        std::string name, lower;
        unsigned char type;  // d_type
    };
    std::vector<Entry> entries;  // directory order
    std::unordered_map<std::string, size_t> exact, firstLower;

    // Answers false when the folder cannot be opened; entries keep readdir's order, and the maps
    // index into it.
    bool Read(const std::string& folder) {
        DIR* d = ::opendir(folder.c_str());
        if (!d) return false;
        while (const dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            entries.push_back({name, Lower(name), e->d_type});
        }
        ::closedir(d);
        for (size_t i = 0; i < entries.size(); ++i) {
            // emplace keeps the first index stored for a key, so firstLower maps each lower-cased
            // name to its earliest entry in directory order.
            exact.emplace(entries[i].name, i);
            firstLower.emplace(entries[i].lower, i);
        }
        return true;
    }
    bool HasFile(const std::string& folder, const std::string& name) const {
        // Names that are not plain, such as "a/b.js" or "..", are never looked up.
        if (!IsPlainName(name)) return false;
        // When the exact entry exists and stat succeeds, its kind decides alone: a folder under
        // the exact name answers false without trying the case-ignoring match.
        if (exact.count(name)) {
            struct stat st {};
            if (::stat((folder + "/" + name).c_str(), &st) == 0) return S_ISREG(st.st_mode);
        }
        // Otherwise the first entry whose lower-cased name matches is taken, e.g. "F1_M.JPG" for
        // "f1_m.jpg".
        const auto at = firstLower.find(Lower(name));
        return at != firstLower.end() && IsRegularFile(folder + "/" + entries[at->second].name);
    }
};

bool AllPresent(const std::string& folder, const std::string& base, std::initializer_list<const char*> suffixes) {
    for (const char* s : suffixes)
        if (FindPlainFile(folder, base + s).empty()) return false;
    return true;
}

bool AllListed(const Listing& listing, const std::string& folder, const std::string& base,
               std::initializer_list<const char*> suffixes) {
    for (const char* s : suffixes)
        if (!listing.HasFile(folder, base + s)) return false;
    return true;
}

constexpr std::initializer_list<const char*> kCardFiles = {
    ".htm",        ".ini",      ".jpg",        "_pause.jpg",  "_pause_d.jpg", "_pause_o.jpg", "_play.jpg",
    "_play_d.jpg", "_play_o.jpg", "_stop.jpg", "_stop_d.jpg", "_stop_o.jpg",  "_r.jpg",       "_s.jpg"};
constexpr std::initializer_list<const char*> kFrameFiles = {".ini", ".jpg", "_m.jpg", "_r.jpg", "_s.jpg"};

// The loading picture lives two levels above the card: <root>/card/<category>/<card>.
bool HasLoadingPicture(const std::string& cardFolder) {
    // Trailing slashes are dropped first, so "/r/card/cat1/" and "/r/card/cat1" both climb to
    // "/r". A path with fewer than two slashes answers false, and climbing all the way up looks in
    // "/".
    std::string up = cardFolder;
    while (up.size() > 1 && up.back() == '/') up.pop_back();
    for (int i = 0; i < 2; ++i) {
        const size_t slash = up.find_last_of('/');
        if (slash == std::string::npos) return false;
        up.resize(slash);
    }
    return !FindPlainFile(up.empty() ? "/" : up, "loading.gif").empty();
}

std::string Search(const std::string& folder, const std::string& ext, FileCheck check, int depth) {
    // A branch nested more than 32 folders deep ends with no hit.
    if (depth > 32) return {};
    Listing listing;
    if (!listing.Read(folder)) return {};
    // Name order without regard to case; names equal so ordered as they are.
    std::vector<size_t> order(listing.entries.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    const auto& entries = listing.entries;
    // Sorted on the lower-cased name, with ties broken by the exact name, so "A", "a2", "b" and
    // "B2" come in that order.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const auto& ea = entries[a];
        const auto& eb = entries[b];
        return ea.lower != eb.lower ? ea.lower < eb.lower : ea.name < eb.name;
    });
    bool loadingChecked = false, hasLoading = false;
    for (const size_t i : order) {
        const std::string& name = entries[i].name;
        const std::string path = folder + "/" + name;
        // d_type saves a stat for each entry; only DT_UNKNOWN falls back to lstat. A link has its
        // own type and is skipped as neither a folder nor a file.
        bool isDir = entries[i].type == DT_DIR, isFile = entries[i].type == DT_REG;
        if (entries[i].type == DT_UNKNOWN) {
            // (links are not followed: a link is neither)
            struct stat st {};
            if (::lstat(path.c_str(), &st) != 0) continue;
            isDir = S_ISDIR(st.st_mode);
            isFile = S_ISREG(st.st_mode);
        }
        if (isDir) {
            // The first hit inside a sub-folder is returned before any later entry of this folder
            // is looked at.
            if (std::string hit = Search(path, ext, check, depth + 1); !hit.empty()) return hit;
            continue;
        }
        if (!isFile) continue;
        const size_t dot = name.rfind('.');
        // The extension after the last dot is compared without case, so "C.CNT" matches "cnt".
        if (dot == std::string::npos || !platform::io::EqualsNoCase(name.substr(dot + 1), ext)) continue;
        const std::string base = name.substr(0, dot);
        if (check == FileCheck::Card) {
            if (!AllListed(listing, folder, base, kCardFiles)) continue;
            // The loading picture depends only on the folder, so it is looked up once, at the
            // first candidate in the folder.
            if (!loadingChecked) {
                hasLoading = HasLoadingPicture(folder + "/");
                loadingChecked = true;
            }
            if (!hasLoading) continue;
        }
        if (check == FileCheck::Frame && !AllListed(listing, folder, base, kFrameFiles)) continue;
        return path;
    }
    return {};
}

}  // namespace

std::string FindFirstFileOfType(const std::string& folder, const std::string& extension, FileCheck check) {
    std::string ext = extension;
    // A leading dot is removed, so ".cnt" and "cnt" search alike.
    if (ext.find('.') != std::string::npos) ext.erase(0, 1);
    if (folder.empty() || ext.empty()) return {};
    std::string root = folder;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    return Search(root, ext, check, 0);
}

bool IsCompleteCard(const std::string& contentPath) {
    const std::string folder = FolderOf(contentPath), base = BaseNameOf(contentPath);
    // Unlike the search, these checks do not require the layout file itself to exist or to be a
    // regular file.
    return !folder.empty() && AllPresent(folder, base, kCardFiles) && HasLoadingPicture(folder);
}

bool IsCompleteFrame(const std::string& contentPath) {
    const std::string folder = FolderOf(contentPath), base = BaseNameOf(contentPath);
    return !folder.empty() && AllPresent(folder, base, kFrameFiles);
}

}  // namespace card::settings
