#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "render/RKCamera.h"
#include "render/RKLight.h"
#include "render/RKMaterial.h"
#include "render/RKPixelFormat.h"
#include "render/RKTexture.h"
#include "render/mer/MerState.h"

struct RKShape;
struct RKContext;

// Render states of the context (codes for rkSetRenderState).
enum : int32_t {
    RK_RS_TEXTURE = 0x10000001,       // texturing on/off
    RK_RS_RESERVED = 0x10000002,      // stored, never read
    RK_RS_SPECULAR = 0x10000003,      // specular term of the per-draw lighting
    RK_RS_LINEAR_DEPTH = 0x10000004,  // 0 projected depth, else linear between near and far
};
// Transform kinds.
enum : int32_t { RK_WORLD = 1, RK_VIEW = 2, RK_PROJECTION = 4 };
// Buffer bits of rkClear, rkReadBuffer and rkWriteBuffer.
enum : int32_t { RK_COLOR_BUFFER = 1, RK_DEPTH_BUFFER = 2 };
// Built-in formats of rkReadBuffer and rkWriteBuffer.
enum : int32_t { RK_BUFFER_NATIVE = 0, RK_BUFFER_NATIVE1 = 1, RK_BUFFER_24 = 2, RK_BUFFER_15 = 3 };

// Slots of RKContext::states.
enum RKStateSlot : int {
    RK_SLOT_TEXTURE, RK_SLOT_RESERVED, RK_SLOT_SPECULAR, RK_SLOT_LINEAR_DEPTH, RK_SLOT_PERSPECTIVE,
    RK_SLOT_DEPTH_TEST, RK_SLOT_DEPTH_FUNC, RK_SLOT_SHADE, RK_SLOT_CULL, RK_SLOT_FILL, RK_SLOT_FILTER,
    RK_SLOT_FILTER2, RK_SLOT_TEX_BLEND, RK_SLOT_COUNT
};

// Shows a finished frame: called by rkPresent for a context that has a window.
using RKPresentFunction = std::function<void(const RKContext& context)>;

// A render context: a 32-bit colour buffer 0xAARRGGBB (rows top-down, no padding), a depth
// buffer, a background picture, eight lights, a material, a camera, the world, view and
// projection matrices, the render states and the rasteriser state.
struct RKContext {
    int32_t type;
    int32_t width, height;
    int32_t colorBits, depthBits;
    void* window;        // handle shown by rkPresent, or none
    void* memoryDC;      // caller's bitmap handles; the caller releases them
    void* dibSection;
    uint32_t* colorBuffer;
    uint32_t* depthBuffer;
    uint32_t* background;
    int32_t backgroundPresent;
    float clearColor[3];
    float ambient[3];
    RKTexture* currentTexture;
    RKLight lights[8];
    int32_t lightEnabled[8];
    RKMaterial material;
    RKCamera camera;
    float world[16], view[16], projection[16];
    // The rectangle of the colour buffer the scene is drawn in (the whole buffer unless
    // rkSetViewRect chose another): see rkSetViewRect.
    int32_t viewX, viewY, viewWidth, viewHeight;
    int32_t states[RK_SLOT_COUNT];
    MerState mer;

    bool ownsColorBuffer;       // allocated by InitRenderer (a caller's buffer is not freed)
    RKPresentFunction present;  // optional
    std::vector<MerVertex> drawVertices;  // scratch list of rkDrawShape
};

// Contexts.
RKContext* rkCreateContext(void* window, int32_t type, int width, int height);
RKContext* rkCreateMemoryContext(int32_t type, int width, int height);
RKContext* rkAllocContext();
void rkFreeContext(RKContext* context);
int InitRenderer(RKContext* context);
void rkDestroyContext(RKContext* context);
int rkMakeCurrent(RKContext* context);
RKContext* rkGetCurrent();
// Sets the function rkPresent calls (ours: there are no windows to blit to).
void rkSetPresentFunction(RKContext* context, RKPresentFunction present);

// The rectangle of the colour buffer the scene is drawn in: projected vertices map onto it
// (as onto a buffer of its size), the rasteriser draws nothing outside it, and the background
// picture fills it, with black around it. 0 (nothing changes) for a rectangle that is empty
// or reaches outside the buffer. A new context draws in the whole buffer.
int rkSetViewRect(int x, int y, int width, int height, RKContext* context);

// Frame.
int rkBeginFrame(RKCamera* camera, RKContext* context);
int rkClear(int32_t bits, RKContext* context);
int rkDrawShape(RKShape* shape, RKContext* context);
int rkPresent(int flag, RKContext* context);
int rkSetClearColor(float r, float g, float b, RKContext* context);
int rkGetClearColor(float* r, float* g, float* b, RKContext* context);
int rkSetAmbient(float r, float g, float b, RKContext* context);
int rkGetAmbient(float* r, float* g, float* b, RKContext* context);

// Transforms, lights, material.
int rkSetTransform(int32_t kind, const float matrix[16], RKContext* context);
int rkMultiplyTransform(int32_t kind, const float matrix[16], RKContext* context);
int rkGetTransform(int32_t kind, float out[16], RKContext* context);
int rkSetLight(int slot, const RKLight* light, RKContext* context);
int rkGetLight(int slot, RKLight* light, RKContext* context);
int rkEnableLight(int slot, RKContext* context);
int rkDisableLight(int slot, RKContext* context);
int rkIsLightEnabled(int slot, RKContext* context);
int rkSetMaterial(const RKMaterial* material, RKContext* context);
int rkGetMaterial(RKMaterial* material, RKContext* context);

// States.
int rkSetRenderState(int32_t code, int32_t value, RKContext* context);
int rkSetTextureStageState(int stage, int32_t type, int32_t value, RKContext* context);

// Textures.
RKTexture* rkCreateTexture(int32_t format, int width, int height);
RKTexture* rkCreateTextureEx(int32_t format, int width, int height, const uint8_t* callerPixels, int32_t levelCount,
                             int32_t flags);
int rkLoadTextureLevel(RKTexture* texture, int32_t sourceFormat, int level, const uint8_t* pixels);
int rkLoadTexture(RKTexture* texture, int32_t sourceFormat, const uint8_t* pixels);
int rkCommitTexture(RKTexture* texture);
void rkDeleteTexture(RKTexture* texture);
int rkSetTexture(RKTexture* texture, RKContext* context);

// Buffers. Destinations and sources hold width x height pixels of the chosen format.
int rkGetBufferFormat(int unused, RKPixelFormat* out, RKContext* context);
int rkReadBuffer(int32_t bits, void* destination, int32_t format, RKContext* context);
int rkReadBuffer(int32_t bits, void* destination, const RKPixelFormat* format, RKContext* context);
int rkWriteBuffer(int32_t bits, const void* source, int32_t format, RKContext* context);
int rkWriteBuffer(int32_t bits, const void* source, const RKPixelFormat* format, RKContext* context);
// Copies the texture's caller pixels (R, G, B), scaled to the view rectangle, into the
// background (black outside the rectangle); none clears the background flag.
int rkSetBackground(RKTexture* texture, RKContext* context);
