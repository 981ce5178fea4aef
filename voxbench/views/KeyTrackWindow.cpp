// The key track's window: its record and back buffer, the mouse, the auto-scroll timer
// and painting; the operations of KeyTrack.h.
#include <memory>
#include <string>
#include <vector>

#include "platform/diag/Diagnostics.h"
#include "platform/io/FileIO.h"
#include "platform/win/Gdi.h"
#include "platform/win/Resources.h"
#include "platform/win/User.h"
#include "voxbench/EditorBitmaps.h"
#include "voxbench/views/KeyTrack.h"
#include "voxbench/views/KeyTrackDrawing.h"
#include "voxbench/views/KeyTrackKeys.h"
#include "voxbench/views/KeyTrackSelection.h"
#include "voxbench/views/KeyTrackWaveLink.h"

namespace voxbench {

using namespace platform::win;

namespace {

constexpr UINT kReport = WM_USER + 3, kScroll = WM_USER + 4;
constexpr UINT_PTR kScrollTimer = 0;
constexpr COLORREF kDarkFill = RGB(15, 15, 15);

struct KeyTrackWindow {
    HWND hwnd = nullptr;
    KeyTrackRecord r;
    HWND waveForm = nullptr;
    HDC backDc = nullptr;
    HBITMAP back = nullptr, previous = nullptr;
    std::vector<uint8_t> picture;  // the last full drawing (the cache while playing)
};

KeyTrackWindow* Of(HWND hwnd) {
    if (!hwnd || !IsWindow(hwnd)) return nullptr;
    char name[32] = {};
    GetClassName(hwnd, name, sizeof name);
    if (std::string(name) != kKeyTrackClass) return nullptr;
    return reinterpret_cast<KeyTrackWindow*>(GetWindowLongPtr(hwnd, 0));
}

class WindowPeers : public KeyTrackPeers {
public:
    explicit WindowPeers(KeyTrackWindow& w) : w_(w) {}
    void Report(int code) override { SendMessage(GetParent(w_.hwnd), kReport, WPARAM(code), 0); }
    int64_t WaveSampleCount() const override { return WaveLinkSampleCount(w_.waveForm); }
    void MirrorToWaveForm(int64_t anchor, int64_t cursor) override {
        WaveLinkSetSelection(w_.waveForm, anchor, cursor);
    }
    void Repaint() override {
        w_.r.dirty = 1;
        InvalidateRect(w_.hwnd, nullptr, FALSE);
        UpdateWindow(w_.hwnd);
        WaveLinkRepaint(w_.waveForm);
    }

private:
    KeyTrackWindow& w_;
};

void Invalidate(KeyTrackWindow& w, int redraw) {
    InvalidateRect(w.hwnd, nullptr, FALSE);
    if (redraw) UpdateWindow(w.hwnd);
}

void FreeBackBuffer(KeyTrackWindow& w) {
    if (w.backDc) {
        SelectObject(w.backDc, w.previous);
        DeleteObject(w.back);
        DeleteDC(w.backDc);
    }
    w.backDc = nullptr, w.back = w.previous = nullptr;
}

void MakeBackBuffer(KeyTrackWindow& w) {
    FreeBackBuffer(w);
    if (w.r.width <= 0 || w.r.height <= 0) return;
    HDC screen = GetDC(w.hwnd);
    w.backDc = CreateCompatibleDC(screen);
    w.back = CreateCompatibleBitmap(screen, w.r.width, w.r.height);
    w.previous = HBITMAP(SelectObject(w.backDc, w.back));
    ReleaseDC(w.hwnd, screen);
}

void PutPicture(KeyTrackWindow& w) {
    BITMAPINFO info{};
    info.bmiHeader.biWidth = w.r.width;
    info.bmiHeader.biHeight = w.r.height;
    info.bmiHeader.biBitCount = 8;
    info.bmiHeader.biClrUsed = 256;
    for (size_t i = 0; i < 256; ++i) info.bmiColors[i] = w.r.palette[i];
    SetDIBitsToDevice(w.backDc, 0, 0, DWORD(w.r.width), DWORD(w.r.height), 0, 0, 0, UINT(w.r.height),
                      w.picture.data(), &info, DIB_RGB_COLORS);
}

void Render(KeyTrackWindow& w) {
    if (!w.backDc) MakeBackBuffer(w);
    if (!w.backDc) return;
    KeyTrackRecord& r = w.r;
    if (r.dirty) {
        if (DrawKeyTrack(r, w.picture)) {
            PutPicture(w);
        } else {
            HBRUSH dark = CreateSolidBrush(kDarkFill);
            RECT all{0, 0, r.width, r.height};
            FillRect(w.backDc, &all, dark);
            DeleteObject(dark);
        }
    } else if (r.playing && !w.picture.empty() && r.playTime != r.lastDrawnPlayTime) {
        MovePlayCursor(r, w.picture);
        PutPicture(w);
    }
}

void Paint(KeyTrackWindow& w) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w.hwnd, &ps);
    Render(w);
    if (w.backDc) BitBlt(dc, 0, 0, w.r.width, w.r.height, w.backDc, 0, 0, SRCCOPY);
    EndPaint(w.hwnd, &ps);
}

