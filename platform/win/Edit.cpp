// Single- and multi-line edit controls: text limit, caret, selection, notifications.
// A multi-line control without ES_AUTOHSCROLL wraps its lines at words to the width
// between its margins; the line messages count those wrapped lines.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

#include "platform/win/Clipboard.h"
#include "platform/win/ControlSupport.h"
#include "platform/win/Controls.h"
#include "platform/win/GdiInternal.h"
#include "platform/win/TextRoom.h"
#include "platform/win/Internal.h"
#include "platform/text/LegacyText.h"

namespace platform::win {
using namespace detail;

namespace {

struct EditState {
    std::string text;
    size_t selStart = 0, selEnd = 0;  // selEnd is the caret
    size_t limit = 30000;
    bool modified = false, focus = false, dragging = false;
    // One level of undo, as the classic edit control keeps it: the text and selection before
    // the last edit. A run of keystrokes (typing, Backspace, Delete) with nothing between them
    // is one edit, together with the selection its first key replaced; undoing swaps the text
    // with the copy, so a second undo redoes.
    std::string undo;
    size_t undoSelStart = 0, undoSelEnd = 0;
    bool canUndo = false;
    bool typing = false;  // the last edit was a keystroke and the caret has not moved since
    std::string pendingChar;  // the bytes of a UTF-8 character that arrives one WM_CHAR a byte
    int scrollX = 0;
    int leftMargin = 2, rightMargin = 2;
    HFONT font = nullptr;
};

DWORD Style(HWND h) { return DWORD(GetWindowLongPtr(h, GWL_STYLE)); }
bool WordWraps(HWND h) { return (Style(h) & ES_MULTILINE) && !(Style(h) & ES_AUTOHSCROLL); }

std::pair<size_t, size_t> Sel(const EditState* st) {
    return {std::min(st->selStart, st->selEnd), std::max(st->selStart, st->selEnd)};
}

void Changed(HWND h, EditState* st) {
    st->modified = true;
    InvalidateRect(h, nullptr, TRUE);
    NotifyParent(h, EN_UPDATE);
    NotifyParent(h, EN_CHANGE);
}

// Replaces the selection; false (and EN_MAXTEXT) when the limit leaves no room at all.
using LineList = std::vector<std::pair<size_t, size_t>>;
LineList Lines(HWND h, EditState* st);
HDC FontDc(HWND, EditState* st, HGDIOBJ* old);

// A multi-line box without ES_AUTOVSCROLL takes no text that needs more lines than it
// shows (unless it had more already: then it may not grow).
bool FitsHeight(HWND h, EditState* st, const std::string& next) {
    if (!(Style(h) & ES_MULTILINE) || (Style(h) & ES_AUTOVSCROLL)) return true;
    HGDIOBJ old;
    HDC dc = FontDc(h, st, &old);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    const int top = CapitalAccentRoom(dc);  // the first line starts this far down
    SelectObject(dc, old);
    DeleteDC(dc);
    RECT rc;
    GetClientRect(h, &rc);
    size_t shown = size_t(std::max<LONG>(1, (rc.bottom - top) / std::max<LONG>(1, tm.tmHeight)));
    size_t before = Lines(h, st).size();
    std::string keep = std::exchange(st->text, next);
    size_t after = Lines(h, st).size();
    st->text = std::move(keep);
    return after <= shown || after <= before;
}

// Continuation bytes of UTF-8 (10xxxxxx).
bool IsTrailByte(char c) { return (uint8_t(c) & 0xC0) == 0x80; }

// Where an edit comes from: keystrokes in a row are undone together.
enum class EditKind { kOther, kKeystroke };

bool Replace(HWND h, EditState* st, std::string insert, EditKind kind = EditKind::kOther) {
    auto [a, b] = Sel(st);
    size_t room = st->limit - std::min(st->limit, st->text.size() - (b - a));
    bool cut = insert.size() > room;
    if (cut) {
        // Never half a character.
        while (room > 0 && room < insert.size() && IsTrailByte(insert[room])) --room;
        insert.resize(room);
        NotifyParent(h, EN_MAXTEXT);
        if (insert.empty() && a == b) return false;
    }
    if (!insert.empty() && !FitsHeight(h, st, std::string(st->text).replace(a, b - a, insert))) {
        NotifyParent(h, EN_MAXTEXT);
        return false;
    }
    if (!(kind == EditKind::kKeystroke && st->typing && st->canUndo)) {
        st->undo = st->text;
        st->undoSelStart = st->selStart, st->undoSelEnd = st->selEnd;
        st->canUndo = true;
    }
    st->typing = kind == EditKind::kKeystroke;
    st->text.replace(a, b - a, insert);
    st->selStart = st->selEnd = a + insert.size();
    Changed(h, st);
    return true;
}

// Lines as [start, length): hard lines end before CR LF (or LF); a wrapped line keeps the
// blanks it broke at, so the next one starts right after it.

LineList HardLines(const std::string& t) {
    LineList out;
    size_t start = 0;
    for (size_t i = 0; i <= t.size(); ++i) {
        if (i == t.size() || t[i] == '\n') {
            size_t end = i > start && t[i - 1] == '\r' ? i - 1 : i;
            out.push_back({start, end - start});
            start = i + 1;
        }
    }
    return out;
}

bool WordWraps(HWND h);

// Length of the UTF-8 sequence that starts at t[i] (1 for stray bytes).
size_t UnitLength(const std::string& t, size_t i) {
    uint8_t c = uint8_t(t[i]);
    size_t n = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    return std::min(n, t.size() - i);
}

// The caret position one character before or after `pos`: CR LF and a UTF-8 sequence are one.
size_t PrevPos(const std::string& t, size_t pos) {
    if (pos == 0) return 0;
    if (pos >= 2 && t.compare(pos - 2, 2, "\r\n") == 0) return pos - 2;
    --pos;
    while (pos > 0 && IsTrailByte(t[pos])) --pos;
    return pos;
}

size_t NextPos(const std::string& t, size_t pos) {
    if (pos >= t.size()) return t.size();
    if (t.compare(pos, 2, "\r\n") == 0) return pos + 2;
    return pos + UnitLength(t, pos);
}

// Breaks one hard line [from, to) to `width` pixels: after the last blank that fits, or
// inside a word wider than the line.
void WrapLine(HDC dc, const std::string& t, size_t from, size_t to, int width, LineList& out) {
    size_t start = from;
    while (true) {
        int x = 0;
        size_t i = start, lastBreak = std::string::npos;
        while (i < to) {
            size_t n = UnitLength(t, i);
            if (t[i] == ' ') {
                // Blanks never start a new line: they may run past the margin.
                SIZE sz;
                GetTextExtentPoint32(dc, " ", 1, &sz);
                x += sz.cx;
                lastBreak = ++i;
                continue;
            }
            SIZE sz;
            GetTextExtentPoint32(dc, t.c_str() + i, int(n), &sz);
            if (x + sz.cx > width && i > start) break;
            x += sz.cx;
            i += n;
        }
        if (i >= to) {
            out.push_back({start, to - start});
            return;
        }
        size_t end = lastBreak != std::string::npos && lastBreak > start ? lastBreak : i;
        out.push_back({start, end - start});
        start = end;
    }
}

LineList Lines(HWND h, EditState* st) {
    LineList hard = HardLines(st->text);
    if (!WordWraps(h)) return hard;
    RECT rc;
    GetClientRect(h, &rc);
    int width = std::max(1, int(rc.right) - st->leftMargin - st->rightMargin);
    HGDIOBJ old;
    HDC dc = FontDc(h, st, &old);
    LineList out;
    for (auto [start, len] : hard) WrapLine(dc, st->text, start, start + len, width, out);
    SelectObject(dc, old);
    DeleteDC(dc);
    return out;
}

// The line holding `pos`: at a wrap point, the line that starts there.
size_t LineOf(const LineList& lines, size_t pos) {
    size_t li = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].first <= pos) li = i;
    return li;
}

