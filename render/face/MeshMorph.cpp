/*
 * Morphs a base shape's vertex positions toward target shapes. SetBase takes the first shape of a
 * mesh, allocates neutral and result buffers of three floats per vertex plus three spare, and
 * captures the neutral positions. Weighted offsets accumulate in result_ in one of two ways:
 * through AddTarget after ResetResult, or through the blend buffer by calling ResetBlend, then
 * LerpTarget, then AddRotatedBlend. Apply copies result_ back into the base shape's positions.
 */
#include "render/face/MeshMorph.h"

#include <cmath>
#include <cstring>
#include <new>

#include "render/RKShape.h"

CMeshMorph::CMeshMorph(ShowMesh* meshes, int meshCount) : meshes_(meshes), meshCount_(meshCount) {}

CMeshMorph::~CMeshMorph() { FreeBuffers(); }

// Also forgets the base shape, so Apply fails until SetBase runs again.
void CMeshMorph::FreeBuffers() {
    delete[] neutral_;
    delete[] blend_;
    delete[] result_;
    neutral_ = blend_ = result_ = nullptr;
    count_ = 0;
    shape_ = nullptr;
}

// Only the first shape of a mesh is used; a bad index or an empty mesh gives null.
RKShape* CMeshMorph::TargetShape(int mesh) const {
    if (!meshes_ || mesh < 0 || mesh >= meshCount_ || !meshes_[mesh].shapes || meshes_[mesh].shapeCount < 1)
        return nullptr;
    return meshes_[mesh].shapes[0];
}

int CMeshMorph::SetBase(int mesh) {
    RKShape* s = TargetShape(mesh);
    if (!s) return 0;
    // A new vertex count frees all buffers, including blend_, while the same count keeps the
    // buffers and their contents.
    if (neutral_ && s->vertexCount != count_) FreeBuffers();
    shape_ = s;
    count_ = s->vertexCount;
    lightingMode_ = s->lightingMode;
    if (!neutral_) {
        neutral_ = new (std::nothrow) float[size_t(count_) * 3 + 3]();
        result_ = new (std::nothrow) float[size_t(count_) * 3 + 3]();
        if (!neutral_ || !result_) {
            FreeBuffers();
            return 0;
        }
    }
    return CaptureNeutral(mesh);
}

int CMeshMorph::CaptureNeutral(int mesh) {
    RKShape* s = TargetShape(mesh);
    if (!s || !neutral_) return 0;
    // Copies only as many vertices as both the shape and the buffers hold.
    const int n = s->vertexCount < count_ ? s->vertexCount : count_;
    for (int i = 0; i < n; ++i) {
        neutral_[3 * i] = s->vertices[i].x;
        neutral_[3 * i + 1] = s->vertices[i].y;
        neutral_[3 * i + 2] = s->vertices[i].z;
    }
    return n;
}

int CMeshMorph::RestoreNeutral(int mesh) {
    RKShape* s = TargetShape(mesh);
    if (!s || !neutral_) return 0;
    const int n = s->vertexCount < count_ ? s->vertexCount : count_;
    for (int i = 0; i < n; ++i) {
        s->vertices[i].x = neutral_[3 * i];
        s->vertices[i].y = neutral_[3 * i + 1];
        s->vertices[i].z = neutral_[3 * i + 2];
    }
    return n;
}

void CMeshMorph::ResetResult() {
    if (neutral_ && result_) std::memcpy(result_, neutral_, sizeof(float) * size_t(count_) * 3);
}

// Adds (target - neutral), scaled per axis by w times the axis weight: neutral x 10, target x 14,
// w 0.5 and ax 1 add 2. A target with more vertices than the base, or with another lighting mode,
// is refused; a smaller target touches only its first vertices.
int CMeshMorph::AddTarget(int mesh, float w, float ax, float ay, float az) {
    RKShape* t = TargetShape(mesh);
    if (!t || !neutral_ || !result_ || t->vertexCount > count_ || t->lightingMode != lightingMode_) return 0;
    const float k[3] = {w * ax, w * ay, w * az};
    for (int i = 0; i < t->vertexCount; ++i) {
        const float p[3] = {t->vertices[i].x, t->vertices[i].y, t->vertices[i].z};
        for (int a = 0; a < 3; ++a) result_[3 * i + a] += (p[a] - neutral_[3 * i + a]) * k[a];
    }
    return 1;
}

