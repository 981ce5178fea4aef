#pragma once
struct RKContext;

namespace kernel {

// An off-screen renderer context of width x height (32-bit colour and depth) with the
// kernel's render states; null (and a diagnostic) when it cannot be made.
RKContext* CreateRenderContext(int width, int height);
void DestroyRenderContext(RKContext* context);

}  // namespace kernel
