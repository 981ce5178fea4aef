#pragma once
// A skinned drop-down: a child that opens a list popup below it on a click. The popup tells
// the child's owner through commands: 7 when it opens, 8 when it closes, then 9 when a line
// was chosen (its text goes into the control window and is drawn in the field child) or 10
// when none was.
#include <string>
#include <vector>

#include "panel/content/ControlPreload.h"
#include "panel/controls/OwnedControl.h"
#include "platform/win/WinTypes.h"

namespace panel {

class CContent;

enum ComboMode : int { kComboDropDown = 2 };

inline constexpr unsigned short kPopupOpened = 7;
inline constexpr unsigned short kPopupClosed = 8;
inline constexpr unsigned short kPopupChosen = 9;
inline constexpr unsigned short kPopupNoneChosen = 10;

class CCntComboExControl : public COwnedControl {
public:
    // `skin`: the control skin whose list pieces draw the popup (null: the panel's own, if any).
    CCntComboExControl(CContent* content, int anchor, int below, int height, CCntControlInterface* owner,
                       const CControlPreload* skin = nullptr);
    ~CCntComboExControl() override;
    CCntComboExControl(const CCntComboExControl&) = delete;
    CCntComboExControl& operator=(const CCntComboExControl&) = delete;

    int AddItem(int position, const char* text, platform::win::HBITMAP bitmap, platform::win::LPARAM data, int flags);
    int DeleteItem(int line);
    int GetCurSel() const { return m_selected; }
    int SetCurSel(int line, int redraw);
    std::string GetItemText(int line) const;
    platform::win::LPARAM GetItemUserData(int line) const;
    void SetColor(platform::win::COLORREF text, platform::win::COLORREF selected, platform::win::COLORREF background);
    // The font of the lines and of the field, made as the panel's fonts are (size in tenths:
    // 120 gives 12 pixels; a nonzero width scales the characters' width); the previous one
    // is deleted. The lines' height follows it.
    virtual void SetFont(const char* face, int size, int width, int style);
    platform::win::HFONT Font() const { return m_font; }
    int ItemCount() const { return int(m_items.size()); }

    bool IsOpen() const;
    void Open();
    // Closes and reports: 8, then 9 or 10.
    void CloseWithResult();
    // Closes quietly, remembering the selected line's data (-1 when none).
    void CloseWithoutResult();
    void FocusLost() override { if (IsOpen()) CloseWithResult(); }
    platform::win::HWND Popup() const { return m_popup; }
    // Where a line is on the screen while the list is open and shows it (a click there
    // chooses it); an empty rectangle otherwise.
    platform::win::RECT LineOnScreen(int line) const;
    int LineHeight() const { return m_lineHeight; }
    platform::win::LPARAM RememberedData() const { return m_remembered; }

private:
    struct Item {
        std::string text;
        platform::win::HBITMAP bitmap;
        platform::win::LPARAM data;
    };
    static platform::win::LRESULT PopupProc(platform::win::HWND, platform::win::UINT, platform::win::WPARAM,
                                            platform::win::LPARAM);
    void Notify(unsigned short code);
    void Paint();
    // The chosen line's text shown in the field child (the positioning child, else the anchor).
    void ShowChosenText();
    int VisibleLines() const;
    // The child the chosen line's text is drawn in.
    int FieldChild() const;
    void RepaintField();
    // Line height of the font (the screen's default font when none is set).
    int MeasureLineHeight() const;
    bool Scrolled() const { return int(m_items.size()) > VisibleLines(); }
    void Hide();

    CContent* m_content;
    int m_anchor, m_below, m_height;
    std::vector<Item> m_items;
    int m_selected = -1;
    int m_top = 0;
    bool m_chosen = false;
    platform::win::LPARAM m_remembered = -1;
    platform::win::HWND m_popup = nullptr;
    int m_lineHeight = 18;
    platform::win::HFONT m_font = nullptr;
    platform::win::COLORREF m_text = 0, m_selectedBack = 0xC0C0C0, m_back = 0xFFFFFF;
    CControlPreload m_skin;  // borrowed
    bool m_skinGiven = false;  // else the panel's own control skin, as loaded when opening
};

}  // namespace panel
