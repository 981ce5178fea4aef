// The background picture: the texture's caller pixels scaled to the context by the image
// library.
#include <string>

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
    // filter and blur.
    std::string error;
    if (!platform::image::ResizePixels(t->callerPixels, t->width, t->height, "BGR",
                                       c->width, c->height, "RGBA", reinterpret_cast<uint8_t*>(c->background),
                                       &error)) {
        rkDebugPrint("Cannot scale the background picture : %s", error.c_str());
        return 0;
    }
    c->backgroundPresent = 1;
    return 1;
}
