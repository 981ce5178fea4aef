/*
 * Builds fresh copies of the control-skin mapping table. Each name in kControlSkinNames gets an
 * optional row whose code is its index, and an end row with no name follows. The name order must
 * match ControlSkinCode, because a code is its row.
 */
#include "panel/content/ControlMapping.h"

namespace panel {

static const char* const kControlSkinNames[kControlSkinRows] = {
    "#LIST",  "#LISTBK", "#LISTTX", "#LISTSC", "#SCROLL", "SCRUP",  "_SCRUP",   "SCRDN",     "_SCRDN",
    "#SCRROLL", "SCRBTN", "_SCRBTN", "#TITLE", "#THEAD",  "#TBODY", "TCLOSE",   "_TCLOSE",   "#DIALOG",
    "#DIALOGBK", "BTNOK", "_BTNOK",  "BTNNO",  "_BTNNO",  "BTNCAN", "_BTNCAN",  "BTN",       "_BTN"};

const char* ControlSkinName(int code) {
    // A negative code, or kControlSkinRows and above, gives null.
    return code >= 0 && code < kControlSkinRows ? kControlSkinNames[code] : nullptr;
}

ControlMappingTable MakeControlMapping() {
    ControlMappingTable t{};
    for (int i = 0; i < kControlSkinRows; ++i) t[i] = CCntMapping{i, kControlSkinNames[i], kMappingOptional};
    // The end row fills the last slot, index kControlSkinRows.
    t[kControlSkinRows] = CCntMapping{kMappingEnd, nullptr, 0};
    return t;
}

}  // namespace panel
