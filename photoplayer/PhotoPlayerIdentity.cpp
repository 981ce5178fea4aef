#include "photoplayer/PhotoPlayerIdentity.h"

namespace photoplayer {

platform::dispatch::TypeLibInfo PhotoPlayerTypeLib() {
    return {kPhotoPlayerLibid,
            1,
            0,
            0x409,
            "Photo Player Control module",
            {{kPhotoPlayerDispatchIid, "_DPhotoPlayer"}, {kPhotoPlayerEventsIid, "_DPhotoPlayerEvents"}}};
}

platform::dispatch::ClassInfo PhotoPlayerClass() {
    platform::dispatch::ClassInfo c;
    c.clsid = kPhotoPlayerClsid;
    c.helpString = "Photo Player Control";
    c.progId = kPhotoPlayerProgId;
    c.typeName = "Photo Player Control";
    c.libid = kPhotoPlayerLibid;
    // Set client site first, activate when visible, inside-out, cannot link inside,
    // recompose on resize.
    c.miscStatus = 0x20191;
    return c;
}

}  // namespace photoplayer
