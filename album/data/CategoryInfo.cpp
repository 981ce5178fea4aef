/*
 * Lists the category folders of an album root and keeps each one's display name and position,
 * reading and writing them through the folder's info file. Load rebuilds the whole list from the
 * disk and may rewrite every info file; Append, SetName and Exchange change only the list in
 * memory until WriteInfo is called for an entry. Entries are kept in display order, and Find, At
 * and the indexes given to WriteInfo all refer to that order.
 */
#include "album/data/CategoryInfo.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/io/IniFile.h"
#include "platform/io/Paths.h"

namespace fs = std::filesystem;

namespace album {

namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Keeps a single "/" so the root folder is not turned into an empty path.
std::string WithoutTrailingSlash(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

}  // namespace

std::string CCategoryInfo::InfoFilePath(const std::string& folder) {
    return WithoutTrailingSlash(folder) + "/" + kInfoFileName;
}

bool CCategoryInfo::Load(const std::string& root) {
    entries_.clear();
    writeErrors_.clear();
    std::vector<std::string> names;
    std::error_code ec;
    // A listing error ends the loop quietly; with no folder found, Load answers false.
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        // is_directory follows links, so the symlink test is what keeps linked folders out.
        if (!it->is_directory(typeError) || it->is_symlink(typeError)) continue;
        names.push_back(it->path().filename().string());
    }
    // Names equal without regard to case fall back to plain byte order ("A" before "a"), so the
    // listing order is always the same.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string la = Lower(a), lb = Lower(b);
        return la != lb ? la < lb : a < b;
    });
    const std::string base = WithoutTrailingSlash(root);
    for (const std::string& name : names) {
        CategoryEntry e;
        e.folder = base + "/" + name;
        platform::io::IniFile ini;
        ini.Load(InfoFilePath(e.folder));
        e.name = ini.GetString(kSection, "Name", name);
        // A Name key that is present but empty also falls back to the folder name.
        if (e.name.empty()) e.name = name;
        if (e.name.size() > kMaxNameLength) e.name.resize(kMaxNameLength);
        // At most nine characters are parsed, so any digit string stays within int: "1234567890"
        // reads as 123456789. The default "999999" makes a missing Order equal to kUnsetOrder.
        const std::string order = ini.GetString(kSection, "Order", "999999").substr(0, 9);
        e.order = static_cast<uint32_t>(std::atoi(order.c_str()));
        entries_.push_back(std::move(e));
    }
    // A stable sort keeps the name order among equal orders, so equal orders end up adjacent and
    // the check below only has to compare neighbours.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const CategoryEntry& a, const CategoryEntry& b) { return a.order < b.order; });
    bool renumber = false;
    for (size_t i = 0; i < entries_.size(); ++i) {
        // For example, orders 0, 2, 2 or 0, 999999 make every entry renumbered 0, 1, 2, ... in its
        // sorted place, and every info file is rewritten.
        if (entries_[i].order == kUnsetOrder) renumber = true;
        if (i > 0 && entries_[i].order == entries_[i - 1].order) renumber = true;
    }
    if (renumber) {
        for (size_t i = 0; i < entries_.size(); ++i) {
            entries_[i].order = static_cast<uint32_t>(i);
            std::string why;
            // A failed write keeps the new number in memory; only its reason is recorded.
            if (!WriteInfo(i, &why)) writeErrors_.push_back(why);
        }
    }
    return !entries_.empty();
}

int CCategoryInfo::Find(const std::string& folder) const {
    // The stored folders never end in '/', so the request is trimmed the same way before
    // comparing.
    const std::string want = WithoutTrailingSlash(folder);
    for (size_t i = 0; i < entries_.size(); ++i)
        if (platform::io::EqualsNoCase(entries_[i].folder, want)) return static_cast<int>(i);
    return -1;
}

bool CCategoryInfo::NameInUse(const std::string& name) const {
    // Compared exactly, case included, unlike Find.
    return std::any_of(entries_.begin(), entries_.end(), [&](const CategoryEntry& e) { return e.name == name; });
}

void CCategoryInfo::Append(const std::string& folder, const std::string& name, uint32_t order) {
    CategoryEntry e;
    e.folder = WithoutTrailingSlash(folder);
    // Names are cut to kMaxNameLength here and in SetName, just as Load cuts the names it reads.
    e.name = name.substr(0, kMaxNameLength);
    e.order = order;
    entries_.push_back(std::move(e));
}

void CCategoryInfo::SetName(size_t index, const std::string& name) {
    entries_.at(index).name = name.substr(0, kMaxNameLength);
}

// The order numbers stay at their indexes, so swapping two neighbours and writing both entries
// exchanges their positions on the disk.
void CCategoryInfo::Exchange(size_t a, size_t b) {
    std::swap(entries_.at(a).folder, entries_.at(b).folder);
    std::swap(entries_.at(a).name, entries_.at(b).name);
}

bool CCategoryInfo::WriteInfo(size_t index, std::string* error) {
    if (index >= entries_.size()) {
        if (error) *error = "no category " + std::to_string(index);
        return false;
    }
    const CategoryEntry& e = entries_[index];
    std::string why;
    const bool ok = platform::io::UpdateProfile(
        InfoFilePath(e.folder),
        [&](platform::io::IniFile& ini) {
            ini.SetString(kSection, "Name", e.name);
            ini.SetString(kSection, "Order", std::to_string(e.order));
        },
        &why);
    if (!ok && error) *error = InfoFilePath(e.folder) + ": " + why;
    return ok;
}

}  // namespace album
