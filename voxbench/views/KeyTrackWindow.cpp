// The key track's window: its record and back buffer, the mouse, the auto-scroll timer
// and painting; the operations of KeyTrack.h.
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
#include "voxbench/views/KeyTrackLink.h"
#include "voxbench/views/ViewMessages.h"
#include "voxbench/views/ViewRecord.h"
#include "voxbench/views/WaveFormView.h"

namespace voxbench::views {

using namespace platform::win;

namespace {

// The timer id. WM_TIMER compares its wParam against it, and each KillTimer and SetTimer names it.
constexpr UINT_PTR kScrollTimer = 0;

// The per-window state kept in the view record. It is made on WM_CREATE and freed on WM_NCDESTROY.
// waveForm stays null until LinkWaveForm sets it.
struct KeyTrackWindow {
    HWND hwnd = nullptr;
    KeyTrackRecord r;
    HWND waveForm = nullptr;
    BackBuffer back;
};

// Checks the class name before reading the view record, so that public calls given a handle of any
// other class get null and do nothing.
KeyTrackWindow* Of(HWND hwnd) {
    if (!hwnd || !IsWindow(hwnd)) return nullptr;
    char name[32] = {};
    GetClassName(hwnd, name, sizeof name);
    if (std::string(name) != kKeyTrackClass) return nullptr;
    return ViewRecordOf<KeyTrackWindow>(hwnd);
}

// A handle without a wave-form record counts as 0 samples.
int64_t WaveSamples(HWND waveForm) {
    const WaveFormRecord* w = GetWaveForm(waveForm);
    return w ? w->sampleCount() : 0;
}

// Built on the stack for each event. It lends the selection code its outside effects (reports,
// wave mirroring and repaints) through a reference to the window.
class WindowPeers : public KeyTrackPeers {
public:
    explicit WindowPeers(KeyTrackWindow& w) : w_(w) {}
    // Sends kMsgSelection to the parent with the code as wParam and lParam 0.
    void Report(int code) override { SendMessage(GetParent(w_.hwnd), kMsgSelection, WPARAM(code), 0); }
    int64_t WaveSampleCount() const override { return WaveSamples(w_.waveForm); }
    // Mirrors only when the wave form has samples; the times are narrowed to int32_t for
    // SetWaveSelection.
    void MirrorToWaveForm(int64_t anchor, int64_t cursor) override {
        if (WaveSamples(w_.waveForm) > 0) SetWaveSelection(w_.waveForm, int32_t(anchor), int32_t(cursor), 0);
    }
    void ResnapWaveForm() override {
        if (WaveSamples(w_.waveForm) > 0) ResnapWaveSelection(w_.waveForm, 0);
    }
    // Marks the track dirty and paints it synchronously, then also repaints the linked wave form
    // when it has a record.
    void Repaint() override {
        w_.r.dirty = 1;
        InvalidateRect(w_.hwnd, nullptr, FALSE);
        UpdateWindow(w_.hwnd);
        if (GetWaveForm(w_.waveForm)) {
            MarkDirty(w_.waveForm);
            UpdateWindow(w_.waveForm);
        }
    }

private:
    KeyTrackWindow& w_;
};

// A nonzero redraw paints at once through UpdateWindow; otherwise the paint waits in the message
// queue.
void Invalidate(KeyTrackWindow& w, int redraw) {
    InvalidateRect(w.hwnd, nullptr, FALSE);
    if (redraw) UpdateWindow(w.hwnd);
}

// When dirty, the whole picture is drawn, and a failed DrawKeyTrack leaves the buffer in the dark
// fill. Otherwise, while playing, only the play cursor's columns are redrawn.
void Render(KeyTrackWindow& w) {
    KeyTrackRecord& r = w.r;
    if (r.dirty) {
        if (DrawKeyTrack(r, r.picture))
            w.back.Draw(r.picture, r.palette);
        else
            w.back.FillColour(kDarkFill);
    } else if (r.playing && !r.picture.empty() && r.playTime != r.lastDrawnPlayTime) {
        // Only the columns the cursor left and reached change.
        const int from = r.lastDrawnPlayTime >= 0 ? r.ColumnOf(r.lastDrawnPlayTime) : -1;
        // from and to are read from lastDrawnPlayTime before and after MovePlayCursor, so each
        // names one cursor column. A negative time gives -1, and the bounds check skips it.
        MovePlayCursor(r, r.picture);
        const int to = r.lastDrawnPlayTime >= 0 ? r.ColumnOf(r.lastDrawnPlayTime) : -1;
        for (int x : {from, to})
            if (x >= 0 && x < r.picture.width()) w.back.DrawColumns(r.picture, r.palette, x, 1);
    }
}

// The whole back buffer is copied on every paint. Because of this, WM_ERASEBKGND can return 1
// without any flicker.
void Paint(KeyTrackWindow& w) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w.hwnd, &ps);
    Render(w);
    w.back.CopyTo(dc);
    EndPaint(w.hwnd, &ps);
}

