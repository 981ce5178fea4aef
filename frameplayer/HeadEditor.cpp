/*
 * Keeps the edit values plus the values and pointer position taken at the start of a drag. Each
 * move recomputes the values from that start rather than adding steps, so a drag never drifts.
 * Arrow keys change the current values directly.
 */
#include "frameplayer/HeadEditor.h"

#include <algorithm>
#include <cmath>

#include "platform/win/WinKeys.h"

namespace frameplayer {

namespace win = platform::win;

namespace {
float ClampScale(float s) { return std::clamp(s, kMinScale, kMaxScale); }
}  // namespace

void CHeadEditor::SetValues(const FRAMEEDITINFO& v) {
    if (!std::isfinite(v.translateX) || !std::isfinite(v.translateY) || !std::isfinite(v.rotate) ||
        !std::isfinite(v.scale)) {
        // Any value that is not finite sends all values home, and the reset also ends a drag.
        Reset();
        return;
    }
    values_ = v;
    // fmod keeps the sign, so the rotation stays within (-360, 360): -370 becomes -10.
    values_.rotate = std::fmod(v.rotate, 360.0f);
    values_.scale = ClampScale(v.scale);
}

void CHeadEditor::Reset() {
    values_ = FRAMEEDITINFO{};
    dragging_ = false;
}

void CHeadEditor::Press(int mode, int x, int y) {
    // Only the three editing modes start a drag; a home press still records its mode and start
    // point.
    dragging_ = mode == kEditRotate || mode == kEditMove || mode == kEditZoom;
    mode_ = mode;
    x0_ = x, y0_ = y;
    start_ = values_;
}

void CHeadEditor::Follow(int x, int y) {
    const float dx = float(x - x0_), dy = float(y - y0_);
    switch (mode_) {
        case kEditMove:
            values_.translateX = start_.translateX + dx;
            values_.translateY = start_.translateY + dy;
            break;
        case kEditRotate:
            values_.rotate = std::fmod(start_.rotate + dx * kDegreesPerPixel, 360.0f);
            break;
        case kEditZoom:
            // Dragging up 100 pixels (dy -100) doubles the start scale and dragging down 100
            // halves it; dy -50 turns 1 into about 1.41.
            values_.scale = ClampScale(start_.scale * std::exp2(-dy / kZoomPixelsPerDouble));
            break;
        default:
            break;
    }
}

void CHeadEditor::Move(int x, int y) {
    if (dragging_) Follow(x, y);
}

void CHeadEditor::Release(int x, int y) {
    if (!dragging_) return;
    Follow(x, y);
    dragging_ = false;
}

bool CHeadEditor::Key(int mode, int key) {
    const FRAMEEDITINFO before = values_;
    const bool left = key == int(win::VK_LEFT), right = key == int(win::VK_RIGHT);
    const bool up = key == int(win::VK_UP), down = key == int(win::VK_DOWN);
    switch (mode) {
        case kEditMove:
            values_.translateX += left ? -1.0f : right ? 1.0f : 0.0f;
            values_.translateY += up ? -1.0f : down ? 1.0f : 0.0f;
            break;
        case kEditRotate:
            values_.rotate = std::fmod(values_.rotate + (left ? -kRotateKeyStep : right ? kRotateKeyStep : 0.0f), 360.0f);
            break;
        case kEditZoom:
            if (up) values_.scale = ClampScale(values_.scale * kZoomKeyStep);
            if (down) values_.scale = ClampScale(values_.scale / kZoomKeyStep);
            break;
        default:
            break;
    }
    // True only when some value changed. A key other than the arrows, or a zoom step at a limit,
    // gives false.
    return before.translateX != values_.translateX || before.translateY != values_.translateY ||
           before.rotate != values_.rotate || before.scale != values_.scale;
}

}  // namespace frameplayer
