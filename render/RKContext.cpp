// Render contexts: creation, frames, transforms, lights, material and render states.
#include "render/RKContext.h"

#include <cmath>
#include <cstring>
#include <new>

#include "render/RKDebug.h"
#include "render/RKMath.h"
#include "render/mer/MerPixel.h"

namespace {

// Returns null for a non-positive side or for more than 2^28 pixels, which is 1 GiB at 4 bytes
// each. Because of the nothrow form it also returns null when the allocation fails.
uint32_t* AllocatePixels(int width, int height) {
    if (width <= 0 || height <= 0 || uint64_t(width) * uint64_t(height) > (uint64_t(1) << 28)) return nullptr;
    return new (std::nothrow) uint32_t[size_t(width) * size_t(height)];
}

// There are eight slots, matching the sizes of the lights and lightEnabled arrays.
bool ValidSlot(int slot) { return slot >= 0 && slot < 8; }

// An unknown kind gives null. Set and multiply then do nothing and still return 1, and
// rkGetTransform writes identity instead.
float* Transform(RKContext* c, int32_t kind) {
    switch (kind) {
        case RK_WORLD: return c->world;
        case RK_VIEW: return c->view;
        case RK_PROJECTION: return c->projection;
        default: return nullptr;
    }
}

// Rasteriser state word fed by each stored state slot.
constexpr int kSlotWord[RK_SLOT_COUNT] = {MER_TEXTURE, -1, -1, -1, MER_PERSPECTIVE, MER_DEPTH_TEST, MER_DEPTH_FUNC,
                                          MER_SHADE, MER_CULL, MER_FILL, MER_FILTER, MER_FILTER2, MER_TEX_BLEND};

// The texture slot is reduced to 0 or 1 before it is sent, so any nonzero value turns texturing
// on. The reserved, specular and linear-depth slots map to -1 in kSlotWord, so every caller shown
// pushes only the other slots.
void Push(RKContext* c, int slot) {
    const int32_t value = slot == RK_SLOT_TEXTURE ? int32_t(c->states[slot] != 0) : c->states[slot];
    merSetState(c->mer, kSlotWord[slot], value);
}

// If InitRenderer fails, the context is destroyed through rkDestroyContext, which frees any
// buffers already allocated as well as the context itself.
RKContext* Create(void* window, int32_t type, int width, int height) {
    RKContext* c = rkAllocContext();
    if (!c) return nullptr;
    c->type = type;
    c->width = width;
    c->height = height;
    c->colorBits = 32;
    c->depthBits = 32;
    c->window = window;
    if (!InitRenderer(c)) {
        rkDebugPrint("RK/Mer InitRenderer FAIL!");
        rkDestroyContext(c);
        return nullptr;
    }
    return c;
}

}  // namespace

RKContext* rkAllocContext() { return new (std::nothrow) RKContext{}; }

void rkFreeContext(RKContext* c) { delete c; }

RKContext* rkCreateContext(void* window, int32_t type, int width, int height) {
    return Create(window, type, width, height);
}

RKContext* rkCreateMemoryContext(int32_t type, int width, int height) { return Create(nullptr, type, width, height); }