int ZoneAt(const KeyTrackRecord& r, int y) {
    if (y < 0 || y >= r.height) return kZoneNone;
    if (y < KeyTrackBands::kPictureBottom) return kZonePicture;
    if (y < KeyTrackBands::kRulerBottom) return kZoneRuler;
    return kZoneLevel;
}

int LevelAt(const KeyTrackRecord& r, int y) { return r.height > 60 ? (r.height - y) * 255 / (r.height - 60) : 0; }

// The pointer's time, on a boundary when one lies within 16 columns, inside the selection.
bool PointerInSelection(const KeyTrackRecord& r, int x) {
    double t = r.TimeAtX(x);
    const int k = NearestKey(r, t, true);
    if (k >= 0 && std::abs(r.ColumnOf(r.keys[k].time) - x) < 16) t = r.keys[k].time;
    return !r.SelectionIsPoint() && t >= r.SelectionLow() && t <= r.SelectionHigh();
}

void StartScrollTimerOutside(KeyTrackWindow& w, int x) {
    if (x < 0 || x >= w.r.width) SetTimer(w.hwnd, kScrollTimer, 50, nullptr);
}

void OnButtonDown(KeyTrackWindow& w, WPARAM keys, int x, int y) {
    KeyTrackRecord& r = w.r;
    WindowPeers peers(w);
    SetCapture(w.hwnd);
    r.pressZone = ZoneAt(r, y);
    const bool shift = keys & MK_SHIFT;
    if (r.pressZone != kZoneLevel || shift) {
        if (shift)
            ExtendSelection(r, peers, x, true);
        else
            SetTrackAnchor(r, peers, x, true);
    } else if (PointerInSelection(r, x)) {
        r.pressZone = kZoneLevelDrag;
        r.undoPending = 1;
        SetLevel(r, peers, LevelAt(r, y), true);
    } else {
        SetTrackAnchor(r, peers, x, true);
        if (!PointerInSelection(r, x)) {
            peers.Report(1);
            return;
        }
    }
    peers.Report(1);
}

void OnMouseMove(KeyTrackWindow& w, int x, int y) {
    if (GetCapture() != w.hwnd) return;
    WindowPeers peers(w);
    if (w.r.pressZone == kZoneLevelDrag) {
        SetLevel(w.r, peers, LevelAt(w.r, y), true);
    } else {
        StartScrollTimerOutside(w, x);
        ExtendSelection(w.r, peers, x, true);
    }
    peers.Report(2);
}

void OnButtonUp(KeyTrackWindow& w, int x, int y) {
    if (GetCapture() != w.hwnd) return;
    ReleaseCapture();
    WindowPeers peers(w);
    if (w.r.pressZone == kZoneLevelDrag)
        SetLevel(w.r, peers, LevelAt(w.r, y), true);
    else
        ExtendSelection(w.r, peers, x, true);
    w.r.pressZone = kZoneNone;
    peers.Report(1);
}