// Client y grows downwards: the picture band is at the top, the ruler below it, and the level area
// fills the rest. Points outside the height give kZoneNone.
int ZoneAt(const KeyTrackRecord& r, int y) {
    if (y < 0 || y >= r.height) return kZoneNone;
    if (y < KeyTrackBands::kPictureBottom) return kZonePicture;
    if (y < KeyTrackBands::kRulerBottom) return kZoneRuler;
    return kZoneLevel;
}

// Maps y linearly to 0..255 over the part below row 60. For example, at height 100, y = 80 gives
// 20 * 255 / 40 = 127, and y = 100 gives 0. Points higher up exceed 255, which SetLevel holds back
// to 255. Heights of 60 or less always give 0.
int LevelAt(const KeyTrackRecord& r, int y) { return r.height > 60 ? (r.height - y) * 255 / (r.height - 60) : 0; }

// The pointer's time, on a boundary when one lies within 16 columns, inside the selection.
bool PointerInSelection(const KeyTrackRecord& r, int x) {
    double t = r.TimeAtX(x);
    const int k = NearestKey(r, t, true);
    // Snapping example: for a key at column 100 and a pointer at 110, the key's own time is
    // tested. A point selection never contains the pointer.
    if (k >= 0 && std::abs(r.ColumnOf(r.keys[k].time) - x) < 16) t = r.keys[k].time;
    return !r.SelectionIsPoint() && t >= r.SelectionLow() && t <= r.SelectionHigh();
}

// Arms a 50 ms one-shot, and only when x is left of 0 or at or beyond the width.
void StartScrollTimerOutside(KeyTrackWindow& w, int x) {
    if (x < 0 || x >= w.r.width) SetTimer(w.hwnd, kScrollTimer, 50, nullptr);
}

// Capture sends later moves and the release here even outside the window. Shift extends in any
// zone. Ruler and picture presses start a new anchor. A level press inside a range selection
// starts a level drag.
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
        // kZoneLevelDrag makes the move and release handlers set levels instead of extending.
        // undoPending makes SetLevel report 5 before its first change.
        r.pressZone = kZoneLevelDrag;
        r.undoPending = 1;
        SetLevel(r, peers, LevelAt(r, y), true);
    } else {
        // A level press outside the selection works like an anchor press. Both outcomes report 1.
        SetTrackAnchor(r, peers, x, true);
        if (!PointerInSelection(r, x)) {
            peers.Report(1);
            return;
        }
    }
    peers.Report(1);
}

// Moves count only while this window holds capture, which means during a drag that began here.
// Code 2 is kSelectionChanging; press and release send 1, kSelectionSet.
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

// Capture is released before the final update. pressZone is reset so the next press starts fresh.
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

// With a range selection that is flagged rangeSelected, only code 3 is reported. Otherwise the
// zone under y is used to select from column 0 to the full width, and only the second step
// redraws.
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

// The timer is one-shot: it is killed first and re-armed at 100 ms only while captured and
// outside. The parent scrolls (lParam 0) before the extend, so the selection's end follows the
// moved view.
void OnScrollTimer(KeyTrackWindow& w) {
    KillTimer(w.hwnd, kScrollTimer);
    if (GetCapture() != w.hwnd) return;
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(w.hwnd, &p);
    if (p.x >= 0 && p.x < w.r.width) return;
    SendMessage(GetParent(w.hwnd), kMsgScroll, p.x < 0 ? kScrollLeft : kScrollRight, 0);
    WindowPeers peers(w);
    ExtendSelection(w.r, peers, p.x, true);
    SetTimer(w.hwnd, kScrollTimer, 100, nullptr);
}