// Order of work: reset the states to their defaults, allocate the buffers, bind them to the
// rasteriser, push each rasteriser-backed slot, clear, and reset the matrices. A colour buffer the
// caller already set is kept and is not owned. Depth and background buffers are always freed and
// reallocated, so calling this again replaces them. Returns 0 when any buffer could not be
// allocated.
int InitRenderer(RKContext* c) {
    if (!c) return 0;
    static constexpr int32_t kDefaults[RK_SLOT_COUNT] = {
        1, 1, 1, 0, 1, 1, MER_CMP_LEQUAL, MER_GOURAUD, MER_CULL_CCW, MER_FILL_SOLID,
        MER_FILTER_NEAREST, MER_FILTER_NEAREST, MER_TEX_REPLACE};
    // The defaults follow RKStateSlot order: texturing 1, reserved 1, specular 1, linear depth 0,
    // perspective 1, depth test 1, and then the listed rasteriser constants.
    std::memcpy(c->states, kDefaults, sizeof kDefaults);
    if (!c->colorBuffer) {
        c->colorBuffer = AllocatePixels(c->width, c->height);
        c->ownsColorBuffer = c->colorBuffer != nullptr;
    }
    delete[] c->depthBuffer;
    delete[] c->background;
    c->depthBuffer = AllocatePixels(c->width, c->height);
    c->background = AllocatePixels(c->width, c->height);
    if (!c->colorBuffer) {
        rkDebugPrint("Buffer not init (%s:%d)", "Rnd_mer", 101);
        return 0;
    }
    if (!c->depthBuffer || !c->background) {
        rkDebugPrint("Buffer not init (%s:%d)", "Rnd_mer", 106);
        return 0;
    }
    merInit(c->mer);
    merSetColorBuffer(c->mer, c->colorBuffer, c->width, c->height, MER_FORMAT_ARGB32);
    c->viewX = c->viewY = 0;
    c->viewWidth = c->width;
    c->viewHeight = c->height;
    merSetDepthBuffer(c->mer, c->depthBuffer, c->width, c->height, 4);
    for (int slot : {RK_SLOT_SHADE, RK_SLOT_FILL, RK_SLOT_DEPTH_TEST, RK_SLOT_DEPTH_FUNC, RK_SLOT_CULL, RK_SLOT_TEXTURE,
                     RK_SLOT_FILTER, RK_SLOT_FILTER2, RK_SLOT_TEX_BLEND, RK_SLOT_PERSPECTIVE})
        Push(c, slot);
    // A context from rkAllocContext is value-initialised, so its clear colour is 0 and this first
    // clear gives opaque black.
    rkClear(RK_COLOR_BUFFER | RK_DEPTH_BUFFER, c);
    rkMatrixIdentity(c->world);
    rkMatrixIdentity(c->view);
    rkMatrixIdentity(c->projection);
    return 1;
}

void rkDestroyContext(RKContext* c) {
    if (!c) return;
    // Frees the colour buffer only when InitRenderer allocated it. A caller's buffer stays the
    // caller's.
    if (c->ownsColorBuffer) delete[] c->colorBuffer;
    delete[] c->depthBuffer;
    delete[] c->background;
    merRelease(c->mer);
    delete c;
}

// There is no current-context tracking: make-current always succeeds and get-current always
// returns null.
int rkMakeCurrent(RKContext*) { return 1; }
RKContext* rkGetCurrent() { return nullptr; }

void rkSetPresentFunction(RKContext* c, RKPresentFunction present) {
    if (c) c->present = std::move(present);
}

int rkClear(int32_t bits, RKContext* c) {
    if (!c) return 0;
    // Negative sizes clamp to 0, so nothing is written for them.
    const size_t w = size_t(c->width > 0 ? c->width : 0), h = size_t(c->height > 0 ? c->height : 0);
    if ((bits & RK_COLOR_BUFFER) && c->colorBuffer && w && h) {
        // Each channel is scaled by 255, passed through TruncInt32 and masked to one byte. The
        // channels are then packed as 0xFFRRGGBB, so alpha is always opaque.
        auto channel = [](float v) { return uint32_t(mer::TruncInt32(v * 255.0f)) & 255; };
        const uint32_t value = 0xFF000000u | channel(c->clearColor[0]) << 16 | channel(c->clearColor[1]) << 8 |
                               channel(c->clearColor[2]);
        // The first row is filled pixel by pixel and then copied down to each later row with
        // memcpy. The loop starts at y = 1 because row 0 is the source.
        for (size_t x = 0; x < w; ++x) c->colorBuffer[x] = value;
        for (size_t y = 1; y < h; ++y) std::memcpy(c->colorBuffer + y * w, c->colorBuffer, w * 4);
    }
    // Setting every byte to 0xFF makes each 32-bit depth entry 0xFFFFFFFF.
    if ((bits & RK_DEPTH_BUFFER) && c->depthBuffer) std::memset(c->depthBuffer, 0xFF, w * h * 4);
    return 1;
}

