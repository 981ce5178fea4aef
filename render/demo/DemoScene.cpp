/*
 * Builds and draws a test scene. Build creates a memory context with the face settings, a
 * generated background picture, a generated face texture, a textured grid mesh and an outline
 * loop, then sets the camera. Render swings the mesh's rest positions about the vertical axis and
 * draws both shapes, and it needs a successful Build because it reads mesh_ without a check. The
 * destructor frees whatever Build made, including what a failed Build left behind.
 */
#include "render/demo/DemoScene.h"

#include <algorithm>
#include <cmath>

#include "render/RKContext.h"
#include "render/RKShape.h"

namespace {
// Saturates before narrowing and truncates the fraction: 300 gives 255, -5 gives 0, and 12.7 gives
// 12.
uint8_t Clamp(float v) { return uint8_t(std::clamp(v, 0.0f, 255.0f)); }
}  // namespace

// Writes R, G, B bytes with rows top-down, so p[0] is red.
std::vector<uint8_t> MakeDemoPhoto(int w, int h) {
    std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float fx = float(x) / float(w), fy = float(y) / float(h);
            uint8_t* p = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
            // A sky-to-wall gradient with soft stripes, like an indoor snapshot.
            p[0] = Clamp(70 + 120 * fy + 20 * std::sin(fx * 18.0f));
            p[1] = Clamp(90 + 80 * fy);
            p[2] = Clamp(160 - 60 * fy + 30 * std::cos(fx * 7.0f));
        }
    return rgb;
}

// Paints layers in order, each test overwriting the colour set by earlier ones: shaded skin, hair,
// eye whites, irises, brows, nose darkening, lips, then the mouth line. ellipse returns less than
// 1 inside the ellipse, and u and v are sampled at texel centres.
std::vector<uint8_t> MakeDemoFaceTexture(int n) {
    std::vector<uint8_t> rgb(size_t(n) * size_t(n) * 3);
    auto ellipse = [](float x, float y, float cx, float cy, float rx, float ry) {
        const float dx = (x - cx) / rx, dy = (y - cy) / ry;
        return dx * dx + dy * dy;
    };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float u = (float(x) + 0.5f) / float(n), v = (float(y) + 0.5f) / float(n);
            float r = 225, g = 180, b = 150;  // skin
            // Shade falls from 1 at the centre to 0.65 at and beyond the oval's edge, so red goes
            // from 225 to about 146.
            const float shade = 1.0f - 0.35f * std::min(1.0f, ellipse(u, v, 0.5f, 0.5f, 0.5f, 0.55f));
            r *= shade;
            g *= shade;
            b *= shade;
            if (ellipse(u, v, 0.5f, 0.1f, 0.45f, 0.14f) < 1.0f) r = 90, g = 55, b = 30;  // hair
            for (float cx : {0.33f, 0.67f}) {
                const float e = ellipse(u, v, cx, 0.42f, 0.09f, 0.05f);
                if (e < 1.0f) r = g = b = 245;                                              // eye white
                if (ellipse(u, v, cx, 0.42f, 0.035f, 0.035f) < 1.0f) r = 60, g = 110, b = 70;  // iris
                if (ellipse(u, v, cx, 0.33f, 0.1f, 0.015f) < 1.0f) r = 80, g = 50, b = 30;   // brow
            }
            if (ellipse(u, v, 0.5f, 0.58f, 0.04f, 0.09f) < 1.0f) r *= 0.9f, g *= 0.85f, b *= 0.85f;  // nose
            if (ellipse(u, v, 0.5f, 0.75f, 0.16f, 0.045f) < 1.0f) r = 180, g = 70, b = 80;         // lips
            if (std::fabs(v - 0.75f) < 0.006f && std::fabs(u - 0.5f) < 0.15f) r = 90, g = 30, b = 40;
            uint8_t* p = &rgb[(size_t(y) * size_t(n) + size_t(x)) * 3];
            p[0] = Clamp(r);
            p[1] = Clamp(g);
            p[2] = Clamp(b);
        }
    return rgb;
}

DemoScene::~DemoScene() {
    rkFreeShape(mesh_);
    rkFreeShape(outline_);
    rkDeleteTexture(face_);
    rkDeleteTexture(photo_);
    rkDestroyContext(context_);
}

// Returns indexCount / 3, which is 1440 for the built 24 x 30 grid.
int DemoScene::triangles() const { return mesh_ ? mesh_->indexCount / 3 : 0; }

