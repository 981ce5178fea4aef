#pragma once
// The look of a list popup (drop-downs and drop menus): drawn from a control skin's list
// pieces (the list frame, its background, the text area and, when the lines do not all fit,
// the scroll bar with its thumb), or in flat colours when there is no skin.
#include <string>
#include <vector>

#include "panel/content/ControlPreload.h"
#include "platform/win/WinTypes.h"

namespace panel {

struct ListPaint {
    const std::vector<std::string>* lines = nullptr;
    int top = 0;        // first line shown
    int selected = -1;  // highlighted line, -1 none
    int lineHeight = 18;
    int padding = 4;  // text inset from the text area's left
    platform::win::HFONT font = nullptr;
    platform::win::COLORREF text = 0, selectedBack = 0xC0C0C0, back = 0xFFFFFF;
};

// True when `skin` has the list frame and text pieces and a background bitmap to draw them from.
bool HasListLook(const CControlPreload* skin);
// What the skin's frame adds around the text area (width, height); 0 without a list look.
// `scroll`: with the scroll bar column.
platform::win::SIZE ListFrameExtra(const CControlPreload* skin, bool scroll);
// Height of the skin's text area piece (0 without a list look).
int ListTextHeight(const CControlPreload* skin);
// The rectangle the lines are drawn in, inside a popup's client rectangle.
platform::win::RECT ListTextArea(const CControlPreload* skin, const platform::win::RECT& client, bool scroll);
// Draws the list into `dc` over `client`; the scroll bar appears when the lines do not all fit.
void PaintList(platform::win::HDC dc, const platform::win::RECT& client, const CControlPreload* skin,
               const ListPaint& p);

}  // namespace panel
