// Coordinate mapping of device contexts: graphics mode, world transform (identity only),
// window origin and the conversions between device and logical points.
#include "platform/win/Gdi.h"
#include "platform/win/GdiInternal.h"
#include "platform/win/Internal.h"

namespace platform::win {
using namespace detail;

namespace {

// Compares all six fields exactly, with no tolerance; only a matrix that passes is ever accepted
// as a world transform.
bool isIdentity(const XFORM& x) {
    return x.eM11 == 1 && x.eM12 == 0 && x.eM21 == 0 && x.eM22 == 1 && x.eDx == 0 && x.eDy == 0;
}

}  // namespace

// Returns the previous mode. Returns 0, leaving the device context unchanged, when the handle is
// unknown or the mode is neither GM_COMPATIBLE nor GM_ADVANCED.
int SetGraphicsMode(HDC h, int mode) {
    std::lock_guard lock(S().m);
    DeviceContext* dc = Dc(h);
    if (!dc || (mode != GM_COMPATIBLE && mode != GM_ADVANCED)) return 0;
    const int old = dc->st.graphicsMode;
    dc->st.graphicsMode = mode;
    return old;
}

int GetGraphicsMode(HDC h) {
    std::lock_guard lock(S().m);
    DeviceContext* dc = Dc(h);
    return dc ? dc->st.graphicsMode : 0;
}

BOOL ModifyWorldTransform(HDC h, const XFORM* xform, DWORD mode) {
    std::lock_guard lock(S().m);
    DeviceContext* dc = Dc(h);
    // As in GDI, the world transform can only be touched in GM_ADVANCED.
    if (!dc || dc->st.graphicsMode != GM_ADVANCED) return FALSE;
    // Nothing is stored for any mode. MWT_IDENTITY just succeeds, and a multiply succeeds only
    // when the given matrix is the identity, since that leaves the transform as it was.
    if (mode == MWT_IDENTITY) return TRUE;
    if (mode != MWT_LEFTMULTIPLY && mode != MWT_RIGHTMULTIPLY) return FALSE;
    return xform && isIdentity(*xform) ? TRUE : FALSE;
}

BOOL GetWorldTransform(HDC h, XFORM* xform) {
    std::lock_guard lock(S().m);
    if (!Dc(h) || !xform) return FALSE;
    *xform = XFORM{};
    return TRUE;
}

BOOL SetWindowOrgEx(HDC h, int x, int y, POINT* old) {
    std::lock_guard lock(S().m);
    DeviceContext* dc = Dc(h);
    if (!dc) return FALSE;
    if (old) *old = dc->st.windowOrg;
    // st.viewportOrg holds the net offset, the viewport origin minus the window origin. Recovering
    // the viewport origin first means only the window part changes. Example: offset 10 and window
    // origin 0, then x = 5, give viewport 10 and a new offset of 5, so logical 5 still maps to
    // device 10.
    const POINT viewport{dc->st.viewportOrg.x + dc->st.windowOrg.x, dc->st.viewportOrg.y + dc->st.windowOrg.y};
    dc->st.windowOrg = {x, y};
    dc->st.viewportOrg = {viewport.x - x, viewport.y - y};
    return TRUE;
}

BOOL GetWindowOrgEx(HDC h, POINT* p) {
    std::lock_guard lock(S().m);
    DeviceContext* dc = Dc(h);
    if (!dc || !p) return FALSE;
    *p = dc->st.windowOrg;
    return TRUE;
}

BOOL DPtoLP(HDC h, POINT* points, int count) {
    std::lock_guard lock(S().m);
    DeviceContext* dc = Dc(h);
    // A null array is accepted only with a count of 0; negative counts fail.
    if (!dc || (!points && count > 0) || count < 0) return FALSE;
    // A pure translation by the net offset, with no scaling.
    for (int i = 0; i < count; ++i) {
        points[i].x -= dc->st.viewportOrg.x;
        points[i].y -= dc->st.viewportOrg.y;
    }
    return TRUE;
}

BOOL LPtoDP(HDC h, POINT* points, int count) {
    std::lock_guard lock(S().m);
    DeviceContext* dc = Dc(h);
    if (!dc || (!points && count > 0) || count < 0) return FALSE;
    for (int i = 0; i < count; ++i) {
        points[i].x += dc->st.viewportOrg.x;
        points[i].y += dc->st.viewportOrg.y;
    }
    return TRUE;
}

}  // namespace platform::win
