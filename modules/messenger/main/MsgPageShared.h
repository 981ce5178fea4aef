#pragma once
// What the messenger page's own files share: child ids, commands and the busy cursor.
#include "platform/win/Cursor.h"

namespace messenger {

// The export control's hidden host and the HTML view, as children of the page.
inline constexpr int kExportHostId = 5999;
inline constexpr int kHtmlViewId = 0xE900;
// Menu commands that close the page like its "CLOSE" child.
inline constexpr unsigned kCloseCommand = 45998;
inline constexpr unsigned kCloseCommandAlt = 45999;
// The preview page's file in the temporary folder.
inline constexpr const char* kPreviewPageName = "QVPreview.htm";

// The busy cursor (the page's, else the system's wait) while a page operation runs; the
// arrow again when it ends.
class BusyCursor {
public:
    explicit BusyCursor(platform::win::HCURSOR busy) {
        platform::win::SetCursor(busy ? busy : platform::win::LoadCursor(nullptr, platform::win::IDC_WAIT));
    }
    ~BusyCursor() { Release(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
    void Release() {
        if (released_) return;
        released_ = true;
        platform::win::SetCursor(platform::win::LoadCursor(nullptr, platform::win::IDC_ARROW));
    }

private:
    bool released_ = false;
};

}  // namespace messenger
