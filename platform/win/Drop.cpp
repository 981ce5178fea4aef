// Drop handles: a table of file lists behind opaque numbers, so a stale or forged handle is
// refused rather than read.
#include "platform/win/Drop.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/win/User.h"

namespace platform::win {

namespace {

// One drop: the file names, the drop point in client coordinates and whether that point lay inside
// the client area.
struct DropData {
    std::vector<std::string> files;
    POINT point;
    bool inClient = false;
};

struct DropTable {
    std::mutex m;
    std::map<uintptr_t, DropData> drops;
    // The counter starts above zero, so a handle is never null, and it only grows, so a freed
    // number is not given out again.
    uintptr_t next = 0x4400;
};

DropTable& Drops() {
    static DropTable t;
    return t;
}

}  // namespace

namespace detail {
HDROP MakeDrop(std::vector<std::string> files, POINT client, bool inClient) {
    auto& t = Drops();
    std::lock_guard lock(t.m);
    uintptr_t id = t.next++;
    t.drops[id] = DropData{std::move(files), client, inClient};
    return reinterpret_cast<HDROP>(id);
}
}  // namespace detail

void DragAcceptFiles(HWND hwnd, BOOL accept) {
    LONG_PTR ex = GetWindowLongPtr(hwnd, GWL_EXSTYLE);
    SetWindowLongPtr(hwnd, GWL_EXSTYLE, accept ? (ex | WS_EX_ACCEPTFILES) : (ex & ~LONG_PTR(WS_EX_ACCEPTFILES)));
}

// Looks the handle up under the lock and answers 0 if it has been finished or was never made.
UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size) {
    auto& t = Drops();
    std::lock_guard lock(t.m);
    auto it = t.drops.find(reinterpret_cast<uintptr_t>(drop));
    if (it == t.drops.end()) return 0;
    const auto& files = it->second.files;
    if (index == 0xFFFFFFFFu) return UINT(files.size());
    if (index >= files.size()) return 0;
    const std::string& f = files[index];
    if (!buffer) return UINT(f.size());
    if (size == 0) return 0;
    // The copy is cut to leave room for the NUL. A 10-character name with size 5 copies 4
    // characters and returns 4.
    size_t n = std::min<size_t>(f.size(), size - 1);
    std::memcpy(buffer, f.data(), n);
    buffer[n] = '\0';
    return UINT(n);
}

BOOL DragQueryPoint(HDROP drop, POINT* point) {
    auto& t = Drops();
    std::lock_guard lock(t.m);
    auto it = t.drops.find(reinterpret_cast<uintptr_t>(drop));
    if (it == t.drops.end()) return FALSE;
    if (point) *point = it->second.point;
    return it->second.inClient ? TRUE : FALSE;
}

// Erasing an unknown number does nothing, so finishing a handle twice has no effect.
void DragFinish(HDROP drop) {
    auto& t = Drops();
    std::lock_guard lock(t.m);
    t.drops.erase(reinterpret_cast<uintptr_t>(drop));
}

}  // namespace platform::win
