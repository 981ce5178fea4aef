// The background picture: the texture's caller pixels scaled to the view rectangle by the
// image library.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/image/ImageLibrary.h"
#include "render/RKContext.h"
#include "render/RKDebug.h"

int rkSetBackground(RKTexture* t, RKContext* c) {
    if (!c) return 0;
    if (!t) {
        c->backgroundPresent = 0;
        return 1;
    }
    if (!t->callerPixels || t->width <= 0 || t->height <= 0 || !c->background) {
        rkDebugPrint("Background texture has no picture");
        return 0;
    }
    // The caller's bytes are R, G, B; read as "BGR" and written as "RGBA" they land in the
    // buffer as B, G, R, A, the native 0xAARRGGBB order. Zoomed with the library's default
    // filter and blur to the view rectangle; black around it.
    const bool whole = c->viewX == 0 && c->viewY == 0 && c->viewWidth == c->width && c->viewHeight == c->height;
    std::vector<uint32_t> view;
    if (!whole) view.resize(size_t(c->viewWidth) * size_t(c->viewHeight));
    uint32_t* target = whole ? c->background : view.data();
    std::string error;
    if (!platform::image::ResizePixels(t->callerPixels, t->width, t->height, "BGR", c->viewWidth, c->viewHeight,
                                       "RGBA", reinterpret_cast<uint8_t*>(target), &error)) {
        rkDebugPrint("Cannot scale the background picture : %s", error.c_str());
        return 0;
    }
    if (!whole) {
        std::fill_n(c->background, size_t(c->width) * size_t(c->height), 0xFF000000u);
        for (int32_t y = 0; y < c->viewHeight; ++y)
            std::copy_n(view.data() + size_t(y) * size_t(c->viewWidth), c->viewWidth,
                        c->background + size_t(c->viewY + y) * size_t(c->width) + size_t(c->viewX));
    }
    c->backgroundPresent = 1;
    return 1;
}
