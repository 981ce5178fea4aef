#pragma once
// A resource bundle: the data that stands in for an outside resource library. A bundle is
// a folder holding "resources.txt" and the picture files it names; never code.
//
//   [Strings]            <id>=<text>  (\n, \t and \\ are escapes)
//   [Bitmaps] [Icons] [Cursors]       <id>=<file name relative to the folder>
//   [Dialog <id>]        caption=, rect=x,y,cx,cy, style=, exstyle=, font=<points>,<face>,
//                        control=<class>,<id>,<x>,<y>,<cx>,<cy>,<style>,<exstyle>,<text>
//   [Menu <id>]          popup=<text>, item=<id>,<flags>,<text>, separator=, end=
//   [Accelerators <id>]  key=<flags>,<key>,<command>
//
// Ids run from 0 to 65535. A malformed line or section is left out and noted in
// problems(); the rest of the bundle stays usable. Module built-in tables use the same
// text, given in memory.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/res/ResourceRecords.h"

namespace platform::res {

enum class FileKind { Bitmap, Icon, Cursor };

class ResourceBundle {
public:
    static constexpr const char* kIndexName = "resources.txt";
    static constexpr uint64_t kMaxIndexBytes = 4u << 20;

    // Reads the bundle of a folder; nothing (and a one-line reason) when the folder or its
    // index cannot be read.
    static std::optional<ResourceBundle> Open(const std::string& folder, std::string* error = nullptr);
    // A bundle from text; named files are looked up in `folder` (may be empty: none).
    static ResourceBundle FromText(std::string_view text, const std::string& folder = {},
                                   const std::string& origin = "built-in");

    const std::string* String(uint32_t id) const;
    // The full path of an existing file of that kind and id, found without regard to case.
    std::optional<std::string> FilePath(FileKind kind, uint32_t id) const;
    const DialogRecord* Dialog(uint32_t id) const;
    const std::vector<MenuRecord>* Menu(uint32_t id) const;
    const std::vector<AcceleratorRecord>* Accelerators(uint32_t id) const;

    const std::string& folder() const { return folder_; }
    const std::vector<std::string>& problems() const { return problems_; }
    size_t stringCount() const { return strings_.size(); }

private:
    friend class BundleParser;
    std::string folder_;
    std::map<uint32_t, std::string> strings_;
    std::map<uint32_t, std::string> files_[3];
    std::map<uint32_t, DialogRecord> dialogs_;
    std::map<uint32_t, std::vector<MenuRecord>> menus_;
    std::map<uint32_t, std::vector<AcceleratorRecord>> accelerators_;
    std::vector<std::string> problems_;
};

// When a module takes a string from its own table instead of the resource library's.
enum class StringFallback {
    EmptyOrStar,        // the library's text is missing, empty or exactly "*"
    MissingOrStarStart  // the library's text is missing or begins with "*"
};
bool UsesOwnString(const std::string* libraryText, StringFallback rule);

// A module's strings: the resource library's (may be absent) over the module's own table.
std::string LookUpString(const ResourceBundle* library, const ResourceBundle& own, uint32_t id, StringFallback rule);

}  // namespace platform::res
