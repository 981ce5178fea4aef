#pragma once
// Finds what a UI script names on the screen: a child of the skinned panels shown under a
// window (the page, its open sub-page, the panels inside them), the topmost panel first.
#include <string>

#include "platform/win/WinTypes.h"

namespace panel {
class CContent;
}

namespace mainapp::uiscript {

struct PanelChild {
    platform::win::HWND window = nullptr;  // its response window; null when no panel has it
    bool clickable = false;                 // shown and enabled
    bool shown = false;
    panel::CContent* panel = nullptr;       // the panel it is a child of
    int index = -1;                         // its index there
};

// The child `name` (any case) of the visible panels of root's tree, root included. Panels
// made later stand over earlier ones (a sub-page over its page), so they are asked first;
// a shown, enabled child wins over a hidden one of the same name.
PanelChild FindPanelChild(platform::win::HWND root, const std::string& name);

}  // namespace mainapp::uiscript
