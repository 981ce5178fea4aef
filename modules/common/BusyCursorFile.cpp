/*
 * Keeps one busy cursor handle for a program folder. Reload compares the file it finds by path,
 * size and write time with the file it last loaded, and only on a change loads the cursor again,
 * falling back to the system wait cursor. Handles loaded from a file are owned and destroyed here;
 * the system cursor is not.
 */
#include "modules/common/BusyCursorFile.h"

#include <filesystem>

#include "platform/io/UserFolders.h"

namespace modules {

namespace win = platform::win;

BusyCursorFile::BusyCursorFile(std::string programFolder) : programFolder_(std::move(programFolder)) { Reload(); }

BusyCursorFile::~BusyCursorFile() {
    if (!own_) return;
    // An owned cursor still on screen is swapped for the system wait cursor before it is
    // destroyed.
    if (win::GetCursor() == cursor_) win::SetCursor(win::LoadCursor(nullptr, win::IDC_WAIT));
    win::DestroyCursor(cursor_);
}

void BusyCursorFile::Reload() {
    const std::string file = programFolder_.empty() ? std::string() : platform::io::FindInFolder(programFolder_, kFileName);
    std::error_code ec;
    const uintmax_t size = file.empty() ? 0 : std::filesystem::file_size(file, ec);
    const int64_t time =
        file.empty() || ec ? 0 : int64_t(std::filesystem::last_write_time(file, ec).time_since_epoch().count());
    // Because cursor_ starts null, the first call always loads.
    if (cursor_ && file == file_ && size == size_ && time == time_) return;
    file_ = file, size_ = size, time_ = time;
    win::HCURSOR fresh = file.empty() ? nullptr : win::LoadCursorFromFile(file);
    const bool own = fresh != nullptr;
    if (!fresh) fresh = win::LoadCursor(nullptr, win::IDC_WAIT);
    const win::HCURSOR old = cursor_;
    const bool oldOwn = own_;
    cursor_ = fresh;
    own_ = own;
    if (old && old != fresh && win::GetCursor() == old) win::SetCursor(fresh);
    if (oldOwn && old != fresh) win::DestroyCursor(old);
}

}  // namespace modules
