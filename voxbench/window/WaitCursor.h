#pragma once
// The wait cursor while an editor with a window works; the cursor shown before comes back
// when the scope ends. Without a window nothing changes.
#include "platform/win/Cursor.h"

namespace voxbench::window {

class WaitCursor {
public:
    explicit WaitCursor(bool windowed) {
        if (windowed) {
            previous_ = platform::win::SetCursor(platform::win::LoadCursor(nullptr, platform::win::IDC_WAIT));
            active_ = true;
        }
    }
    ~WaitCursor() {
        if (active_)
            platform::win::SetCursor(previous_ ? previous_ : platform::win::LoadCursor(nullptr, platform::win::IDC_ARROW));
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    platform::win::HCURSOR previous_ = nullptr;
    bool active_ = false;
};

}  // namespace voxbench::window
