// Reading and writing the colour and depth buffers in the pixel formats.
#include <cstring>

#include "render/RKContext.h"
#include "render/RKPixels.h"

namespace {

// Copies the format descriptor and stamps the context's size on it, so a built-in format always
// describes exactly width x height pixels.
RKPixelFormat Sized(RKPixelFormat f, const RKContext& c) {
    f.width = c.width;
    f.height = c.height;
    return f;
}

// Bytes in one whole 32-bit buffer: a 640 x 480 context gives 640 * 480 * 4 = 1,228,800.
size_t BufferBytes(const RKContext& c) { return size_t(c.width) * size_t(c.height) * 4; }

// Built-in format by number; false for a number that names none.
bool BuiltIn(int32_t format, const RKContext& c, RKPixelFormat& out) {
    switch (format) {
        case RK_BUFFER_NATIVE:
        case RK_BUFFER_NATIVE1: out = Sized(RK_FORMAT_NATIVE, c); return true;
        case RK_BUFFER_24: out = Sized(RK_FORMAT_24, c); return true;
        case RK_BUFFER_15: out = Sized(RK_FORMAT_15, c); return true;
        default: return false;
    }
}

// Colour is checked first: when bits holds both flags, only the colour buffer is read and depth is
// skipped. The copy path ignores format and copies raw 0xAARRGGBB pixels, while the other path
// converts them with rkConvertPixels. Depth is always a raw copy. Bits holding neither flag return
// 1 and leave dst untouched.
int Read(int32_t bits, void* dst, const RKPixelFormat& format, bool copy, RKContext* c) {
    if (!c || !dst) return 0;
    if (bits & RK_COLOR_BUFFER) {
        if (!c->colorBuffer) return 0;
        if (copy) {
            std::memcpy(dst, c->colorBuffer, BufferBytes(*c));
            return 1;
        }
        return rkConvertPixels(format, dst, Sized(RK_FORMAT_NATIVE, *c), c->colorBuffer);
    }
    if (bits & RK_DEPTH_BUFFER) {
        if (!c->depthBuffer) return 0;
        std::memcpy(dst, c->depthBuffer, BufferBytes(*c));
    }
    return 1;
}

// Works like Read in the opposite direction and keeps the same rules: colour before depth, a raw
// copy when copy is set, and raw depth.
int Write(int32_t bits, const void* src, const RKPixelFormat& format, bool copy, RKContext* c) {
    if (!c || !src) return 0;
    if (bits & RK_COLOR_BUFFER) {
        if (!c->colorBuffer) return 0;
        if (copy) {
            std::memcpy(c->colorBuffer, src, BufferBytes(*c));
            return 1;
        }
        return rkConvertPixels(Sized(RK_FORMAT_NATIVE, *c), c->colorBuffer, format, src);
    }
    if (bits & RK_DEPTH_BUFFER) {
        if (!c->depthBuffer) return 0;
        std::memcpy(c->depthBuffer, src, BufferBytes(*c));
    }
    return 1;
}

}  // namespace

int rkGetBufferFormat(int, RKPixelFormat* out, RKContext* c) {
    if (!c || !out) return 0;
    *out = Sized(RK_FORMAT_NATIVE, *c);
    return 1;
}

int rkReadBuffer(int32_t bits, void* dst, int32_t format, RKContext* c) {
    RKPixelFormat f{};
    if (!c || !BuiltIn(format, *c, f)) return 0;
    // Both native numbers are copied straight with memcpy, while RK_BUFFER_24 and RK_BUFFER_15 go
    // through conversion. An unknown number makes BuiltIn fail, and the call returns 0.
    return Read(bits, dst, f, format == RK_BUFFER_NATIVE || format == RK_BUFFER_NATIVE1, c);
}

int rkReadBuffer(int32_t bits, void* dst, const RKPixelFormat* format, RKContext* c) {
    if (!format) return 0;
    return Read(bits, dst, *format, false, c);
}

int rkWriteBuffer(int32_t bits, const void* src, int32_t format, RKContext* c) {
    RKPixelFormat f{};
    if (!c || !BuiltIn(format, *c, f)) return 0;
    return Write(bits, src, f, format == RK_BUFFER_NATIVE || format == RK_BUFFER_NATIVE1, c);
}

// A caller-described format is always converted, never copied raw, even when it matches the native
// layout.
int rkWriteBuffer(int32_t bits, const void* src, const RKPixelFormat* format, RKContext* c) {
    if (!format) return 0;
    return Write(bits, src, *format, false, c);
}
