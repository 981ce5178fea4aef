// The sound recorder's level view, window class YKRecWaveForm: the latest capture buffer
// while recording (a moving level), the whole take afterwards, and a dashed cursor while
// the take plays.
#include <cstring>

#include "platform/win/Cursor.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinStyles.h"
#include "voxbench/record/WaveRecorder.h"
#include "voxbench/views/Raster.h"

namespace voxbench {

namespace win = platform::win;

// Registers the level view's window class once per process: the static initialiser runs the lambda
// only on the first call, so every CWaveRecorder constructor can call this. A failed registration
// is not tried again.
void CWaveRecorder::RegisterLevelViewClass() {
    static const bool registered = [] {
        win::WNDCLASS wc{};
        wc.style = win::CS_HREDRAW | win::CS_VREDRAW;
        wc.lpfnWndProc = RecWaveFormProc;
        wc.hCursor = win::LoadCursor(nullptr, win::IDC_ARROW);
        // No background brush, because PaintView covers the whole client area by copying the back
        // buffer.
        wc.hbrBackground = nullptr;
        wc.lpszClassName = kLevelViewClass;
        return win::RegisterClass(wc) != 0;
    }();
    (void)registered;
}

win::HWND CWaveRecorder::CreateLevelView(win::HWND parent, int x, int y, int width, int height) {
    // `this` travels as the create parameter; RecWaveFormProc stores it in GWLP_USERDATA on
    // WM_CREATE and sets levelView_ there, before this assignment runs.
    levelView_ = win::CreateWindowEx(0, kLevelViewClass, "RecWaveForm", win::WS_CHILD | win::WS_VISIBLE, x, y, width,
                                     height, parent, nullptr, nullptr, this);
    return levelView_;
}

// Rebuilds the back buffer at the view's current size, after creation and on every WM_SIZE, and
// marks it dirty so the next paint redraws the level into it. Without a view it does nothing.
void CWaveRecorder::RemakeViewBuffer() {
    if (!levelView_) return;
    if (!viewBuffer_) viewBuffer_ = std::make_unique<views::BackBuffer>();
    viewBuffer_->Create(levelView_);
    viewDirty_ = 1;
}

// Index 0 is the black background and 1 the level trace in viewColour_. 128 and 129 get fixed
// light blue and orange, and every other index stays black.
views::ViewPalette CWaveRecorder::LevelPalette() const {
    views::ViewPalette palette;
    for (int i = 0; i < 256; ++i) palette.set(i, win::RGB(0, 0, 0));
    palette.set(1, win::COLORREF(viewColour_));
    palette.set(128, win::RGB(192, 192, 255));
    palette.set(129, win::RGB(255, 192, 0));
    return palette;
}

// Returns an empty picture when there is no current record or the view is smaller than 5 by 9
// pixels; PaintView then fills the buffer dark instead.
views::ViewPicture CWaveRecorder::DrawLevel(int width, int height) const {
    if (current_ < 0 || size_t(current_) >= records_.size() || width < 5 || height < 9) return {};
    views::ViewPicture picture(width, height);
    const CaptureRecord& record = *records_[size_t(current_)];
    // Samples are read as 16-bit values one block apart, so for stereo only the first channel is
    // drawn. A block alignment below 2 still steps by 2 bytes.
    const uint32_t step = std::max<uint16_t>(format_->nBlockAlign, 2);
    auto value = [&](int64_t index) {
        int16_t v;
        std::memcpy(&v, record.data.data() + index * step, 2);
        return int32_t(v);
    };
    // Shifts a sample to 0..65535 and scales it to rows: -32768 lands on row 0 and 32767 on the
    // last row. With height 100, a sample of 0 gives 32768*100/65536 = 50.
    auto row = [&](int32_t v) { return int(int64_t((v + 32768) & 0xFFFF) * height / 65536); };
    // The trace is drawn only when the record holds at least as many bytes as the view has
    // columns; a shorter record shows just the play cursor.
    if (record.bytes >= uint32_t(width)) {
        const int64_t n = record.bytes / step;
        int64_t next = 0;
        int32_t last = n > 0 ? value(0) : 0;
        int32_t lo = last, hi = last;
        for (int x = 0; x < width; ++x) {
            // Column x takes in samples up to x*n/width, e.g. 4410 samples over 441 columns gives
            // 10 per column. Column 0 takes in none and draws only the first sample's row.
            const int64_t end = int64_t(x) * n / width;
            for (; next < end; ++next) {
                last = value(next);
                lo = std::min(lo, last);
                hi = std::max(hi, last);
            }
            const int top = row(hi), bottom = row(lo);
            // One pixel wide, from the minimum's row to the maximum's row, in palette index 1.
            if (top >= bottom) views::raster::Fill(picture.bits(), picture.stride(), x, bottom, 1, top - bottom + 1, 1);
            // The next column starts from the last sample read, so neighbouring columns join
            // without gaps.
            lo = hi = last;
        }
    }
    if (playing_ && record.bytes > 0) {
        // Elapsed milliseconds times bytes per second gives the bytes played, scaled to columns by
        // width over the take's bytes. E.g. 500 ms at 44100 bytes/s of an 88200-byte take in a
        // 400-pixel view gives 500*44100*400/(88200*1000) = column 100.
        const int64_t column = int64_t(currentTicks_ - playStartTicks_) * format_->nAvgBytesPerSec * width /
                               (int64_t(record.bytes) * 1000);
        // Once playback runs past the last column the cursor is simply not drawn.
        if (column >= 0 && column < width)
            views::raster::DashedOr(picture.bits(), picture.stride(), int(column), 0, 1, height,
                                    views::kLayerSelection);
    }
    return picture;
}

void CWaveRecorder::PaintView(win::HDC dc) {
    if (!viewBuffer_) RemakeViewBuffer();
    // The picture is rebuilt only when something marked the view dirty; otherwise the existing
    // buffer is copied unchanged.
    if (viewDirty_ && viewBuffer_) {
        const views::ViewPicture picture = DrawLevel(viewBuffer_->width(), viewBuffer_->height());
        if (picture.empty()) {
            viewBuffer_->FillColour(views::kDarkFill);
        } else {
            if (!viewPalette_) viewPalette_ = std::make_unique<views::ViewPalette>(LevelPalette());
            viewBuffer_->Draw(picture, *viewPalette_);
        }
        viewDirty_ = 0;
    }
    if (viewBuffer_) viewBuffer_->CopyTo(dc);
}

win::LRESULT CWaveRecorder::RecWaveFormProc(win::HWND hwnd, win::UINT message, win::WPARAM w, win::LPARAM l) {
    if (message == win::WM_CREATE) {
        // lpCreateParams is the recorder CreateLevelView passed; storing it lets every later
        // message reach the recorder.
        const auto* create = reinterpret_cast<const win::CREATESTRUCT*>(l);
        auto* recorder = static_cast<CWaveRecorder*>(create->lpCreateParams);
        win::SetWindowLongPtr(hwnd, win::GWLP_USERDATA, reinterpret_cast<win::LONG_PTR>(recorder));
        if (recorder) {
            recorder->levelView_ = hwnd;
            recorder->viewPalette_ = std::make_unique<views::ViewPalette>(recorder->LevelPalette());
            recorder->RemakeViewBuffer();
        }
        return 0;
    }
    // GWLP_USERDATA is zero before WM_CREATE and after the recorder's destructor clears it, so
    // each handler checks for null.
    auto* recorder = reinterpret_cast<CWaveRecorder*>(win::GetWindowLongPtr(hwnd, win::GWLP_USERDATA));
    switch (message) {
    case win::WM_SIZE:
        // A minimised view keeps its buffer; any other size change rebuilds it at the new size.
        if (recorder && w != win::SIZE_MINIMIZED) recorder->RemakeViewBuffer();
        return 0;
    case win::WM_PAINT: {
        win::PAINTSTRUCT ps;
        win::HDC dc = win::BeginPaint(hwnd, &ps);
        if (recorder) recorder->PaintView(dc);
        win::EndPaint(hwnd, &ps);
        return 0;
    }
    // Frees the buffer and palette and forgets the handle only if it is still the recorder's
    // current view.
    case win::WM_DESTROY:
        if (recorder) {
            recorder->viewBuffer_.reset();
            recorder->viewPalette_.reset();
            if (recorder->levelView_ == hwnd) recorder->levelView_ = nullptr;
        }
        return 0;
    default: return win::DefWindowProc(hwnd, message, w, l);
    }
}

}  // namespace voxbench
