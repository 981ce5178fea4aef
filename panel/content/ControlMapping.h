#pragma once
// The 27 optional rows that find the pieces of a control skin (lists, scroll bars, title
// bar, dialog frame and buttons), codes 0 to 26, and the end row.
#include <array>

#include "panel/content/CntMapping.h"

namespace panel {

enum ControlSkinCode {
    kSkinList, kSkinListBk, kSkinListTx, kSkinListSc, kSkinScroll, kSkinScrUp, kSkinScrUpImg, kSkinScrDn,
    kSkinScrDnImg, kSkinScrRoll, kSkinScrBtn, kSkinScrBtnImg, kSkinTitle, kSkinTHead, kSkinTBody, kSkinTClose,
    kSkinTCloseImg, kSkinDialog, kSkinDialogBk, kSkinBtnOk, kSkinBtnOkImg, kSkinBtnNo, kSkinBtnNoImg,
    kSkinBtnCan, kSkinBtnCanImg, kSkinBtn, kSkinBtnImg,
    kControlSkinRows
};

inline constexpr int kControlMappingSize = kControlSkinRows + 1;
using ControlMappingTable = std::array<CCntMapping, kControlMappingSize>;

// A fresh copy of the table (every row optional, unbound).
ControlMappingTable MakeControlMapping();
const char* ControlSkinName(int code);

}  // namespace panel
