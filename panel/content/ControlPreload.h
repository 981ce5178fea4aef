#pragma once
// A control skin: a preload and its own copy of the control mapping table, bound to it.
#include "panel/content/CntPreload.h"
#include "panel/content/ControlMapping.h"

namespace panel {

struct CControlPreload {
    CCntPreload* preload = nullptr;
    CCntMapping* mapping = nullptr;  // kControlMappingSize rows
};

}  // namespace panel