HDC FontDc(HWND, EditState* st, HGDIOBJ* old) {
    HDC dc = CreateCompatibleDC(nullptr);
    *old = SelectObject(dc, st->font ? HGDIOBJ(st->font) : GetStockObject(DEFAULT_GUI_FONT));
    return dc;
}

std::string Shown(HWND h, const std::string& s) {
    return (Style(h) & ES_PASSWORD) ? std::string(s.size(), '*') : s;
}

size_t PosFromPoint(HWND h, EditState* st, int x, int y) {
    HGDIOBJ old;
    HDC dc = FontDc(h, st, &old);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    auto lines = Lines(h, st);
    const int top = CapitalAccentRoom(dc);
    size_t li = (Style(h) & ES_MULTILINE)
                    ? size_t(std::clamp((y - top) / std::max<int>(1, tm.tmHeight), 0, int(lines.size()) - 1))
                    : 0;
    std::string line = Shown(h, st->text.substr(lines[li].first, lines[li].second));
    // A click past the end of a wrapped line lands before its trailing blank.
    size_t usable = line.size();
    if (li + 1 < lines.size() && lines[li + 1].first == lines[li].first + lines[li].second && usable > 0) --usable;
    size_t best = 0;
    int left = st->leftMargin - st->scrollX;
    // Only between characters, never inside a UTF-8 sequence.
    for (size_t k = 0; k <= usable;) {
        size_t n = k < usable ? std::min(UnitLength(line, k), usable - k) : 1;
        SIZE sz;
        GetTextExtentPoint32(dc, line.c_str(), int(k), &sz);
        if (sz.cx + left <= x) best = k;
        SIZE next;
        if (k < usable) {
            GetTextExtentPoint32(dc, line.c_str(), int(k + n), &next);
            if ((sz.cx + next.cx) / 2 + left <= x) best = k + n;
        }
        k += n;
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    return lines[li].first + std::min(best, usable);
}

void Paint(HWND h, HDC dc, EditState* st) {
    RECT rc;
    GetClientRect(h, &rc);
    bool readOnly = (Style(h) & ES_READONLY) || !IsWindowEnabled(h);
    HBRUSH bg = ControlColors(h, dc, readOnly ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    FillRect(dc, &rc, bg);
    HGDIOBJ old = SelectObject(dc, st->font ? HGDIOBJ(st->font) : GetStockObject(DEFAULT_GUI_FONT));
    if (!IsWindowEnabled(h)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    auto lines = Lines(h, st);
    size_t caretLine = LineOf(lines, st->selEnd);
    auto [a, b] = Sel(st);
    bool multi = Style(h) & ES_MULTILINE;
    // Keep the caret in view on the controls whose lines do not wrap (one-line controls and
    // multi-line ones with ES_AUTOHSCROLL): all lines scroll with the caret's.
    if (!WordWraps(h)) {
        std::string line = Shown(h, st->text.substr(lines[caretLine].first, lines[caretLine].second));
        SIZE caret;
        GetTextExtentPoint32(dc, line.c_str(), int(std::min(st->selEnd - lines[caretLine].first, line.size())), &caret);
        int visible = rc.right - st->leftMargin - st->rightMargin;
        if (caret.cx - st->scrollX > visible) st->scrollX = caret.cx - visible;
        if (caret.cx < st->scrollX) st->scrollX = caret.cx;
    }
    const int top = CapitalAccentRoom(dc);
    SetBkMode(dc, OPAQUE);
    for (size_t li = 0; li < lines.size(); ++li) {
        int y = top + int(li) * tm.tmHeight;
        if (!multi && li > 0) break;
        std::string line = Shown(h, st->text.substr(lines[li].first, lines[li].second));
        int x = st->leftMargin - st->scrollX;
        // A character at a time (all the bytes of a UTF-8 sequence together).
        for (size_t k = 0; k < line.size();) {
            size_t n = UnitLength(line, k);
            size_t abs = lines[li].first + k;
            bool selected = st->focus && abs >= a && abs < b;
            SetBkColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHT) : GetBkColor(dc));
            COLORREF oldText = GetTextColor(dc);
            if (selected) SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            SetBkMode(dc, selected ? OPAQUE : TRANSPARENT);
            TextOut(dc, x, y, line.c_str() + k, int(n));
            SetTextColor(dc, oldText);
            SIZE sz;
            GetTextExtentPoint32(dc, line.c_str() + k, int(n), &sz);
            x += sz.cx;
            k += n;
        }
        if (st->focus && li == caretLine) {
            SIZE sz;
            GetTextExtentPoint32(dc, line.c_str(), int(std::min(st->selEnd - lines[li].first, line.size())), &sz);
            int cx = st->leftMargin + sz.cx - st->scrollX;
            RECT caret{cx, y, cx + 1, y + tm.tmHeight};
            FillRect(dc, &caret, GetSysColorBrush(COLOR_WINDOWTEXT));
        }
    }
    SelectObject(dc, old);
}

void MoveCaret(EditState* st, size_t pos, bool extend) {
    st->typing = false;  // keys typed after a move are an edit of their own
    st->selEnd = pos;
    if (!extend) st->selStart = pos;
}

LRESULT EditProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    auto* st = msg == WM_NCDESTROY ? nullptr : ControlState<EditState>(h);
    bool multi = Style(h) & ES_MULTILINE;
    bool readOnly = Style(h) & ES_READONLY;
    switch (msg) {
    case WM_NCDESTROY: FreeControlState<EditState>(h); return 0;
    case WM_CREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCT*>(l);
        if (cs && cs->lpszName) st->text = cs->lpszName;
        return 0;
    }
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        if (multi) code |= DLGC_WANTALLKEYS;
        // A multi-line control without ES_WANTRETURN leaves Enter and Esc to the dialog.
        if (multi && !(Style(h) & ES_WANTRETURN) && l) {
            const MSG* m = reinterpret_cast<const MSG*>(l);
            if (m->message == WM_KEYDOWN && (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE)) code &= ~DLGC_WANTALLKEYS;
        }
        return code;
    }
    case WM_SETTEXT: {
        const char* text = l ? reinterpret_cast<const char*>(l) : "";
        // New text empties the undo; the text the control holds already keeps it.
        if (st->text != text) st->canUndo = false;
        st->text = text;
        st->selStart = st->selEnd = 0;
        st->modified = false;
        st->typing = false;
        st->scrollX = 0;
        InvalidateRect(h, nullptr, TRUE);
        NotifyParent(h, EN_CHANGE);
        return TRUE;
    }
    case WM_GETTEXT: {
        char* out = reinterpret_cast<char*>(l);
        if (!out || w == 0) return 0;
        size_t n = std::min(st->text.size(), size_t(w) - 1);
        std::memcpy(out, st->text.data(), n);
        out[n] = 0;
        return LRESULT(n);
    }
    case WM_GETTEXTLENGTH: return LRESULT(st->text.size());
    case WM_SETFONT:
        st->font = reinterpret_cast<HFONT>(w);
        if (l) InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(st->font);
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        Paint(h, dc, st);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_SETFOCUS:
        st->focus = true;
        InvalidateRect(h, nullptr, TRUE);
        NotifyParent(h, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        st->focus = false;
        st->typing = false;
        InvalidateRect(h, nullptr, TRUE);
        NotifyParent(h, EN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN: {
        SetFocus(h);
        SetCapture(h);
        st->dragging = true;
        MoveCaret(st, PosFromPoint(h, st, GET_X_LPARAM(l), GET_Y_LPARAM(l)), GetKeyState(VK_SHIFT) < 0);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (st->dragging) {
            MoveCaret(st, PosFromPoint(h, st, GET_X_LPARAM(l), GET_Y_LPARAM(l)), true);
            InvalidateRect(h, nullptr, TRUE);
        }
        return 0;
    case WM_LBUTTONUP:
        st->dragging = false;
        if (GetCapture() == h) ReleaseCapture();
        return 0;
    case WM_CAPTURECHANGED:
        st->dragging = false;  // the drag has ended elsewhere
        return 0;
    case WM_LBUTTONDBLCLK:
        st->typing = false;
        st->selStart = 0, st->selEnd = st->text.size();
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_KEYDOWN: {
        bool shift = GetKeyState(VK_SHIFT) < 0;
        auto lines = Lines(h, st);
        size_t li = LineOf(lines, st->selEnd);
        size_t col = st->selEnd - lines[li].first;
        switch (w) {
        case VK_LEFT: MoveCaret(st, PrevPos(st->text, st->selEnd), shift); break;
        case VK_RIGHT: MoveCaret(st, NextPos(st->text, st->selEnd), shift); break;
        // With Ctrl, to the start or end of the whole text.
        case VK_HOME: MoveCaret(st, GetKeyState(VK_CONTROL) < 0 ? 0 : lines[li].first, shift); break;
        case VK_END:
            MoveCaret(st, GetKeyState(VK_CONTROL) < 0 ? st->text.size() : lines[li].first + lines[li].second, shift);
            break;
        case VK_UP:
            if (multi && li > 0) MoveCaret(st, lines[li - 1].first + std::min(col, lines[li - 1].second), shift);
            break;
        case VK_DOWN:
            if (multi && li + 1 < lines.size()) MoveCaret(st, lines[li + 1].first + std::min(col, lines[li + 1].second), shift);
            break;
        case VK_DELETE:
            if (readOnly) break;
            if (shift) return SendMessage(h, WM_CUT, 0, 0);
            if (st->selStart == st->selEnd) st->selEnd = NextPos(st->text, st->selEnd);
            if (st->selStart != st->selEnd) Replace(h, st, "", EditKind::kKeystroke);
            break;
        case VK_INSERT:
            if (shift) return SendMessage(h, WM_PASTE, 0, 0);
            if (GetKeyState(VK_CONTROL) < 0) return SendMessage(h, WM_COPY, 0, 0);
            return 0;
        default: return 0;
        }
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case WM_CHAR: {
        if (readOnly) return 0;
        char c = char(w);
        if (uint8_t(c) >= 0x80) {
            // A character beyond ASCII comes as its UTF-8 bytes, lead byte first; it goes
            // in whole once its last byte is there.
            if (!IsTrailByte(c)) st->pendingChar.clear();
            else if (st->pendingChar.empty()) return 0;  // a stray continuation byte
            st->pendingChar += c;
            auto lead = uint8_t(st->pendingChar[0]);
            size_t whole = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            if (st->pendingChar.size() < whole) return 0;
            std::string character;
            character.swap(st->pendingChar);
            if (Style(h) & ES_NUMBER) {
                MessageBeep(0);  // refused where it can be seen, not dropped without a sign
                return 0;
            }
            Replace(h, st, character, EditKind::kKeystroke);
            return 0;
        }
        st->pendingChar.clear();
        if (c == 8) {
            if (st->selStart == st->selEnd) st->selStart = PrevPos(st->text, st->selEnd);
            if (st->selStart != st->selEnd) Replace(h, st, "", EditKind::kKeystroke);
            return 0;
        }
        if (c == '\r') {
            if (multi) Replace(h, st, "\r\n", EditKind::kKeystroke);
            return 0;
        }
        if (c == 1) {  // Ctrl+A
            st->typing = false;
            st->selStart = 0, st->selEnd = st->text.size();
            InvalidateRect(h, nullptr, TRUE);
            return 0;
        }
        if (c == 3) return SendMessage(h, WM_COPY, 0, 0);
        if (c == 22) return SendMessage(h, WM_PASTE, 0, 0);
        if (c == 24) return SendMessage(h, WM_CUT, 0, 0);
        if (c == 26) return SendMessage(h, WM_UNDO, 0, 0);
        if (uint8_t(c) < 32 && c != '\t') return 0;
        if ((Style(h) & ES_NUMBER) && !std::isdigit(uint8_t(c))) {
            MessageBeep(0);
            return 0;
        }
        Replace(h, st, std::string(1, c), EditKind::kKeystroke);
        return 0;
    }
    case EM_GETSEL: {
        auto [a, b] = Sel(st);
        if (auto* pa = reinterpret_cast<DWORD*>(w)) *pa = DWORD(a);
        if (auto* pb = reinterpret_cast<DWORD*>(l)) *pb = DWORD(b);
        return MAKELPARAM(unsigned(std::min<size_t>(a, 0xFFFF)), unsigned(std::min<size_t>(b, 0xFFFF)));
    }
    case EM_SETSEL: {
        intptr_t a = intptr_t(w), b = l;
        size_t n = st->text.size();
        if (a == -1) {
            st->selStart = st->selEnd;  // -1 clears the selection
        } else {
            st->typing = false;
            auto clampPos = [&](intptr_t v) { return v < 0 ? n : std::min(size_t(v), n); };
            st->selStart = clampPos(a);
            st->selEnd = clampPos(b);
        }
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case EM_REPLACESEL: Replace(h, st, l ? reinterpret_cast<const char*>(l) : ""); return 0;
    case EM_LIMITTEXT:
        st->limit = w ? size_t(w) : (multi ? 0xFFFFFFFFu : 0x7FFFFFFEu);
        return 0;
    case EM_GETLIMITTEXT: return LRESULT(st->limit);
    case EM_GETMODIFY: return st->modified;
    case EM_SETMODIFY: st->modified = w != 0; return 0;
    case EM_SETREADONLY: {
        LONG_PTR s = GetWindowLongPtr(h, GWL_STYLE);
        SetWindowLongPtr(h, GWL_STYLE, w ? (s | ES_READONLY) : (s & ~LONG_PTR(ES_READONLY)));
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case EM_GETLINECOUNT: return LRESULT(Lines(h, st).size());
    case EM_LINEINDEX: {
        auto lines = Lines(h, st);
        size_t li = intptr_t(w) == -1 ? LineOf(lines, st->selEnd) : size_t(w);
        return li < lines.size() ? LRESULT(lines[li].first) : -1;
    }
    case EM_LINEFROMCHAR:
        return LRESULT(LineOf(Lines(h, st), intptr_t(w) == -1 ? st->selEnd : std::min(size_t(w), st->text.size())));
    case EM_LINELENGTH: {
        auto lines = Lines(h, st);
        size_t pos = intptr_t(w) == -1 ? st->selEnd : std::min(size_t(w), st->text.size());
        return LRESULT(lines[LineOf(lines, pos)].second);
    }
    case EM_SETMARGINS: {
        int left = LOWORD(uintptr_t(l)), right = HIWORD(uintptr_t(l));
        if (w == EC_USEFONTINFO) {
            HGDIOBJ old;
            HDC dc = FontDc(h, st, &old);
            TEXTMETRIC tm;
            GetTextMetrics(dc, &tm);
            SelectObject(dc, old);
            DeleteDC(dc);
            left = right = std::max(1, int(tm.tmAveCharWidth) / 2);
            w = EC_LEFTMARGIN | EC_RIGHTMARGIN;
        }
        if (w & EC_LEFTMARGIN) st->leftMargin = left;
        if (w & EC_RIGHTMARGIN) st->rightMargin = right;
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case EM_GETMARGINS: return MAKELPARAM(unsigned(st->leftMargin), unsigned(st->rightMargin));
    case EM_GETRECT: {
        auto* r = reinterpret_cast<RECT*>(l);
        if (!r) return 0;
        GetClientRect(h, r);
        r->left += st->leftMargin;
        r->right = std::max(r->left, r->right - st->rightMargin);
        return 0;
    }
    case EM_GETLINE: {
        auto lines = Lines(h, st);
        char* out = reinterpret_cast<char*>(l);
        if (w >= lines.size() || !out) return 0;
        WORD cap;
        std::memcpy(&cap, out, sizeof cap);  // the first word of the buffer holds its size
        size_t n = std::min<size_t>(cap, lines[w].second);
        std::memcpy(out, st->text.data() + lines[w].first, n);
        return LRESULT(n);
    }
    case EM_CANUNDO: return st->canUndo;
    case EM_UNDO:
    case WM_UNDO:
        if (!st->canUndo) return FALSE;
        // The text before the edit comes back with its selection; the copy keeps the text
        // undone, so the next undo redoes.
        std::swap(st->text, st->undo);
        std::swap(st->selStart, st->undoSelStart);
        std::swap(st->selEnd, st->undoSelEnd);
        st->selStart = std::min(st->selStart, st->text.size());
        st->selEnd = std::min(st->selEnd, st->text.size());
        st->typing = false;
        Changed(h, st);
        return TRUE;
    case WM_COPY:
    case WM_CUT: {
        auto [a, b] = Sel(st);
        if (a == b || (Style(h) & ES_PASSWORD)) return 0;
        // Other programs take lines ending in LF.
        std::string copied;
        for (size_t i = a; i < b; ++i)
            if (!(st->text[i] == '\r' && i + 1 < b && st->text[i + 1] == '\n')) copied += st->text[i];
        SetClipboardText(copied);
        if (msg == WM_CUT && !readOnly) Replace(h, st, "");
        return 0;
    }
    case WM_PASTE: {
        if (readOnly) return 0;
        auto text = GetClipboardText();
        if (!text) return 0;
        if (!platform::text::IsValidUtf8(*text)) *text = platform::text::LegacyToUtf8(*text);
        std::string insert;
        for (size_t i = 0; i < text->size(); ++i) {
            char c = (*text)[i];
            if (c == '\r' || c == '\n') {
                if (!multi) break;  // a one-line field takes the first line
                if (c == '\r' && i + 1 < text->size() && (*text)[i + 1] == '\n') ++i;
                insert += "\r\n";
                continue;
            }
            if (uint8_t(c) < 32 && c != '\t') continue;
            insert += c;
        }
        if (Style(h) & ES_NUMBER)
            if (std::any_of(insert.begin(), insert.end(), [](char ch) { return !std::isdigit(uint8_t(ch)); })) {
                MessageBeep(0);
                return 0;
            }
        Replace(h, st, insert);
        return 0;
    }
    case WM_CLEAR:
        if (!readOnly && st->selStart != st->selEnd) Replace(h, st, "");
        return 0;
    case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
    }
    return DefWindowProc(h, msg, w, l);
}

}  // namespace

namespace detail {
void RegisterEditClass() { RegisterControl("EDIT", EditProc); }
}  // namespace detail

}  // namespace platform::win
