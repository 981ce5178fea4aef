#pragma once
// What the owner of a control in a panel child implements: it is given the backgrounds
// painted under the control and told of the control's commands, notices and other messages.
// Every operation's base answers 0 and does nothing.
#include "panel/content/CntControl.h"
#include "platform/win/WinTypes.h"

namespace panel {

class CCntControlInterface {
public:
    virtual void InitBackground(int which, platform::win::HBITMAP bitmap);  // 0 normal, 1 face
    virtual int OnCntDrawItem(CCntControl* control, platform::win::DRAWITEMSTRUCT** item);
    virtual int OnCntMeasureItem(CCntControl* control, platform::win::MEASUREITEMSTRUCT** item);
    virtual int OnCntCompareItem(CCntControl* control, platform::win::COMPAREITEMSTRUCT** item);
    virtual int OnCntDeleteItem(CCntControl* control, platform::win::DELETEITEMSTRUCT** item);
    virtual int OnCntMisc(CCntControl* control, platform::win::UINT message, platform::win::WPARAM w,
                          platform::win::LPARAM l);
    virtual int OnCntCommand(CCntControl* control, unsigned short code, unsigned short id, platform::win::HWND window);
    virtual int OnCntNotify(CCntControl* control, int id, platform::win::NMHDR* header);

protected:
    // Owners are never deleted through this interface.
    ~CCntControlInterface() = default;
};

}  // namespace panel
