#pragma once
// A real control window placed in a panel child (AttachControl): it paints over the
// panel's own background and face, which this wrapper keeps as pattern brushes, and
// answers the control-colour messages its child's response window receives.
#include "panel/content/CntChild.h"
#include "panel/controls/OwnedControl.h"
#include "platform/win/WinTypes.h"

namespace panel {

class CContent;

class CCntWndControl : public COwnedControl {
public:
    CCntWndControl(CNTCHILD* child, CCntControlInterface* owner, platform::win::HWND window);
    ~CCntWndControl() override;
    CCntWndControl(const CCntWndControl&) = delete;
    CCntWndControl& operator=(const CCntWndControl&) = delete;

    // The control's font (made as the panel's fonts are), sent with redraw; the previous
    // font is deleted.
    virtual void SetFont(const char* face, int size, int width, int style);
    void Enable(platform::win::BOOL enable) override;
    // The three below answer 0 without a control window.
    virtual platform::win::LRESULT SendMessage(platform::win::UINT msg, platform::win::WPARAM w, platform::win::LPARAM l);
    virtual platform::win::LONG_PTR SetStyle(platform::win::DWORD style);
    virtual platform::win::DWORD GetStyle();
    virtual platform::win::BOOL Show(int cmdShow);
    // Caller-given brushes replace the normal, face and disabled backgrounds.
    virtual void SetNormalBrush(platform::win::HBRUSH brush);
    virtual void SetFaceBrush(platform::win::HBRUSH brush);
    virtual void SetDisabledBrush(platform::win::HBRUSH brush);
    virtual void SetTextColor(platform::win::COLORREF color);
    virtual void SetBkColor(platform::win::COLORREF color);
    // Drops the normal and face backgrounds; they are rebuilt at the next paint.
    virtual void DropBackgrounds();

    // Takes the two backgrounds made when the control was attached.
    void InitBackgrounds(platform::win::HBITMAP normal, platform::win::HBITMAP face);
    // Makes the normal and face backgrounds under the child's response window, hands them
    // to the owner and keeps them.
    void TakeChildBackgrounds(CContent& content, int index);
    // The brush for a WM_CTLCOLOR* message of the control (kinds 1 to 6).
    platform::win::HBRUSH ControlColor(CContent& content, int index, platform::win::HDC dc);
    void SetTransparent(bool transparent) { m_transparent = transparent ? 1 : 0; }
    bool Stale() const { return m_stale != 0; }
    const platform::win::RECT& ClientRect() const { return m_client; }

private:
    void Replace(platform::win::HBITMAP& bitmap, platform::win::HBRUSH& brush, platform::win::HBITMAP newBitmap,
                 platform::win::HBRUSH newBrush);

    CNTCHILD* m_child;
    platform::win::RECT m_client;
    platform::win::HBITMAP m_normalBitmap = nullptr;
    platform::win::HBRUSH m_normalBrush = nullptr;
    platform::win::HBITMAP m_faceBitmap = nullptr;
    platform::win::HBRUSH m_faceBrush = nullptr;
    platform::win::HBITMAP m_disabledBitmap = nullptr;
    platform::win::HBRUSH m_disabledBrush = nullptr;
    platform::win::HFONT m_font = nullptr;
    int m_frame = 0;
    int m_transparent = 1;
    int m_stale = 0;
    platform::win::COLORREF m_textColor = 0;
    platform::win::COLORREF m_bkColor = 0xFFFFFF;
};

}  // namespace panel