bool DemoScene::Build(int width, int height) {
    context_ = rkCreateMemoryContext(9, width, height);
    if (!context_) return false;
    // The face scene's settings.
    rkSetRenderState(RK_RS_RESERVED, 0, context_);
    rkSetRenderState(RK_RS_TEXTURE, 1, context_);
    rkSetClearColor(0.3f, 0.5f, 0.7f, context_);
    rkSetRenderState(MER_PERSPECTIVE, 0, context_);
    rkSetRenderState(MER_DEPTH_TEST, 0, context_);
    rkSetRenderState(MER_SHADE, MER_FLAT, context_);
    rkSetTextureStageState(0, MER_FILTER, MER_FILTER_BILINEAR, context_);
    rkSetTextureStageState(0, MER_FILTER2, MER_FILTER_BILINEAR, context_);

    photoRgb_ = MakeDemoPhoto(320, 240);
    // photoRgb_ is a member because the texture keeps only the pointer and the background is read
    // from there.
    photo_ = rkCreateTextureEx(RK_TEXTURE_FORMAT_BGR24, 320, 240, photoRgb_.data(), 1, 0);
    if (!photo_ || !rkSetBackground(photo_, context_)) return false;
    faceRgb_ = MakeDemoFaceTexture(256);
    face_ = rkCreateTexture(RK_TEXTURE_FORMAT_BGR24, 256, 256);
    if (!face_) return false;
    // The load swaps the R, G, B bytes into the texture's B, G, R order.
    rkLoadTexture(face_, 0, faceRgb_.data());

    // A 24 x 30 grid over an oval, bulging toward the camera; about a face's size on screen.
    mesh_ = rkCreateShape(RK_TRIANGLE_LIST, RK_LIGHTING_PROJECT, 1);
    if (!mesh_) return false;
    mesh_->texture = face_;
    constexpr int kCols = 24, kRows = 30;
    // (24 + 1) x (30 + 1) = 775 vertices, well inside 16-bit indices. x spans -90..90 and y spans
    // 115..-115. z is -40 at the centre and 0 wherever 1 - du*du - 0.6*dv*dv drops below zero, as
    // at the corners.
    for (int j = 0; j <= kRows; ++j)
        for (int i = 0; i <= kCols; ++i) {
            const float u = float(i) / kCols, v = float(j) / kRows;
            RKVertex vx{};
            vx.x = (u - 0.5f) * 180.0f;
            vx.y = (0.5f - v) * 230.0f;
            const float du = (u - 0.5f) * 2, dv = (v - 0.5f) * 2;
            vx.z = -40.0f * std::max(0.0f, 1.0f - du * du - dv * dv * 0.6f);
            vx.color = 0xFFFFFFFFu;
            vx.u = u;
            vx.v = v;
            rkAddVertex(mesh_, vx);
            // Saves the unturned positions for Render.
            rest_.insert(rest_.end(), {vx.x, vx.y, vx.z});
        }
    for (int j = 0; j < kRows; ++j)
        for (int i = 0; i < kCols; ++i) {
            // a is a cell's top-left corner, b its right neighbour, c the corner below a, and d
            // the diagonal corner.
            const uint16_t a = uint16_t(j * (kCols + 1) + i), b = uint16_t(a + 1), c = uint16_t(a + kCols + 1),
                           d = uint16_t(c + 1);
            // Clockwise on screen after the camera's mirror, as the culling state expects.
            for (uint16_t k : {a, b, c, b, d, c}) rkAddIndex(mesh_, k);
        }
    // A yellow outline around the mesh, drawn as a line strip.
    outline_ = rkCreateShape(RK_LINE_STRIP, RK_LIGHTING_PROJECT, 0);
    // 65 points run from angle 0 to 2 pi, so the last repeats the first and closes the strip. The
    // radii 105 and 135 lie outside the mesh's half sizes of 90 and 115.
    for (int k = 0; k <= 64; ++k) {
        const float a = float(k) / 64 * 6.2831853f;
        RKVertex vx{};
        vx.x = 105 * std::cos(a);
        vx.y = 135 * std::sin(a);
        vx.color = 0xFFFFD040u;
        rkAddVertex(outline_, vx);
    }

    camera_.eye[2] = -700;
    camera_.direction[2] = 1;
    camera_.up[1] = 1;
    camera_.nearPlane = 10;
    camera_.farPlane = 5000;
    camera_.fov = 0.55f;
    // Aspect is height over width, so 320 x 240 gives 0.75.
    camera_.aspect = float(height) / float(width);
    camera_.viewportWidth = width;
    camera_.viewportHeight = height;
    return true;
}

// Rotates x and z about y, starting from rest_ each frame, so turns never accumulate and turn 0
// restores the rest pose; y is untouched.
void DemoScene::Render(float turn) {
    const float c = std::cos(turn), s = std::sin(turn);
    for (int i = 0; i < mesh_->vertexCount; ++i) {
        const float* p = &rest_[size_t(i) * 3];
        mesh_->vertices[i].x = c * p[0] + s * p[2];
        mesh_->vertices[i].z = -s * p[0] + c * p[2];
    }
    rkBeginFrame(&camera_, context_);
    rkDrawShape(mesh_, context_);
    rkDrawShape(outline_, context_);
}
