#pragma once
// The categories of an album root: its sub-folders, each with a display name and a position
// kept in the folder's info file "_info_.ini" ([CategoryInfo] Name, Order).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace album {

struct CategoryEntry {
    std::string folder;  // full path, without a trailing '/'
    std::string name;
    uint32_t order = 0;
};

class CCategoryInfo {
public:
    static constexpr const char* kInfoFileName = "_info_.ini";
    static constexpr const char* kSection = "CategoryInfo";
    static constexpr uint32_t kUnsetOrder = 999999;
    static constexpr size_t kMaxNameLength = 254;

    // Reads the sub-folders of `root` (in name order without regard to case), sorts them by
    // Order and, when an order is unset or two are equal, numbers them 0, 1, 2, ... and
    // writes every info file. True when there is at least one category. Info files that
    // cannot be written are listed in WriteErrors() and change nothing else.
    bool Load(const std::string& root);

    size_t Count() const { return entries_.size(); }
    const CategoryEntry& At(size_t index) const { return entries_.at(index); }
    const std::vector<CategoryEntry>& Entries() const { return entries_; }
    // Index of the category whose folder is `folder` (ignoring case and a trailing '/'), or -1.
    int Find(const std::string& folder) const;
    bool NameInUse(const std::string& name) const;

    void Append(const std::string& folder, const std::string& name, uint32_t order = kUnsetOrder);
    void SetName(size_t index, const std::string& name);
    // Exchanges the folders and names of two entries; the order numbers stay with the places.
    void Exchange(size_t a, size_t b);
    void Clear() { entries_.clear(); }

    // Writes the entry's info file atomically. False (with the reason) when it cannot.
    bool WriteInfo(size_t index, std::string* error = nullptr);
    // Reasons of the writes that failed during the last Load.
    const std::vector<std::string>& WriteErrors() const { return writeErrors_; }

    // The info file of a category folder.
    static std::string InfoFilePath(const std::string& folder);

private:
    std::vector<CategoryEntry> entries_;
    std::vector<std::string> writeErrors_;
};

}  // namespace album
