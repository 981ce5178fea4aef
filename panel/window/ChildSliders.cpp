// Values of slider thumbs ('>') and tracks: the thumb follows the value along the track.
#include "panel/content/Content.h"
#include "panel/window/Repaint.h"
#include "panel/window/SliderScale.h"
#include "platform/win/User.h"

namespace panel {

using namespace platform::win;

// A response rectangle wider than tall is horizontal. The track length is the response size along
// that axis and the thumb length is the image size.
SliderScale CContent::SliderScaleOf(int index) const {
    const CNTCHILD& c = m_children[index];
    const bool h = c.resp.cx > c.resp.cy;
    return {c.rangeLow, c.rangeHigh, h ? c.resp.cx : c.resp.cy, h ? c.image.cx : c.image.cy};
}

// Returns 0 when the value has no pixel, or when the clamped value equals the current position;
// nothing moves and no call-back runs. Example: horizontal, resp.x 100, pixel 30 gives x 130,
// keeping image.y.
int CContent::SetSliderValue(int index, int value) {
    CNTCHILD* c = GetChild(index);
    if (!c || !IsSliderKind(c->kind())) return 0;
    const SliderScale scale = SliderScaleOf(index);
    const auto pixel = scale.PixelForValue(value);
    if (!pixel) return 0;
    const int v = scale.Clamp(value);
    if (v == c->position) return 0;
    c->position = v;
    const bool h = c->resp.cx > c->resp.cy;
    const int x = h ? c->resp.x + *pixel : c->image.x;
    const int y = h ? c->image.y : c->resp.y + *pixel;
    const UINT flags = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
    if (c->hImage) SetWindowPos(c->hImage, nullptr, x, y, 0, 0, flags);
    // The response window follows the thumb only for the slider kind. Once reparented inside the
    // image, it moves with the image instead.
    if (c->kind() == kKindSlider && c->hResp && !c->insideImage) SetWindowPos(c->hResp, nullptr, x, y, 0, 0, flags);
    RepaintWindow(c->hImage);
    if (c->hResp) SetWindowPos(c->hResp, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ChildScroll(index, c->name, v);
    return 1;
}

int CContent::SetSliderPixel(int index, int pixel) {
    CNTCHILD* c = GetChild(index);
    if (!c || !IsSliderKind(c->kind())) return 0;
    // Converts the pixel to a value and goes through SetSliderValue, so clamping, the no-change
    // check and ChildScroll all apply.
    const auto v = SliderScaleOf(index).ValueForPixel(pixel);
    return v ? SetSliderValue(index, *v) : 0;
}

}  // namespace panel
