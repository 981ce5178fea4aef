/*
 * Ties a child window to its owning content and child index through a CntWindowTag, allocated with
 * new and stored in the window's GWLP_USERDATA. A tag counts only when its tag field equals
 * kCntWindowTag, so user data set by anything else is ignored. Tagging first frees any tag already
 * there, and untagging clears the user data before deleting.
 */
#include "panel/content/CntWindowTag.h"
#include "platform/win/User.h"

namespace panel {

using namespace platform::win;

void TagChildWindow(HWND hwnd, CContent* owner, int index) {
    if (!hwnd) return;
    UntagChildWindow(hwnd);
    // The index is kept in 16 bits, and kMaxContentChildren (1024) stays within that range.
    auto* tag = new CntWindowTag{owner, int16_t(index), kCntWindowTag};
    SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(tag));
}

CntWindowTag* ChildWindowTag(HWND hwnd) {
    // Null and destroyed handles give null before the user data is read.
    if (!hwnd || !IsWindow(hwnd)) return nullptr;
    auto* tag = reinterpret_cast<CntWindowTag*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    return tag && tag->tag == kCntWindowTag ? tag : nullptr;
}

void UntagChildWindow(HWND hwnd) {
    CntWindowTag* tag = ChildWindowTag(hwnd);
    if (!tag) return;
    // The user data is cleared before the delete, so no procedure finds a freed tag.
    SetWindowLongPtr(hwnd, GWLP_USERDATA, 0);
    delete tag;
}

}  // namespace panel
