/*
 * Creates an image window over a child's response window: same parent, same position and size. It
 * is tagged with this content and the child index, then shown without activation. Without
 * reparent, only placeholder and static kinds get one. With reparent, any kind does, and the
 * response window moves inside the image at its top-left corner.
 */
#include "panel/content/CntWindowTag.h"
#include "panel/content/Content.h"
#include "platform/win/User.h"

namespace panel {

using namespace platform::win;

int CContent::CreateCustomImage(int index, int reparent) {
    CNTCHILD* c = GetChild(index);
    // Gives 0 when there is no child or no response window, or when an image already exists, so a
    // second call makes no second window.
    if (!c || !c->hResp || c->hImage) return 0;
    const char k = c->kind();
    if (!(k == kKindPlaceholder || k == kKindStatic || k == kKindStatic2) && !reparent) return 0;
    HWND parent = GetParent(c->hResp);
    RECT r{};
    GetWindowRect(c->hResp, &r);
    POINT p{r.left, r.top};
    // GetWindowRect gives screen coordinates; they are converted to the parent's client area.
    // Without a parent they stay as screen coordinates.
    if (parent) ScreenToClient(parent, &p);
    HWND image = CreateWindowEx(0, kImageClass, "", WS_CHILD, p.x, p.y, r.right - r.left, r.bottom - r.top, parent,
                                nullptr, ContentInstance(), nullptr);
    if (!image) return 0;
    c->hImage = image;
    if (reparent) {
        SetParent(c->hResp, image);
        // After SetParent, the response window is placed at 0,0 inside the image, keeping its size
        // and z-order.
        SetWindowPos(c->hResp, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        c->insideImage = 1;
    }
    TagChildWindow(image, this, index);
    ShowWindow(image, SW_SHOWNA);
    c->state = 0;
    return 1;
}

}  // namespace panel
