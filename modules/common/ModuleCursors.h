#pragma once
// A module's cursors by resource id: the resource library's (QVZOResource) first, the
// module's own pictures when the library is missing or lacks one. Each is loaded on first
// use, kept, and destroyed with the set.
#include <cstdint>
#include <map>
#include <span>
#include <string>

#include "platform/win/Cursor.h"

namespace modules {

class ModuleCursors {
public:
    // The bytes of the module's own .cur file of an id (empty when it has none).
    using OwnPictures = std::span<const uint8_t> (*)(unsigned id);

    // library: the resource library (may be null); ownName names the module's own cursors
    // ("<ownName> cursor <id>", what CursorName answers for them).
    ModuleCursors(platform::win::HINSTANCE library, OwnPictures own, std::string ownName);
    ~ModuleCursors();
    ModuleCursors(const ModuleCursors&) = delete;
    ModuleCursors& operator=(const ModuleCursors&) = delete;

    // The cursor of that id; null when neither source has it.
    platform::win::HCURSOR Get(unsigned id);
    // The cursor of that id, else the system shape given.
    platform::win::HCURSOR Get(unsigned id, const char* systemShape);

private:
    platform::win::HINSTANCE library_;
    OwnPictures own_;
    std::string ownName_;
    std::map<unsigned, platform::win::HCURSOR> loaded_;
};

}  // namespace modules
