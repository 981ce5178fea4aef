#pragma once
// Helpers the control implementations share.
#include <string>

#include "platform/win/Gdi.h"
#include "platform/win/User.h"

namespace platform::win::detail {

// Per-control state kept in the window's extra bytes (slot 0), deleted on WM_NCDESTROY.
template <class T>
T* ControlState(HWND h) {
    auto* p = reinterpret_cast<T*>(GetWindowLongPtr(h, 0));
    if (!p) {
        p = new T;
        SetWindowLongPtr(h, 0, reinterpret_cast<LONG_PTR>(p));
    }
    return p;
}
template <class T>
void FreeControlState(HWND h) {
    delete reinterpret_cast<T*>(GetWindowLongPtr(h, 0));
    SetWindowLongPtr(h, 0, 0);
}

inline void NotifyParent(HWND h, UINT code) {
    if (HWND p = GetParent(h))
        SendMessage(p, WM_COMMAND, MAKEWPARAM(unsigned(GetDlgCtrlID(h)), code), reinterpret_cast<LPARAM>(h));
}

// Asks the parent for the colours and brush of a control (WM_CTLCOLOR*).
inline HBRUSH ControlColors(HWND h, HDC dc, UINT msg) {
    HWND p = GetParent(h);
    LRESULT r = p ? SendMessage(p, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h))
                  : DefWindowProc(h, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h));
    if (!r) r = DefWindowProc(h, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h));
    return reinterpret_cast<HBRUSH>(r);
}

void RegisterControl(const char* name, WNDPROC proc, UINT style = CS_DBLCLKS);

// A memory device context with the control's font (the GUI font when none was set), for
// measuring text outside painting.
class MeasureDc {
public:
    explicit MeasureDc(HFONT font) : dc_(CreateCompatibleDC(nullptr)) {
        old_ = SelectObject(dc_, font ? HGDIOBJ(font) : GetStockObject(DEFAULT_GUI_FONT));
    }
    ~MeasureDc() {
        SelectObject(dc_, old_);
        DeleteDC(dc_);
    }
    MeasureDc(const MeasureDc&) = delete;
    MeasureDc& operator=(const MeasureDc&) = delete;
    operator HDC() const { return dc_; }
    int LineHeight() const {
        TEXTMETRIC tm;
        GetTextMetrics(dc_, &tm);
        return tm.tmHeight;
    }

private:
    HDC dc_;
    HGDIOBJ old_;
};

// Whether a control's own scroll bar is switched on (whatever its parents' visibility).
inline bool BarShown(HWND bar) { return bar && (GetWindowLongPtr(bar, GWL_STYLE) & WS_VISIBLE); }

// Width of the vertical scroll bar that list controls place along their right edge.
inline constexpr int kScrollBarWidth = 16;

// Keeps a child SCROLLBAR along the right edge of `owner` in step with a list: shown when
// `total` rows do not fit `page` rows, hidden otherwise. Returns the bar (made on first need).
HWND SyncListScrollBar(HWND owner, HWND bar, int total, int page, int top);
// The new first row after a WM_VSCROLL request (code and thumb position) from that bar,
// kept in range.
int ScrollListTo(WPARAM request, int top, int page, int total);

// Sends a notification record (WM_NOTIFY) to the parent; the header is filled in here.
inline LRESULT SendNotify(HWND h, NMHDR* hdr, UINT code) {
    hdr->hwndFrom = h;
    hdr->idFrom = UINT_PTR(GetDlgCtrlID(h));
    hdr->code = code;
    HWND p = GetParent(h);
    return p ? SendMessage(p, WM_NOTIFY, WPARAM(hdr->idFrom), reinterpret_cast<LPARAM>(hdr)) : 0;
}

// Compares two texts the way sorted lists order them (case folded, then by bytes).
int CompareNoCase(const std::string& a, const std::string& b);

// A small solid triangle centred in `r`, for scroll arrows and drop-down buttons.
enum class ArrowDirection { Up, Down, Left, Right };
void DrawArrowGlyph(HDC dc, const RECT& r, ArrowDirection direction);

}  // namespace platform::win::detail
