#pragma once
// One button row of a skinned message box.
#include <cstdint>

namespace panel {

struct MSGBUTTONLIST {
    int32_t id = 0;        // the box's result when this button is chosen
    char name[64] = {};    // the button child's name (at most 9 significant characters)
    int32_t image = 0;     // 0 the OK picture, 1 the No picture, 2 the Cancel picture, 3 plain
    int32_t isDefault = 0; // 1: Enter chooses this button
};

inline constexpr int kMaxMessageButtons = 5;

}  // namespace panel
