// The wave-form view's window: its operations, mouse and painting.
#include "voxbench/views/WaveFormView.h"

#include <algorithm>
#include <cmath>

#include "platform/win/Gdi.h"
#include "voxbench/views/KeyTrackLink.h"
#include "voxbench/views/ViewMessages.h"
#include "voxbench/views/ViewRecord.h"
#include "voxbench/views/WavePicture.h"
#include "voxbench/views/WaveScroll.h"
#include "voxbench/views/WaveSnap.h"

namespace voxbench::views {

using namespace platform::win;

namespace {

// Auto-scroll timer id: XToSample starts it when x lies outside the client, and WM_TIMER kills it
// and re-arms it only while the drag goes on outside.
constexpr UINT_PTR kAutoScrollTimer = 0;
constexpr UINT kAutoScrollFirstMs = 50;
constexpr UINT kAutoScrollRepeatMs = 100;
// Mirrored selections shorter than this collapse to a point.
constexpr double kCollapseMs = 0.99;

WaveFormRecord* Record(HWND h) {
    if (!h || GetClassNameString(h) != kWaveFormClass) return nullptr;
    return ViewRecordOf<WaveFormRecord>(h);
}

// Setting dirty makes the next RenderWaveForm redraw the whole picture; UpdateWindow paints before
// returning.
void Repaint(HWND h, WaveFormRecord& r) {
    r.dirty = 1;
    InvalidateRect(h, nullptr, FALSE);
    UpdateWindow(h);
}

bool TrackState(const WaveFormRecord& r, KeyTrackSnapState* state) {
    const KeyTrackLink* link = GetKeyTrackLink();
    return r.keyTrack && link && link->snapState && link->snapState(r.keyTrack, state);
}

// Without a linked key track, or with no keys, the sample comes back unchanged; when
// SnapToBoundary finds no boundary, the key track's range selection is cleared.
int64_t Snap(WaveFormRecord& r, int64_t sample) {
    KeyTrackSnapState state;
    if (!TrackState(r, &state) || state.keyCount <= 0) return sample;
    bool snapped = false;
    const int64_t s = SnapToBoundary(state, sample, r.sampleCount(), &snapped);
    if (!snapped) {
        const KeyTrackLink* link = GetKeyTrackLink();
        if (link->clearRangeSelected) link->clearRangeSelected(r.keyTrack);
    }
    return s;
}

// The key track's selection follows anchor and cursor; near-equal times become a point.
void Mirror(WaveFormRecord& r) {
    // Times come from the key track's total time; the collapse changes the wave's own cursor too,
    // not only what is sent.
    KeyTrackSnapState state;
    if (!TrackState(r, &state)) return;
    const int64_t n = r.sampleCount();
    double a = WaveSampleToTime(r.anchor, state.totalTime, n);
    double c = WaveSampleToTime(r.cursor, state.totalTime, n);
    if (std::fabs(a - c) < kCollapseMs) {
        r.cursor = r.anchor;
        c = a;
    }
    const KeyTrackLink* link = GetKeyTrackLink();
    if (link->setSelection) link->setSelection(r.keyTrack, a, c);
}

int ClientWidth(HWND h) {
    RECT rc;
    GetClientRect(h, &rc);
    return rc.right - rc.left;
}

// The sample count itself is allowed as the end position: with 1000 samples, -5 becomes 0 and 1200
// becomes 1000.
int32_t HoldSample(const WaveFormRecord& r, int64_t s) {
    return int32_t(std::clamp<int64_t>(s, 0, r.sampleCount()));
}

void FitView(WaveFormRecord& r) {
    const int32_t n = r.sampleCount();
    // A view running past the last sample slides back, or shows everything when it is at least as
    // long: 1000 samples, start 900 and length 200 give start 800.
    if (int64_t(r.viewStart) + r.viewLength > n) {
        if (r.viewLength >= n)
            r.viewStart = 0, r.viewLength = n;
        else
            r.viewStart = n - r.viewLength;
    }
    r.viewStart = std::max(r.viewStart, 0);
    r.viewLength = std::max(r.viewLength, 0);
}

void Paint(HWND h, WaveFormRecord& r) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    const int w = r.back.width(), ht = r.back.height();
    // Sent only for a dirty record with samples, before RenderWaveForm reads it; SendMessage waits
    // for the parent, so changes the parent makes to the record are drawn.
    if (r.dirty && r.samples && r.sampleCount() > 0)
        if (HWND parent = GetParent(h)) SendMessage(parent, kMsgWaveRedrawing, reinterpret_cast<WPARAM>(&r), 0);
    WaveColumns touched;
    switch (RenderWaveForm(r, w, ht, &touched)) {
    case WaveRender::DarkFill:
        r.back.FillColour(kDarkFill);
        break;
    case WaveRender::Drawn:
        r.back.Draw(r.picture, r.palette);
        break;
    // Only the cleared and the newly set play-cursor columns are copied; -1 marks a column that
    // was not touched.
    case WaveRender::CursorMoved:
        for (int x : {touched.first, touched.second})
            if (x >= 0) r.back.DrawColumns(r.picture, r.palette, x, 1);
        break;
    case WaveRender::Unchanged:
        break;
    }
    r.back.CopyTo(dc);
    EndPaint(h, &ps);
}

void Notify(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (HWND parent = GetParent(h)) SendMessage(parent, msg, w, l);
}

LRESULT WaveFormProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    WaveFormRecord* r = ViewRecordOf<WaveFormRecord>(h);
    switch (msg) {
    case WM_CREATE: {
        r = CreateViewRecord<WaveFormRecord>(h);
        BuildWavePalette(r->palette, r->colour);
        r->back.Create(h);
        return 0;
    }
    case WM_NCDESTROY:
        KillTimer(h, kAutoScrollTimer);
        FreeViewRecord<WaveFormRecord>(h);
        return DefWindowProc(h, msg, w, l);
    }
    if (!r) return DefWindowProc(h, msg, w, l);
    const int x = GET_X_LPARAM(l);
    // Mouse selection needs the view enabled and holding at least one sample.
    const bool active = r->enabled && r->samples && r->sampleCount() > 0;
    switch (msg) {
    case WM_SIZE:
        r->back.OnSize(h, w);
        // A minimised view keeps its picture; any other size change forces a full redraw.
        if (w != SIZE_MINIMIZED) r->dirty = 1;
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        Paint(h, *r);
        return 0;
    case WM_LBUTTONDOWN:
        if (!active) return 0;
        // Capture keeps moves arriving from outside the client, where XToSample starts
        // auto-scrolling.
        SetCapture(h);
        if (w & MK_SHIFT)
            ExtendTo(h, x, 1);
        else
            SetAnchorAt(h, x, 1);
        Notify(h, kMsgSelection, kSelectionSet, 0);
        return 0;
    case WM_MOUSEMOVE:
        if (!active || GetCapture() != h) return 0;
        ExtendTo(h, x, 1);
        Notify(h, kMsgSelection, kSelectionChanging, 0);
        return 0;
    case WM_LBUTTONUP:
        if (!active || GetCapture() != h) return 0;
        ReleaseCapture();
        ExtendTo(h, x, 1);
        Notify(h, kMsgSelection, kSelectionSet, 0);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (!active) return 0;
        // A double click selects the visible range, not the whole wave: x 0 maps to viewStart and
        // the client width to viewStart plus viewLength; only the second call repaints.
        SetAnchorAt(h, 0, 0);
        ExtendTo(h, ClientWidth(h), 1);
        Notify(h, kMsgSelection, kSelectionChanging, 0);
        return 0;
    case WM_RBUTTONDOWN:
        Notify(h, msg, w, l);
        return 0;
    case WM_TIMER: {
        // The timer is one-shot: killed on arrival and set again only while capture is held and
        // the pointer is outside the client.
        if (w != kAutoScrollTimer) return 0;
        KillTimer(h, kAutoScrollTimer);
        if (GetCapture() != h) return 0;
        POINT p;
        GetCursorPos(&p);
        ScreenToClient(h, &p);
        const int width = ClientWidth(h);
        if (p.x >= 0 && p.x <= width) return 0;
        // The parent is told before the selection is extended; ExtendTo's XToSample re-arms the
        // timer at 50 ms, and the SetTimer below replaces that with the 100 ms repeat under the
        // same id.
        Notify(h, kMsgScroll, p.x < 0 ? kScrollLeft : kScrollRight, 0);
        ExtendTo(h, p.x, 1);
        SetTimer(h, kAutoScrollTimer, kAutoScrollRepeatMs, nullptr);
        return 0;
    }
    }
    return DefWindowProc(h, msg, w, l);
}

}  // namespace

