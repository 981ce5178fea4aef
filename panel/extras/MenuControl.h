#pragma once
// A drop menu of a panel child: a list of items shown below the child in a popup and
// chosen in a modal loop that hands every message to the thread's message filter first.
#include <string>
#include <vector>

#include "panel/content/ControlPreload.h"
#include "panel/controls/OwnedControl.h"
#include "platform/win/WinTypes.h"

namespace panel {

class CContent;

class CCntMenuControl : public COwnedControl {
public:
    CCntMenuControl(CContent* content, int anchor, int below, CCntControlInterface* owner);
    ~CCntMenuControl() override;
    CCntMenuControl(const CCntMenuControl&) = delete;
    CCntMenuControl& operator=(const CCntMenuControl&) = delete;

    // The items' font (face, size in tenths as the panel's fonts).
    virtual void SetFont(const char* face, int size);
    // Inserts an item before `position` (past the end or negative: appended); its index.
    int AddItem(int position, const char* text, platform::win::HBITMAP bitmap, int id, int flags);
    // Text, selected line's background and the menu's background.
    void SetColor(platform::win::COLORREF text, platform::win::COLORREF selected, platform::win::COLORREF background);
    // Shows the menu below its child and answers the chosen item's id, -1 when the menu is
    // dismissed (Escape, a click outside, or the capture taken away). It is drawn from the
    // list pieces of `skin`, else of the panel's own control skin, else in flat colours.
    int TrackPopup(platform::win::HWND owner, CControlPreload* skin);
    int ItemCount() const { return int(m_items.size()); }
    int LineHeight() const { return m_lineHeight; }

private:
    struct Item {
        std::string text;
        platform::win::HBITMAP bitmap;
        int id;
    };
    static platform::win::LRESULT PopupProc(platform::win::HWND, platform::win::UINT, platform::win::WPARAM,
                                            platform::win::LPARAM);
    void Paint(platform::win::HWND popup);
    int LineAt(platform::win::HWND popup, platform::win::POINT screen) const;
    void Select(platform::win::HWND popup, int line);

    CContent* m_content;
    int m_anchor, m_below;
    std::vector<Item> m_items;
    platform::win::HFONT m_font = nullptr;
    platform::win::COLORREF m_text = 0, m_selectedBack = 0xC0C0C0, m_back = 0xFFFFFF;
    int m_lineHeight = 18;
    int m_selected = -1;
    CControlPreload m_skin;  // borrowed while the menu is shown
};

}  // namespace panel
