/*
 * Fills the registration records of the export control: its type library with its two dispatch
 * interfaces, the control class and its property page class.
 */
#include "exportcontrol/control/QvPackIdentity.h"

namespace exportcontrol {

platform::dispatch::TypeLibInfo QvPackTypeLib() {
    // Version 1.0 of the library.
    return {kQvPackLibid,
            1,
            0,
            0x409,
            "Parlamo Export Object Control module",
            {{kQvPackDispatchIid, "_DQvPack"}, {kQvPackEventsIid, "_DQvPackEvents"}}};
}

platform::dispatch::ClassInfo QvPackClass() {
    platform::dispatch::ClassInfo c;
    c.clsid = kQvPackClsid;
    c.helpString = "QVEO Control";
    c.progId = kQvPackProgId;
    c.typeName = "QVEO Control";
    c.libid = kQvPackLibid;
    c.miscStatus = kQvPackMiscStatus;
    return c;
}

platform::dispatch::ClassInfo QvPackPropPageClass() {
    platform::dispatch::ClassInfo c;
    c.clsid = kQvPackPropPageClsid;
    c.helpString = "QVEO Property Page";
    c.progId = kQvPackPropPageProgId;
    c.typeName = "QVEO Property Page";
    // The page is registered as neither a control nor insertable, unlike the control class, which
    // keeps the record's other defaults.
    c.control = false;
    c.insertable = false;
    return c;
}

}  // namespace exportcontrol