// Rejects a rectangle that is empty or reaches past the buffer. The sums are done in int64_t so
// that x + width cannot overflow. The clip edges are one past the rectangle: x = 10 with width =
// 100 gives clipRight 110.
int rkSetViewRect(int x, int y, int width, int height, RKContext* c) {
    if (!c || x < 0 || y < 0 || width <= 0 || height <= 0 || int64_t(x) + width > c->width ||
        int64_t(y) + height > c->height)
        return 0;
    c->viewX = x, c->viewY = y, c->viewWidth = width, c->viewHeight = height;
    c->mer.clipLeft = x, c->mer.clipTop = y, c->mer.clipRight = x + width, c->mer.clipBottom = y + height;
    return 1;
}

// With a camera, the camera is copied and the projection and view matrices are rebuilt. Without
// one, the previous matrices stay. Either way the colour buffer is refilled, from the background
// or by a clear, and depth is always cleared.
int rkBeginFrame(RKCamera* camera, RKContext* c) {
    if (!c) return 0;
    if (camera) {
        c->camera = *camera;
        BuildProjectionMatrix(c->camera.nearPlane, c->camera.farPlane, c->camera.fov, c->camera.aspect,
                              c->projection);
        BuildViewMatrix(c->camera.eye, c->camera.direction, c->camera.up, c->view);
        static constexpr float kMirrorX[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // kMirrorX negates x, so the view matrix is multiplied in place by a horizontal mirror.
        rkMatrixMultiply(c->view, c->view, kMirrorX);
    }
    // The background is copied only after rkSetBackground has set the flag. Otherwise the colour
    // buffer is cleared to the clear colour.
    if (c->backgroundPresent && c->background && c->colorBuffer)
        std::memcpy(c->colorBuffer, c->background, size_t(c->width) * size_t(c->height) * 4);
    else
        rkClear(RK_COLOR_BUFFER, c);
    rkClear(RK_DEPTH_BUFFER, c);
    return 1;
}

int rkPresent(int flag, RKContext* c) {
    // A memory context (no window) or a zero flag returns 0 without calling anything. A window
    // with no present function still returns 1.
    if (!c || !flag || !c->window) return 0;
    if (c->present) c->present(*c);
    return 1;
}

int rkSetClearColor(float r, float g, float b, RKContext* c) {
    if (!c) return 0;
    c->clearColor[0] = r;
    c->clearColor[1] = g;
    c->clearColor[2] = b;
    return 1;
}

int rkGetClearColor(float* r, float* g, float* b, RKContext* c) {
    if (!c) return 0;
    if (r) *r = c->clearColor[0];
    if (g) *g = c->clearColor[1];
    if (b) *b = c->clearColor[2];
    return 1;
}

int rkSetAmbient(float r, float g, float b, RKContext* c) {
    if (!c) return 0;
    c->ambient[0] = r;
    c->ambient[1] = g;
    c->ambient[2] = b;
    return 1;
}

int rkGetAmbient(float* r, float* g, float* b, RKContext* c) {
    if (!c) return 0;
    if (r) *r = c->ambient[0];
    if (g) *g = c->ambient[1];
    if (b) *b = c->ambient[2];
    return 1;
}

int rkSetTransform(int32_t kind, const float matrix[16], RKContext* c) {
    if (!c) return 0;
    if (float* m = Transform(c, kind); m && matrix) std::memcpy(m, matrix, 16 * sizeof(float));
    return 1;
}

int rkMultiplyTransform(int32_t kind, const float matrix[16], RKContext* c) {
    if (!c) return 0;
    // The stored matrix is both the output and the first operand, with matrix as the second
    // operand.
    if (float* m = Transform(c, kind); m && matrix) rkMatrixMultiply(m, m, matrix);
    return 1;
}

int rkGetTransform(int32_t kind, float out[16], RKContext* c) {
    // A null out returns 1 with nothing written. A null context or an unknown kind writes
    // identity.
    if (!out) return 1;
    const float* m = c ? Transform(c, kind) : nullptr;
    if (m) std::memcpy(out, m, 16 * sizeof(float));
    else rkMatrixIdentity(out);
    return 1;
}

int rkSetLight(int slot, const RKLight* light, RKContext* c) {
    if (!c) return 0;
    if (!ValidSlot(slot) || !light) {
        rkDebugPrint("Invalid parameters (rkSetLight).");
        return 0;
    }
    c->lights[slot] = *light;
    return 1;
}

int rkGetLight(int slot, RKLight* light, RKContext* c) {
    if (!c) return 0;
    if (!ValidSlot(slot) || !light) {
        rkDebugPrint("Invalid parameters (rkGetLight).");
        return 0;
    }
    *light = c->lights[slot];
    return 1;
}

int rkEnableLight(int slot, RKContext* c) {
    if (!c) return 0;
    if (!ValidSlot(slot)) {
        rkDebugPrint("Invalid parameters (rkEnableLight).");
        return 0;
    }
    c->lightEnabled[slot] = 1;
    return 1;
}

int rkDisableLight(int slot, RKContext* c) {
    if (!c) return 0;
    if (!ValidSlot(slot)) {
        rkDebugPrint("Invalid parameters (rkDisableLight).");
        return 0;
    }
    c->lightEnabled[slot] = 0;
    return 1;
}

int rkIsLightEnabled(int slot, RKContext* c) {
    if (!c) return 0;
    if (!ValidSlot(slot)) {
        rkDebugPrint("Invalid parameters (rkIsLightEnabled).");
        return 0;
    }
    // Returns the stored flag, so the result is 0 both for a disabled light and for an invalid
    // slot.
    return c->lightEnabled[slot];
}

int rkSetMaterial(const RKMaterial* material, RKContext* c) {
    if (!c || !material) return 0;
    c->material = *material;
    return 1;
}

int rkGetMaterial(RKMaterial* material, RKContext* c) {
    if (!c || !material) return 0;
    *material = c->material;
    return 1;
}

// Codes that map to rasteriser-backed slots are stored and pushed. Reserved, specular and linear
// depth are stored only, since the rasteriser has no word for them. Any other code goes straight
// to merSetState and is not kept in states, so InitRenderer's defaults never overwrite it from the
// stored array.
int rkSetRenderState(int32_t code, int32_t value, RKContext* c) {
    if (!c) return 0;
    int slot = -1;
    switch (code) {
        case RK_RS_TEXTURE: slot = RK_SLOT_TEXTURE; break;
        case RK_RS_RESERVED: c->states[RK_SLOT_RESERVED] = value; return 1;
        case RK_RS_SPECULAR: c->states[RK_SLOT_SPECULAR] = value; return 1;
        case RK_RS_LINEAR_DEPTH: c->states[RK_SLOT_LINEAR_DEPTH] = value; return 1;
        case MER_PERSPECTIVE: slot = RK_SLOT_PERSPECTIVE; break;
        case MER_DEPTH_TEST: slot = RK_SLOT_DEPTH_TEST; break;
        case MER_DEPTH_FUNC: slot = RK_SLOT_DEPTH_FUNC; break;
        case MER_SHADE: slot = RK_SLOT_SHADE; break;
        case MER_CULL: slot = RK_SLOT_CULL; break;
        case MER_FILL: slot = RK_SLOT_FILL; break;
        default: merSetState(c->mer, code, value); return 1;
    }
    c->states[slot] = value;
    Push(c, slot);
    return 1;
}

int rkSetTextureStageState(int stage, int32_t type, int32_t value, RKContext* c) {
    if (!c) return 0;
    // Only stage 0 is stored. Other stages and unknown types still return 1 and change nothing.
    if (stage != 0) return 1;
    const int slot = type == MER_FILTER ? RK_SLOT_FILTER : type == MER_FILTER2 ? RK_SLOT_FILTER2
                   : type == MER_TEX_BLEND ? RK_SLOT_TEX_BLEND : -1;
    if (slot < 0) return 1;
    c->states[slot] = value;
    Push(c, slot);
    return 1;
}
