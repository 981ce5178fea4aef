#pragma once
// Plain records of the templates a resource bundle holds. Styles, flags and keys stay as
// the bundle wrote them ("WS_CHILD|BS_PUSHBUTTON|0x10"); the window layer resolves them.
#include <cstdint>
#include <string>
#include <vector>

namespace platform::res {

struct ControlRecord {
    std::string className;
    int id = 0;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    std::string style, exStyle;
    std::string text;
};

struct DialogRecord {
    std::string caption;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    std::string style, exStyle;  // empty: the layer's default dialog style
    int pointSize = 8;
    std::string fontName = "MS Shell Dlg";
    std::vector<ControlRecord> controls;
};

struct MenuRecord {
    enum class Kind { Item, Separator, Popup };
    Kind kind = Kind::Item;
    std::string text;
    int id = 0;
    std::string flags;  // "GRAYED|CHECKED"
    std::vector<MenuRecord> children;  // of a popup
};

struct AcceleratorRecord {
    std::string flags;  // "VIRTKEY|CONTROL"
    std::string key;    // one character, a number or a VK_ name
    int command = 0;
};

}  // namespace platform::res