BOOL RegisterWaveFormClasses(HINSTANCE instance) {
    WNDCLASS existing;
    // CS_DBLCLKS is needed for WM_LBUTTONDBLCLK and cbWndExtra holds the record pointer; the
    // scroll class is registered either way.
    if (!GetClassInfo(instance, kWaveFormClass, &existing)) {
        WNDCLASS wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = WaveFormProc;
        wc.cbWndExtra = kViewRecordBytes;
        wc.hInstance = instance;
        wc.lpszClassName = kWaveFormClass;
        if (!RegisterClass(wc)) return FALSE;
    }
    return RegisterWaveScrollClass(instance);
}

WaveFormRecord* GetWaveForm(HWND wave) { return Record(wave); }

void SetWaveData(HWND h, const uint8_t* samples, uint32_t byteSize, int bitsPerSample, int reset) {
    WaveFormRecord* r = Record(h);
    if (!r) return;
    // Samples are kept only with a nonzero size and the size only with samples, so sampleCount is
    // 0 whenever either is missing.
    r->samples = byteSize ? samples : nullptr;
    r->byteSize = samples ? byteSize : 0;
    r->bitsPerSample = bitsPerSample;
    // Anchor and cursor are held against the new count before FitView moves the view.
    r->anchor = HoldSample(*r, r->anchor);
    r->cursor = HoldSample(*r, r->cursor);
    FitView(*r);
    r->dirty = 1;
    // Reset replaces FitView's view with the whole wave and repaints; otherwise the view is only
    // marked dirty.
    if (reset) {
        r->viewStart = 0;
        r->viewLength = r->sampleCount();
        Repaint(h, *r);
    }
}

