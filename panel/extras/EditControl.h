#pragma once
// An edit field in a panel child: the window layer's EDIT over the child's background,
// driven through the wrapper's operations (callers send it their text limit).
#include <string>

#include "panel/controls/CntWndControl.h"

namespace panel {

class CCntEditControl : public CCntWndControl {
public:
    using CCntWndControl::CCntWndControl;
    std::string GetText() const;
    void SetText(const char* text);
};

}  // namespace panel