int CMeshMorph::ResetBlend() {
    if (!neutral_) return 0;
    if (!blend_) {
        blend_ = new (std::nothrow) float[size_t(count_) * 3 + 3]();
        if (!blend_) return 0;
    }
    std::memcpy(blend_, neutral_, sizeof(float) * size_t(count_) * 3);
    return 1;
}

// Moves each blended vertex toward the target by the fraction w times the axis weight, so a
// fraction of 1 copies the target and repeated calls compound: blend 10, target 20 and fraction
// 0.25 give 12.5.
int CMeshMorph::LerpTarget(int mesh, float w, float ax, float ay, float az) {
    RKShape* t = TargetShape(mesh);
    if (!t || !blend_ || t->vertexCount > count_ || t->lightingMode != lightingMode_) return 0;
    const float k[3] = {w * ax, w * ay, w * az};
    for (int i = 0; i < t->vertexCount; ++i) {
        const float p[3] = {t->vertices[i].x, t->vertices[i].y, t->vertices[i].z};
        for (int a = 0; a < 3; ++a) blend_[3 * i + a] += (p[a] - blend_[3 * i + a]) * k[a];
    }
    return 1;
}

// The list holds signed 8-bit entries, so only vertices 0 to 127 can be named.
int CMeshMorph::LerpTargetSubset(int mesh, int count, const int8_t* vertices, float w, float ax, float ay, float az) {
    RKShape* t = TargetShape(mesh);
    if (!t || !blend_ || !vertices || t->vertexCount > count_ || t->lightingMode != lightingMode_) return 0;
    const float k[3] = {w * ax, w * ay, w * az};
    for (int j = 0; j < count; ++j) {
        const int i = vertices[j];
        if (i < 0 || i >= t->vertexCount) continue;  // a listed vertex outside the target is skipped
        const float p[3] = {t->vertices[i].x, t->vertices[i].y, t->vertices[i].z};
        for (int a = 0; a < 3; ++a) blend_[3 * i + a] += (p[a] - blend_[3 * i + a]) * k[a];
    }
    return 1;
}

// Takes each vertex's blend offset from neutral and rotates it by gx, gy and gz in the order that
// the letters of axes give; other characters are ignored and a null axes means no rotation. The
// rotated offset, not neutral plus offset, is stored back in blend_, and w times it is added to
// result_. Offset (1, 0, 0) with axes "Z" and gz = pi/2 becomes (0, 1, 0).
int CMeshMorph::AddRotatedBlend(float w, float gx, float gy, float gz, const char* axes) {
    if (!neutral_ || !result_ || !blend_) return 0;
    for (int i = 0; i < count_; ++i) {
        float x = blend_[3 * i] - neutral_[3 * i];
        float y = blend_[3 * i + 1] - neutral_[3 * i + 1];
        float z = blend_[3 * i + 2] - neutral_[3 * i + 2];
        for (const char* a = axes; a && *a; ++a) {
            if (*a == 'X' || *a == 'x') {
                const float c = std::cos(gx), s = std::sin(gx), ny = y * c - z * s, nz = y * s + z * c;
                y = ny, z = nz;
            } else if (*a == 'Y' || *a == 'y') {
                const float c = std::cos(gy), s = std::sin(gy), nx = x * c + z * s, nz = -x * s + z * c;
                x = nx, z = nz;
            } else if (*a == 'Z' || *a == 'z') {
                const float c = std::cos(gz), s = std::sin(gz), nx = x * c - y * s, ny = x * s + y * c;
                x = nx, y = ny;
            }
        }
        blend_[3 * i] = x, blend_[3 * i + 1] = y, blend_[3 * i + 2] = z;
        result_[3 * i] += w * x;
        result_[3 * i + 1] += w * y;
        result_[3 * i + 2] += w * z;
    }
    return 1;
}

// Writes positions only; normals and the other vertex data stay as they were.
int CMeshMorph::Apply() {
    if (!result_ || !shape_) return 0;
    const int n = shape_->vertexCount < count_ ? shape_->vertexCount : count_;
    for (int i = 0; i < n; ++i) {
        shape_->vertices[i].x = result_[3 * i];
        shape_->vertices[i].y = result_[3 * i + 1];
        shape_->vertices[i].z = result_[3 * i + 2];
    }
    return 1;
}
