#pragma once
// Shows a toggle ('%') or group ('@') button of a panel pressed or released, as a click
// leaves it; pressing a group button releases the other buttons of its group.
#include "panel/content/Content.h"

namespace messenger {

// 0 when the panel has no such child.
int ShowPressed(panel::CContent& content, int index, bool pressed);
bool IsPressed(const panel::CContent& content, int index);

}  // namespace messenger
