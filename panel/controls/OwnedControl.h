#pragma once
// A control object that reports to an owner interface and may have a window of its own:
// the base of wrapped control windows and of list popups.
#include "panel/content/CntControlObject.h"
#include "panel/controls/CntControlInterface.h"

namespace panel {

class COwnedControl : public CCntControlObject {
public:
    COwnedControl(CCntControlInterface* owner, platform::win::HWND window) : m_owner(owner), m_window(window) {}
    CCntControlInterface* Owner() const { return m_owner; }
    platform::win::HWND ControlWindow() const { return m_window; }
    // The control lost the focus (a drop-down closes its list here).
    virtual void FocusLost() {}
    // Repaints the control window at once.
    void RepaintNow(bool erase) const;

protected:
    CCntControlInterface* m_owner = nullptr;
    platform::win::HWND m_window = nullptr;
};

}  // namespace panel
