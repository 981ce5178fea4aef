#pragma once
// A module's busy cursor: the animated "Content/Waiting.ANI" of the program folder (found
// without regard to case), else the system's wait cursor. Reload reads the file again when
// it changed (another file, size or time), came or went, and puts the new cursor in place
// of the old one, also on screen when the old one showed; an unchanged file keeps its
// cursor, so that one on screen goes on animating.
#include <cstdint>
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
    // What the cursor was read from: the file, its size and modification time.
    std::string file_;
    uintmax_t size_ = 0;
    int64_t time_ = 0;
};

}  // namespace modules