// The record is looked up before WM_CREATE makes it, so messages before creation or after freeing
// go to DefWindowProc.
LRESULT KeyTrackProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    KeyTrackWindow* w = ViewRecordOf<KeyTrackWindow>(hwnd);
    switch (msg) {
    case WM_CREATE: {
        w = CreateViewRecord<KeyTrackWindow>(hwnd);
        w->hwnd = hwnd;
        const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lp);
        // The identifier comes from the integer passed as the create parameter.
        w->r.identifier = int(reinterpret_cast<intptr_t>(cs->lpCreateParams));
        w->back.Create(hwnd);
        w->r.width = w->back.width();
        w->r.height = w->back.height();
        return 0;
    }
    // WM_NCDESTROY is the last message, so the timer is stopped and the record freed here.
    case WM_NCDESTROY:
        KillTimer(hwnd, kScrollTimer);
        if (w) FreeViewRecord<KeyTrackWindow>(hwnd);
        return DefWindowProc(hwnd, msg, wp, lp);
    default: break;
    }
    if (!w) return DefWindowProc(hwnd, msg, wp, lp);
    switch (msg) {
    case WM_SIZE:
        w->back.OnSize(hwnd, wp);
        // A minimized window keeps its last width and height, so the column mapping never sees a
        // zero size.
        if (wp != SIZE_MINIMIZED) {
            w->r.width = w->back.width();
            w->r.height = w->back.height();
            w->r.dirty = 1;
        }
        return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(*w); return 0;
    case WM_LBUTTONDOWN: OnButtonDown(*w, wp, GET_X_LPARAM(lp), GET_Y_LPARAM(lp)); return 0;
    case WM_MOUSEMOVE: OnMouseMove(*w, GET_X_LPARAM(lp), GET_Y_LPARAM(lp)); return 0;
    case WM_LBUTTONUP: OnButtonUp(*w, GET_X_LPARAM(lp), GET_Y_LPARAM(lp)); return 0;
    case WM_LBUTTONDBLCLK: OnDoubleClick(*w, GET_Y_LPARAM(lp)); return 0;
    // The right button goes to the parent unchanged, and the parent's result is returned.
    case WM_RBUTTONDOWN: return SendMessage(GetParent(hwnd), msg, wp, lp);
    case WM_TIMER:
        if (wp == kScrollTimer) OnScrollTimer(*w);
        return 0;
    default: return DefWindowProc(hwnd, msg, wp, lp);
    }
}

// The Link functions reach a track by handle through the table that RegisterKeyTrackClass
// installs. This one returns false for a non-track handle or a null out.
bool LinkSnapState(HWND track, KeyTrackSnapState* out) {
    KeyTrackWindow* w = Of(track);
    if (!w || !out) return false;
    *out = SnapStateOf(w->r);
    return true;
}

void LinkClearRangeSelected(HWND track) {
    if (KeyTrackWindow* w = Of(track)) w->r.rangeSelected = 0;
}

// Stores the times as given, with no clamping to the total, no report and no wave mirroring. The
// paint waits in the queue.
void LinkSetSelection(HWND track, double startMs, double endMs) {
    if (KeyTrackWindow* w = Of(track)) {
        w->r.selectionStart = startMs;
        w->r.selectionEnd = endMs;
        w->r.dirty = 1;
        InvalidateRect(track, nullptr, FALSE);
    }
}

// The initializer order must follow the field order of KeyTrackLink.
const KeyTrackLink kLink{LinkSnapState, LinkClearRangeSelected, LinkSetSelection};

}  // namespace

// The link table is installed even when the class already exists. CS_DBLCLKS is needed for
// WM_LBUTTONDBLCLK to arrive. cbWndExtra reserves room for the view record.
BOOL RegisterKeyTrackClass(HINSTANCE instance) {
    SetKeyTrackLink(&kLink);
    WNDCLASS existing;
    if (GetClassInfo(instance, kKeyTrackClass, &existing)) return TRUE;
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = KeyTrackProc;
    wc.cbWndExtra = kViewRecordBytes;
    wc.hInstance = instance;
    wc.lpszClassName = kKeyTrackClass;
    return RegisterClass(wc) ? TRUE : FALSE;
}

// The pointer is into the window's own record and is valid until WM_NCDESTROY.
KeyTrackRecord* KeyTrackOf(HWND track) {
    KeyTrackWindow* w = Of(track);
    return w ? &w->r : nullptr;
}

// Keeps the caller's key array by pointer, so it must outlive its use here. A count of zero or
// less, or null keys, leaves no keys. The selection is clamped to the total, and the view is
// pulled inside it. For example, total 1000, span 400 and start 800 give start 600; a span over
// the total shows everything.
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
    // An unchanged value returns before marking dirty, so nothing repaints.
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

// Prefers a bitmap file from the module's resource bundle, read up to 16 MiB, with a negative id
// taken as 0. Without one it uses the editor's built-in bitmap. On failure it prints the reason
// and returns 0.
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
    // Layer entries are derived after the strip sets the palette and colours.
    DeriveLayerEntries(w->r.palette, w->r.pictures.colours);
    w->r.dirty = 1;
    Invalidate(*w, 0);
    return 1;
}

void LinkWaveForm(HWND track, HWND waveForm) {
    // A null handle unlinks. Nothing repaints.
    if (KeyTrackWindow* w = Of(track)) w->waveForm = waveForm;
}

// The HWND wrappers ignore handles that are not tracks, and turn the int redraw flag into bool.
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
    // While playing, the picture stays clean so Render moves only the cursor columns; when
    // stopped, the whole track redraws.
    if (!w->r.playing) w->r.dirty = 1;
    Invalidate(*w, redraw);
}

void SetTrackPlaying(HWND track, int playing) {
    // Stores the flag only; nothing repaints.
    if (KeyTrackWindow* w = Of(track)) w->r.playing = playing ? 1 : 0;
}

int IsTrackPlaying(HWND track) {
    KeyTrackWindow* w = Of(track);
    return w && w->r.playing ? 1 : 0;
}

}  // namespace voxbench::views
