#include "album/control/AlbumIdentity.h"

namespace album {

platform::dispatch::TypeLibInfo AlbumTypeLib() {
    return {kAlbumLibid,
            1,
            0,
            0x409,
            "album ActiveX Control module",
            {{kAlbumDispatchIid, "_DAlbum"}, {kAlbumEventsIid, "_DAlbumEvents"}}};
}

platform::dispatch::ClassInfo AlbumClass() {
    platform::dispatch::ClassInfo c;
    c.clsid = kAlbumClsid;
    c.helpString = "Album Control";
    c.progId = kAlbumProgId;
    c.typeName = "Album Control";
    c.libid = kAlbumLibid;
    // Set client site first, activate when visible, inside-out, cannot link inside,
    // recompose on resize.
    c.miscStatus = 0x20191;
    return c;
}

}  // namespace album
