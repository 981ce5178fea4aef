/*
 * Sets and reads a panel child's checked state; ShowPressed reports 0, changing nothing, when the
 * index names no child.
 */
#include "modules/messenger/main/ButtonPress.h"

namespace messenger {

int ShowPressed(panel::CContent& content, int index, bool pressed) {
    if (!content.GetChild(index)) return 0;
    content.SetChildChecked(index, pressed ? 1 : 0);
    return 1;
}

bool IsPressed(const panel::CContent& content, int index) { return content.IsChildChecked(index) != 0; }

}  // namespace messenger
