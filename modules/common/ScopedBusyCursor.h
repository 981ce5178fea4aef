#pragma once
// Shows a busy cursor (the given one, else the system's wait cursor) until the scope ends,
// then the cursor shown before.
#include "platform/win/Cursor.h"

namespace modules {

class ScopedBusyCursor {
public:
    explicit ScopedBusyCursor(platform::win::HCURSOR busy = nullptr)
        : old_(platform::win::SetCursor(busy ? busy : platform::win::LoadCursor(nullptr, platform::win::IDC_WAIT))) {}
    ~ScopedBusyCursor() { platform::win::SetCursor(old_); }
    ScopedBusyCursor(const ScopedBusyCursor&) = delete;
    ScopedBusyCursor& operator=(const ScopedBusyCursor&) = delete;

private:
    platform::win::HCURSOR old_;
};

}  // namespace modules
