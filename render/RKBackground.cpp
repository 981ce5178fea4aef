// The background picture: the texture's caller pixels scaled to the context by ImageMagick.
#include <magick/MagickCore.h>

#include <mutex>

#include "render/RKContext.h"
#include "render/RKDebug.h"

namespace {
void StartImageLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (IsMagickCoreInstantiated() == MagickFalse) MagickCoreGenesis(nullptr, MagickFalse);
    });
}
}  // namespace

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
    StartImageLibrary();
    ExceptionInfo* ex = AcquireExceptionInfo();
    // The caller's bytes are R, G, B; read as "BGR" and written as "RGBA" they land in the
    // buffer as B, G, R, A, the native 0xAARRGGBB order.
    Image* picture = ConstituteImage(size_t(t->width), size_t(t->height), "BGR", CharPixel, t->callerPixels, ex);
    Image* scaled = nullptr;
    int ok = 0;
    if (picture) {
        SetImageColorspace(picture, sRGBColorspace);
        // Zoom with the image's default filter and blur.
        scaled = ResizeImage(picture, size_t(c->width), size_t(c->height), picture->filter, picture->blur, ex);
    }
    if (scaled &&
        ExportImagePixels(scaled, 0, 0, size_t(c->width), size_t(c->height), "RGBA", CharPixel, c->background, ex) ==
            MagickTrue) {
        c->backgroundPresent = 1;
        ok = 1;
    } else {
        rkDebugPrint("Cannot scale the background picture : %s",
                     ex->reason ? ex->reason : "image library failure");
    }
    if (scaled) DestroyImage(scaled);
    if (picture) DestroyImage(picture);
    DestroyExceptionInfo(ex);
    return ok;
}
