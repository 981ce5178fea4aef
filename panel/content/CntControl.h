#pragma once
// The control part of a child: its kind and the control object.
#include <cstdint>

namespace panel {

class CCntControlObject;

// Kinds of control parts.
enum CntControlKind : int32_t {
    kCntControlNone = 0,
    kCntControlSlider = 3,        // sliders and tracks
    kCntControlDropDown = 5,      // a drop-down with a list popup
    kCntControlBackground = 6,    // a control with painted backgrounds
    kCntControlPopupClick = 8,    // a child that opens a list popup on click
    kCntControlPopupFocus = 9,    // a list popup closed by focus loss, Enter, Escape or Space
    kCntControlPlain = 10,        // a control without painted backgrounds
};

struct CCntControl {
    int32_t kind = kCntControlNone;
    CCntControlObject* object = nullptr;
};

}  // namespace panel