void SetViewStart(HWND h, int32_t start, int redraw) {
    WaveFormRecord* r = Record(h);
    if (!r || !r->samples || r->viewStart == start) return;
    r->viewStart = start;
    r->dirty = 1;
    if (redraw) Repaint(h, *r);
}

void SetViewLength(HWND h, int32_t length, int redraw) {
    WaveFormRecord* r = Record(h);
    if (!r || !r->samples || r->viewLength == length) return;
    r->viewLength = length;
    r->dirty = 1;
    if (redraw) Repaint(h, *r);
}

void MarkDirty(HWND h) {
    if (WaveFormRecord* r = Record(h)) {
        r->dirty = 1;
        // No UpdateWindow here: the redraw waits for the next WM_PAINT.
        InvalidateRect(h, nullptr, FALSE);
    }
}

void SetWaveColour(HWND h, COLORREF colour, int redraw) {
    WaveFormRecord* r = Record(h);
    if (!r) return;
    r->colour = colour;
    BuildWavePalette(r->palette, colour);
    r->dirty = 1;
    if (redraw) Repaint(h, *r);
}

void SetWaveEnabled(HWND h, int enabled) {
    if (WaveFormRecord* r = Record(h)) r->enabled = enabled ? 1 : 0;
}

void LinkKeyTrack(HWND h, HWND keyTrack) {
    if (WaveFormRecord* r = Record(h)) r->keyTrack = keyTrack;
}

int32_t XToSample(HWND h, int x) {
    WaveFormRecord* r = Record(h);
    if (!r) return 0;
    const int width = ClientWidth(h);
    // Auto-scroll starts before x is clamped, so a drag beyond either edge keeps the timer going.
    if (x < 0 || x > width) SetTimer(h, kAutoScrollTimer, kAutoScrollFirstMs, nullptr);
    if (width <= 0) return r->viewStart;
    x = std::clamp(x, 0, width);
    // Proportional mapping: viewStart 1000, viewLength 500, width 250 and x 100 give 1000 + 500 *
    // 100 / 250 = 1200.
    return int32_t(int64_t(r->viewStart) + int64_t(r->viewLength) * x / width);
}

void SetAnchorAt(HWND h, int x, int redraw) {
    WaveFormRecord* r = Record(h);
    if (!r) return;
    if (!r->samples || r->sampleCount() == 0) {
        r->anchor = r->cursor = 0;
    } else {
        // The sample is snapped before it is held, and Mirror then sends the point to the key
        // track.
        r->anchor = r->cursor = HoldSample(*r, Snap(*r, XToSample(h, x)));
        Mirror(*r);
    }
    r->dirty = 1;
    if (redraw) Repaint(h, *r);
}

void ExtendTo(HWND h, int x, int redraw) {
    WaveFormRecord* r = Record(h);
    if (!r || !r->samples || r->sampleCount() == 0) return;
    // Mirror may pull the cursor back onto the anchor when the two are under 0.99 ms apart.
    r->cursor = HoldSample(*r, Snap(*r, XToSample(h, x)));
    Mirror(*r);
    r->dirty = 1;
    if (redraw) Repaint(h, *r);
}

void SelectWhole(HWND h, int redraw) {
    WaveFormRecord* r = Record(h);
    if (!r) return;
    r->anchor = 0;
    // The cursor goes to the sample count, one past the last sample.
    r->cursor = r->sampleCount();
    Mirror(*r);
    r->dirty = 1;
    if (redraw) Repaint(h, *r);
}

void SetWaveSelection(HWND h, int32_t anchor, int32_t cursor, int redraw) {
    WaveFormRecord* r = Record(h);
    if (!r) return;
    // No Mirror call here, so nothing is sent back to the key track.
    r->anchor = HoldSample(*r, anchor);
    r->cursor = HoldSample(*r, cursor);
    r->dirty = 1;
    if (redraw) Repaint(h, *r);
}

void ResnapWaveSelection(HWND h, int redraw) {
    WaveFormRecord* r = Record(h);
    if (!r || !r->samples) return;
    r->anchor = HoldSample(*r, Snap(*r, r->anchor));
    r->cursor = HoldSample(*r, Snap(*r, r->cursor));
    Mirror(*r);
    r->dirty = 1;
    if (redraw) Repaint(h, *r);
}

void SetPlayPosition(HWND h, int32_t sample, int redraw) {
    WaveFormRecord* r = Record(h);
    if (!r) return;
    // Repaint sets dirty, so a redraw draws the whole picture; without it, a playing and clean
    // record later moves only the cursor columns.
    r->playPosition = sample;
    if (redraw) Repaint(h, *r);
}

void SetPlaying(HWND h, int playing) {
    if (WaveFormRecord* r = Record(h)) r->playing = playing ? 1 : 0;
}

}  // namespace voxbench::views
