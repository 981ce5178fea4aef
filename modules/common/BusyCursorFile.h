#pragma once
// A module's busy cursor: the animated "Content/Waiting.ANI" of the program folder (found
// without regard to case), else the system's wait cursor. Reload reads the file again and
// puts the new cursor in place of the old one, also on screen when the old one showed.
#include <string>

#include "platform/win/Cursor.h"

namespace modules {

class BusyCursorFile {
public:
    static constexpr const char* kFileName = "Content/Waiting.ANI";

    explicit BusyCursorFile(std::string programFolder);
    ~BusyCursorFile();
    BusyCursorFile(const BusyCursorFile&) = delete;
    BusyCursorFile& operator=(const BusyCursorFile&) = delete;

    void Reload();
    platform::win::HCURSOR get() const { return cursor_; }
    // Whether the cursor came from the file (not the system's).
    bool fromFile() const { return own_; }

private:
    std::string programFolder_;
    platform::win::HCURSOR cursor_ = nullptr;
    bool own_ = false;
};

}  // namespace modules
