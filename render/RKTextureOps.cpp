// Textures: 24-bit B, G, R texels owned by the texture record.
#include <cstring>
#include <new>
#include <utility>

#include "render/RKContext.h"
#include "render/RKDebug.h"

namespace {
// Size cap of 2^26 texels, which is 67,108,864 texels or 192 MiB at three bytes each.
constexpr uint64_t kMaxTexels = uint64_t(1) << 26;

// bitsPerPixel / 8 is 0 for a record of unknown format, whose bitsPerPixel stays 0, so it gives
// zero bytes.
size_t TexelBytes(const RKTexture& t) {
    return size_t(t.width) * size_t(t.height) * size_t(t.bitsPerPixel / 8);
}
}  // namespace

// Returns a record whenever its allocation succeeds. Pixels stay null for an unknown format, a
// non-positive size or a size above the cap; otherwise they are zero-filled.
RKTexture* rkCreateTexture(int32_t format, int width, int height) {
    RKTexture* t = new (std::nothrow) RKTexture{};
    if (!t) return nullptr;
    t->width = width;
    t->height = height;
    t->format = format;
    t->levelCount = 1;
    if (format != RK_TEXTURE_FORMAT_BGR24) {
        rkDebugPrint("Unknown texture format : %d", format);
        return t;
    }
    t->bitsPerPixel = 24;
    if (width > 0 && height > 0 && uint64_t(width) * uint64_t(height) <= kMaxTexels)
        t->pixels = new (std::nothrow) uint8_t[TexelBytes(*t)]();
    return t;
}

RKTexture* rkCreateTextureEx(int32_t format, int width, int height, const uint8_t* callerPixels, int32_t levelCount,
                             int32_t flags) {
    RKTexture* t = rkCreateTexture(format, width, height);
    if (!t) return nullptr;
    t->callerPixels = callerPixels;
    t->flags = flags;
    if (flags & RK_TEXTURE_FLAG_LEVELS) t->levelCount = levelCount;
    return t;
}

// Format and level are ignored. Copies width * height * 3 bytes, which the caller's buffer must
// hold, then swaps bytes 0 and 2 of each texel to turn R, G, B into B, G, R. Returns 1 even when
// nothing was copied.
int rkLoadTextureLevel(RKTexture* t, int32_t, int, const uint8_t* pixels) {
    if (!t || !t->pixels || !pixels) return 1;
    std::memcpy(t->pixels, pixels, TexelBytes(*t));
    const size_t n = size_t(t->width) * size_t(t->height);
    for (size_t i = 0; i < n; ++i) std::swap(t->pixels[3 * i], t->pixels[3 * i + 2]);
    return 1;
}

int rkLoadTexture(RKTexture* t, int32_t sourceFormat, const uint8_t* pixels) {
    return rkLoadTextureLevel(t, sourceFormat, 1, pixels);
}

int rkCommitTexture(RKTexture*) { return 1; }

void rkDeleteTexture(RKTexture* t) {
    if (!t) return;
    delete[] t->pixels;
    delete t;
}

// A texture without pixels, or no texture, sets an empty texture on the renderer but is still
// recorded as current.
int rkSetTexture(RKTexture* t, RKContext* c) {
    if (!c) return 0;
    c->currentTexture = t;
    if (t && t->pixels) merSetTexture(c->mer, t->pixels, t->width, t->height, MER_FORMAT_BGR24);
    else merSetTexture(c->mer, nullptr, 0, 0, MER_FORMAT_BGR24);
    return 1;
}
