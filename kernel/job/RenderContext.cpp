/*
 * Makes and frees off-screen renderer contexts. It refuses sizes outside 1 to 8192 pixels per side
 * and sets the kernel's render states on each new context.
 */
#include "kernel/job/RenderContext.h"

#include "platform/diag/Diagnostics.h"
#include "render/RKContext.h"

namespace kernel {

namespace {
constexpr int kMaxSide = 8192;
}

RKContext* CreateRenderContext(int width, int height) {
    // For example, 256 x 256 passes, while 0 x 256 or 8193 x 256 prints the diagnostic and returns
    // null without calling the renderer.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        platform::diag::Print("Failed to create render buffer !\n");
        return nullptr;
    }
    RKContext* c = rkCreateMemoryContext(9, width, height);
    if (!c) {
        platform::diag::Print("Cannot init rk renderer !\n");
        return nullptr;
    }
    rkSetRenderState(RK_RS_RESERVED, 0, c);
    rkSetRenderState(RK_RS_TEXTURE, 1, c);
    rkSetClearColor(0.3f, 0.5f, 0.7f, c);
    rkSetRenderState(0, 0, c);
    rkSetRenderState(1, 0, c);
    rkSetRenderState(3, 10, c);
    rkSetTextureStageState(0, 5, 511, c);
    rkSetTextureStageState(0, 6, 511, c);
    return c;
}

void DestroyRenderContext(RKContext* context) { rkDestroyContext(context); }

}  // namespace kernel
