#pragma once
// The object behind a child's control part (a wrapped control window, a list popup...):
// deleted with the child, told when the child is enabled or disabled.
#include "platform/win/WinTypes.h"

namespace panel {

class CCntControlObject {
public:
    virtual ~CCntControlObject() = default;
    virtual void Enable(platform::win::BOOL) {}
};

}  // namespace panel