void OnDoubleClick(KeyTrackWindow& w, int y) {
    KeyTrackRecord& r = w.r;
    WindowPeers peers(w);
    if (!r.SelectionIsPoint() && r.rangeSelected) {
        peers.Report(3);
        return;
    }
    r.pressZone = ZoneAt(r, y);
    SetTrackAnchor(r, peers, 0, false);
    ExtendSelection(r, peers, r.width, true);
    peers.Report(2);
}

void OnScrollTimer(KeyTrackWindow& w) {
    KillTimer(w.hwnd, kScrollTimer);
    if (GetCapture() != w.hwnd) return;
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(w.hwnd, &p);
    if (p.x >= 0 && p.x < w.r.width) return;
    SendMessage(GetParent(w.hwnd), kScroll, p.x < 0 ? 6 : 7, 0);
    WindowPeers peers(w);
    ExtendSelection(w.r, peers, p.x, true);
    SetTimer(w.hwnd, kScrollTimer, 100, nullptr);
}

LRESULT KeyTrackProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    KeyTrackWindow* w = reinterpret_cast<KeyTrackWindow*>(GetWindowLongPtr(hwnd, 0));
    switch (msg) {
    case WM_CREATE: {
        auto* state = new KeyTrackWindow;
        state->hwnd = hwnd;
        const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lp);
        state->r.identifier = int(reinterpret_cast<intptr_t>(cs->lpCreateParams));
        RECT rc;
        GetClientRect(hwnd, &rc);
        state->r.width = rc.right - rc.left;
        state->r.height = rc.bottom - rc.top;
        SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(state));
        return 0;
    }
    case WM_NCDESTROY:
        if (w) {
            FreeBackBuffer(*w);
            delete w;
            SetWindowLongPtr(hwnd, 0, 0);
        }
        break;
    default: break;
    }
    if (!w) return DefWindowProc(hwnd, msg, wp, lp);
    switch (msg) {
    case WM_SIZE:
        if (wp != SIZE_MINIMIZED) {
            w->r.width = LOWORD(uintptr_t(lp));
            w->r.height = HIWORD(uintptr_t(lp));
            MakeBackBuffer(*w);
            w->r.dirty = 1;
        }
        return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(*w); return 0;
    case WM_LBUTTONDOWN: OnButtonDown(*w, wp, GET_X_LPARAM(lp), GET_Y_LPARAM(lp)); return 0;
    case WM_MOUSEMOVE: OnMouseMove(*w, GET_X_LPARAM(lp), GET_Y_LPARAM(lp)); return 0;
    case WM_LBUTTONUP: OnButtonUp(*w, GET_X_LPARAM(lp), GET_Y_LPARAM(lp)); return 0;
    case WM_LBUTTONDBLCLK: OnDoubleClick(*w, GET_Y_LPARAM(lp)); return 0;
    case WM_RBUTTONDOWN: return SendMessage(GetParent(hwnd), msg, wp, lp);
    case WM_TIMER:
        if (wp == kScrollTimer) OnScrollTimer(*w);
        return 0;
    default: return DefWindowProc(hwnd, msg, wp, lp);
    }
}

}  // namespace

bool RegisterKeyTrackClass() {
    WNDCLASS wc;
    if (GetClassInfo(nullptr, kKeyTrackClass, &wc)) return true;
    wc = WNDCLASS{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = KeyTrackProc;
    wc.cbWndExtra = sizeof(void*);
    wc.lpszClassName = kKeyTrackClass;
    return RegisterClass(wc) != 0 || GetClassInfo(nullptr, kKeyTrackClass, &wc);
}

KeyTrackRecord* KeyTrackOf(HWND track) {
    KeyTrackWindow* w = Of(track);
    return w ? &w->r : nullptr;
}

void SetKeys(HWND track, VisualKey* keys, int count, double totalTimeMs, int redraw) {
    KeyTrackWindow* w = Of(track);
    if (!w) return;
    KeyTrackRecord& r = w->r;
    r.keys = count > 0 ? keys : nullptr;
    r.keyCount = keys ? std::max(0, count) : 0;
    r.totalTime = std::max(0.0, totalTimeMs);
    r.selectionStart = std::min(r.selectionStart, r.totalTime);
    r.selectionEnd = std::min(r.selectionEnd, r.totalTime);
    if (r.viewSpan > r.totalTime) {
        r.viewStart = 0;
        r.viewSpan = r.totalTime;
    } else if (r.viewStart + r.viewSpan > r.totalTime) {
        r.viewStart = r.totalTime - r.viewSpan;
    }
    r.dirty = 1;
    Invalidate(*w, redraw);
}

void SetTrackViewStart(HWND track, double ms, int redraw) {
    KeyTrackWindow* w = Of(track);
    if (!w || w->r.viewStart == ms) return;
    w->r.viewStart = ms;
    w->r.dirty = 1;
    Invalidate(*w, redraw);
}

void SetTrackViewSpan(HWND track, double ms, int redraw) {
    KeyTrackWindow* w = Of(track);
    if (!w || w->r.viewSpan == ms) return;
    w->r.viewSpan = ms;
    w->r.dirty = 1;
    Invalidate(*w, redraw);
}

void MarkTrackDirty(HWND track) {
    if (KeyTrackWindow* w = Of(track)) {
        w->r.dirty = 1;
        Invalidate(*w, 0);
    }
}

int LoadExpressionPictures(HWND track, HINSTANCE module, int bitmap, uint32_t transparent) {
    KeyTrackWindow* w = Of(track);
    if (!w) return 0;
    std::vector<uint8_t> bytes;
    std::string why;
    auto bundle = ResourceBundleOf(module);
    auto path = bundle ? bundle->FilePath(platform::res::FileKind::Bitmap, uint32_t(std::max(0, bitmap)))
                       : std::optional<std::string>();
    if (path)
        platform::io::ReadFileBytes(*path, bytes, &why, 16u << 20);
    else
        bytes = LoadEditorBitmap(bitmap, &why);
    if (bytes.empty() || !ReadExpressionStrip(bytes, transparent, w->r.pictures, w->r.palette, &why)) {
        platform::diag::Printf("key track: bitmap %d: %s\n", bitmap, why.c_str());
        return 0;
    }
    DeriveLayerEntries(w->r.palette, w->r.pictures.colours);
    w->r.dirty = 1;
    Invalidate(*w, 0);
    return 1;
}

void LinkWaveForm(HWND track, HWND waveForm) {
    if (KeyTrackWindow* w = Of(track)) w->waveForm = waveForm;
}

void SetTrackAnchor(HWND track, int x, int redraw) {
    if (KeyTrackWindow* w = Of(track)) {
        WindowPeers peers(*w);
        SetTrackAnchor(w->r, peers, x, redraw != 0);
    }
}

void ExtendSelection(HWND track, int x, int redraw) {
    if (KeyTrackWindow* w = Of(track)) {
        WindowPeers peers(*w);
        ExtendSelection(w->r, peers, x, redraw != 0);
    }
}

void SetLevel(HWND track, int level, int redraw) {
    if (KeyTrackWindow* w = Of(track)) {
        WindowPeers peers(*w);
        SetLevel(w->r, peers, level, redraw != 0);
    }
}

void SetPlayTime(HWND track, int ms, int redraw) {
    KeyTrackWindow* w = Of(track);
    if (!w) return;
    w->r.playTime = ms;
    if (!w->r.playing) w->r.dirty = 1;
    Invalidate(*w, redraw);
}

void SetTrackPlaying(HWND track, int playing) {
    if (KeyTrackWindow* w = Of(track)) w->r.playing = playing ? 1 : 0;
}

int IsTrackPlaying(HWND track) {
    KeyTrackWindow* w = Of(track);
    return w && w->r.playing ? 1 : 0;
}

}  // namespace voxbench
