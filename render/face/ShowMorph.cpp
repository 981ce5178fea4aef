// Morph targets of the face scene: normalised offsets, refitting to the user's face, the
// per-frame additions and the animated levels and regions.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "render/RKContext.h"
#include "render/RKShape.h"
#include "render/face/Show.h"

namespace {
// Boxes are six floats: maximum x, y, z in slots 0 to 2 and minimum x, y, z in slots 3 to 5. A
// reset box is inverted, so the first Include sets both ends of each axis.
void ResetBox(float box[6]) {
    box[0] = box[1] = box[2] = -1e30f;
    box[3] = box[4] = box[5] = 1e30f;
}
// Grows only the x and y extents; z is left for ZeroZ to clear.
void Include(float box[6], float x, float y) {
    if (x > box[0]) box[0] = x;
    if (y > box[1]) box[1] = y;
    if (x < box[3]) box[3] = x;
    if (y < box[4]) box[4] = y;
}
void ZeroZ(float box[6]) { box[2] = box[5] = 0; }
float Width(const float box[6]) { return box[0] - box[3]; }
float Height(const float box[6]) { return box[1] - box[4]; }

// Each ring vertex is rotated by (x c + y s, -x s + y c), which turns it into a frame with the
// measured roll removed. Indices past the shape's vertex count are skipped; if every index is
// skipped, the box stays in its reset state.
void RingBox(const RKShape* face, const int (&ring)[8], float box[6], float c, float s) {
    ResetBox(box);
    for (int v : ring) {
        if (v >= face->vertexCount) continue;
        const float x = face->vertices[v].x, y = face->vertices[v].y;
        Include(box, x * c + y * s, -x * s + y * c);
    }
    ZeroZ(box);
}
}  // namespace

// Builds the unrotated reference boxes (c = 1, s = 0) from the authored face. It also copies them
// into the measured boxes, so that fitting before any MeasureFace call scales offsets by the same
// size they were normalised with.
void CShow::SetOriginalBBox() {
    RKShape* face = FaceShape();
    if (!face) return;
    rkGetShapeBounds(face, faceBox_);
    ZeroZ(faceBox_);
    RingBox(face, face::kLeftEyeRing, leftEyeBox_, 1, 0);
    RingBox(face, face::kRightEyeRing, rightEyeBox_, 1, 0);
    for (int k = 0; k < 6; ++k) {
        measuredFaceBox_[k] = faceBox_[k];
        measuredLeftEyeBox_[k] = leftEyeBox_[k];
        measuredRightEyeBox_[k] = rightEyeBox_[k];
    }
}

// Stores each vertex's offset from the base mesh as a fraction of the box size. For example,
// target x 12, base x 10 and box width 40 give 0.05. Only the first n vertices are written, where
// n is the smaller vertex count capped at maxCount. A zero width or height gives zero offsets
// instead of a division by zero.
void CShow::BuildPart(const char* meshName, int baseMesh, float (*offsets)[3], int maxCount, const float* box) {
    RKShape* target = MeshShape(FindMesh(meshName));
    RKShape* base = MeshShape(baseMesh);
    if (!target || !base) return;
    const float w = Width(box), h = Height(box);
    int n = base->vertexCount < target->vertexCount ? base->vertexCount : target->vertexCount;
    if (n > maxCount) n = maxCount;
    for (int i = 0; i < n; ++i) {
        offsets[i][0] = w != 0 ? (target->vertices[i].x - base->vertices[i].x) / w : 0;
        offsets[i][1] = h != 0 ? (target->vertices[i].y - base->vertices[i].y) / h : 0;
        offsets[i][2] = 0;
    }
}

// The eye parts use meshes named with a "leye_" or "reye_" prefix. snprintf truncates longer names
// to fit the 64-byte buffer.
void CShow::BuildMorphTarget(const char* name, int slot) {
    if (!name || slot < 0 || slot >= face::kMorphSlots) return;
    MorphTargetSlot& s = slots_[slot];
    char eye[64];
    BuildPart(name, FindMesh("normal"), s.face, face::kMaxFaceVertices, faceBox_);
    std::snprintf(eye, sizeof eye, "leye_%s", name);
    BuildPart(eye, FindMesh("leye"), s.leftEye, face::kMaxEyeVertices, leftEyeBox_);
    std::snprintf(eye, sizeof eye, "reye_%s", name);
    BuildPart(eye, FindMesh("reye"), s.rightEye, face::kMaxEyeVertices, rightEyeBox_);
}

// Takes each eye centre as the mean of its eight ring vertices. The roll is the direction from the
// left centre to the right one: a = 3, b = 4 give r = 5, cos 0.6 and sin 0.8.
void CShow::MeasureFace() {
    RKShape* face = FaceShape();
    if (!face) return;
    double lx = 0, ly = 0, rx = 0, ry = 0;
    for (int k = 0; k < 8; ++k) {
        lx += face->vertices[face::kLeftEyeRing[k]].x, ly += face->vertices[face::kLeftEyeRing[k]].y;
        rx += face->vertices[face::kRightEyeRing[k]].x, ry += face->vertices[face::kRightEyeRing[k]].y;
    }
    const double a = (rx - lx) / 8, b = (ry - ly) / 8, r = std::hypot(a, b);
    // coincident eye centres have no roll to measure: no rotation
    rollCos_ = r > 0 ? float(a / r) : 1.0f;
    rollSin_ = r > 0 ? float(b / r) : 0.0f;
    const float c = rollCos_, s = rollSin_;
    ResetBox(measuredFaceBox_);
    // Uses only the first plainVertexCount_ vertices when that count is positive and smaller than
    // the shape; otherwise it uses all of them.
    const int n = plainVertexCount_ > 0 && plainVertexCount_ < face->vertexCount ? plainVertexCount_ : face->vertexCount;
    // The face box is measured in the roll-free frame, so its width and height match the user's
    // face even when the head is tilted.
    for (int i = 0; i < n; ++i) {
        const float x = face->vertices[i].x, y = face->vertices[i].y;
        Include(measuredFaceBox_, x * c + y * s, -x * s + y * c);
    }
    ZeroZ(measuredFaceBox_);
    RingBox(face, face::kLeftEyeRing, measuredLeftEyeBox_, c, s);
    RingBox(face, face::kRightEyeRing, measuredRightEyeBox_, c, s);
}

// Reverses BuildPart using the measured box and roll. The offset is scaled by the box size,
// rotated back by +roll, and added to the base vertex. For example, offset 0.05 with width 60
// gives dx 3; with c 0.6, s 0.8 and dy 0, x grows by 1.8 and y by 2.4. z is forced to 0.
void CShow::FitPart(const char* meshName, int baseMesh, const float (*offsets)[3], int maxCount, const float* box) {
    RKShape* target = MeshShape(FindMesh(meshName));
    RKShape* base = MeshShape(baseMesh);
    if (!target || !base) return;
    const float w = Width(box), h = Height(box), c = rollCos_, s = rollSin_;
    int n = base->vertexCount < target->vertexCount ? base->vertexCount : target->vertexCount;
    if (n > maxCount) n = maxCount;
    for (int i = 0; i < n; ++i) {
        const float dx = w * offsets[i][0], dy = h * offsets[i][1];
        target->vertices[i].x = base->vertices[i].x + dx * c - dy * s;
        target->vertices[i].y = base->vertices[i].y + dx * s + dy * c;
        target->vertices[i].z = 0;
    }
}

// Must follow BuildMorphTarget for the same slot and MeasureFace, because it reads the slot's
// offsets and the measured boxes and roll.
void CShow::FitMorphTarget(const char* name, int slot) {
    if (!name || slot < 0 || slot >= face::kMorphSlots) return;
    const MorphTargetSlot& s = slots_[slot];
    char eye[64];
    FitPart(name, FindMesh("normal"), s.face, face::kMaxFaceVertices, measuredFaceBox_);
    std::snprintf(eye, sizeof eye, "leye_%s", name);
    FitPart(eye, FindMesh("leye"), s.leftEye, face::kMaxEyeVertices, measuredLeftEyeBox_);
    std::snprintf(eye, sizeof eye, "reye_%s", name);
    FitPart(eye, FindMesh("reye"), s.rightEye, face::kMaxEyeVertices, measuredRightEyeBox_);
}

// morphs_ slots 0, 1 and 2 are tied to the "normal", "leye" and "reye" meshes here, in ResetMeshes
// and in the Add methods.
void CShow::CaptureMorphBase() {
    if (morphs_[0]) morphs_[0]->CaptureNeutral(FindMesh("normal"));
    if (morphs_[1]) morphs_[1]->CaptureNeutral(FindMesh("leye"));
    if (morphs_[2]) morphs_[2]->CaptureNeutral(FindMesh("reye"));
}

void CShow::ResetMeshes() {
    if (morphs_[0]) morphs_[0]->RestoreNeutral(FindMesh("normal"));
    if (morphs_[1]) morphs_[1]->RestoreNeutral(FindMesh("leye"));
    if (morphs_[2]) morphs_[2]->RestoreNeutral(FindMesh("reye"));
}

// Also zeroes lidClosure_ together with every morph's result.
void CShow::ClearMorphs() {
    for (CMeshMorph* m : morphs_)
        if (m) m->ResetResult();
    lidClosure_ = 0;
}

// The level is in 1/256 units, so 128 adds the target at weight 0.5. Returns 0 when there is no
// face morph; otherwise it returns AddTarget's result.
int CShow::AddFaceMorph(const char* name, int level, float ax, float ay, float az) {
    return morphs_[0] ? morphs_[0]->AddTarget(FindMesh(name), float(level) / 256, ax, ay, az) : 0;
}

int CShow::AddLeftEyeMorph(const char* name, int level) {
    return morphs_[1] ? morphs_[1]->AddTarget(FindMesh(name), float(level) / 256, 1, 1, 1) : 0;
}

int CShow::AddRightEyeMorph(const char* name, int level) {
    return morphs_[2] ? morphs_[2]->AddTarget(FindMesh(name), float(level) / 256, 1, 1, 1) : 0;
}

// After every morph is applied, the face outline vertices are put back to their neutral positions,
// read from Neutral() as three floats per vertex. Inner vertices of border triangles are then
// limited.
void CShow::ApplyMorphs() {
    for (CMeshMorph* m : morphs_)
        if (m) m->Apply();
    CMeshMorph* face = morphs_[0];
    RKShape* s = face ? face->Shape() : nullptr;
    if (!s || !face->Neutral()) return;
    const float* rest = face->Neutral();
    const int n = std::min(s->vertexCount, face->VertexCount());
    // Outline indices at or past n are ignored.
    for (uint16_t i : outline_) {
        if (i >= n) continue;
        s->vertices[i].x = rest[3 * i], s->vertices[i].y = rest[3 * i + 1], s->vertices[i].z = rest[3 * i + 2];
    }
    // An inner corner of a border triangle keeps at least a quarter of its distance from the
    // border: a wide open jaw squeezes the skin below the chin but never folds it over the
    // border onto the neck.
    if (outlineKeep_.size() != size_t(n)) outlineKeep_.assign(size_t(n), 1.0f);
    bool clamped = false;
    // In each triangle, a and b lie on the pinned border and c is the inner corner. (nx, ny) is
    // the normal of edge a to b, so d0 and d1 are c's distances from that edge, scaled by the edge
    // length, at rest and after morphing.
    for (const auto& [a, b, c] : outlineTriangles_) {
        if (a >= n || b >= n || c >= n) continue;
        const float ax = rest[3 * a], ay = rest[3 * a + 1];
        const float nx = -(rest[3 * b + 1] - ay), ny = rest[3 * b] - ax;
        float d0 = nx * (rest[3 * c] - ax) + ny * (rest[3 * c + 1] - ay);
        float d1 = nx * (s->vertices[c].x - ax) + ny * (s->vertices[c].y - ay);
        // Flips the sign so the rest side is positive. d0 of zero, or NaN, is skipped by the test
        // below.
        if (d0 < 0) d0 = -d0, d1 = -d1;
        const float keep = d0 / 4;
        if (!(d0 > 0) || d1 >= keep) continue;
        // t is the share of c's movement that leaves it exactly at keep. For example, d0 8, keep 2
        // and d1 -4 give t = 6 / 12 = 0.5, and 8 + 0.5 × (-12) = 2. A vertex shared by several
        // triangles keeps the smallest t.
        outlineKeep_[c] = std::min(outlineKeep_[c], (d0 - keep) / (d0 - d1));
        clamped = true;
    }
    if (!clamped) return;
    // The second pass scales each clamped vertex's displacement by its t. Resetting the entry to 1
    // makes a shared vertex scale only once and leaves the buffer clear for the next frame.
    for (const auto& corners : outlineTriangles_) {
        const uint16_t i = corners[2];
        if (i >= n || outlineKeep_[i] >= 1) continue;
        const float t = outlineKeep_[i];
        outlineKeep_[i] = 1;
        RKVertex& v = s->vertices[i];
        v.x = rest[3 * i] + t * (v.x - rest[3 * i]);
        v.y = rest[3 * i + 1] + t * (v.y - rest[3 * i + 1]);
        v.z = rest[3 * i + 2] + t * (v.z - rest[3 * i + 2]);
    }
}

// Levels hold one entry per mesh, with mesh index equal to level index, followed by one entry per
// region. regions_ gets one extra zeroed entry. A second call returns 1 and ignores its argument.
// If either allocation fails, both are freed and 0 is returned.
int CShow::InitLevels(int regionCount) {
    if (levels_) return 1;
    if (meshCount_ == 0 || regionCount < 0) return 0;
    levelCount_ = meshCount_ + regionCount;
    levels_ = new (std::nothrow) MorphLevel[size_t(levelCount_)]();
    regions_ = new (std::nothrow) MorphRegion[size_t(regionCount) + 1]();
    if (!levels_ || !regions_) {
        delete[] levels_;
        delete[] regions_;
        levels_ = nullptr, regions_ = nullptr, levelCount_ = 0;
        return 0;
    }
    regionCount_ = regionCount;
    // A region has mesh -1 until DefineRegion sets it.
    for (int r = 0; r < regionCount; ++r) regions_[r].mesh = -1;
    lastTick_ = 0;
    return 1;
}

namespace {
// Returns early when direction already equals target - current. A target equal to the current
// level sets direction to 0, which stops easing.
void SetLevel(MorphLevel& l, int target, int step, float acceleration) {
    const int d = target - l.current;
    if (l.direction == d) return;
    l.direction = d;
    l.step = l.initialStep = step;
    l.acceleration = acceleration;
    l.target = target;
}
}  // namespace

// Only mesh levels can be set here; region levels come after them in levels_.
void CShow::SetMorphLevel(const char* meshName, int target, int step, float acceleration) {
    const int m = FindMesh(meshName);
    if (!levels_ || m < 0 || m >= levelCount_ - regionCount_) return;
    SetLevel(levels_[m], target, step, acceleration);
}

void CShow::SetRegionLevel(int region, int target, int step, float acceleration) {
    if (!levels_ || region < 0 || region >= regionCount_) return;
    SetLevel(levels_[levelCount_ - regionCount_ + region], target, step, acceleration);
}

void CShow::DefineRegion(int region, const char* meshName, int count, const int8_t* vertices) {
    if (!regions_ || region < 0 || region >= regionCount_) return;
    // count is clamped to 0 to 127 so that it fits int8_t.
    regions_[region] = MorphRegion{FindMesh(meshName), int8_t(count < 0 ? 0 : count > 127 ? 127 : count), vertices};
}

// Moves current toward target by *step. The step grows while far from the target and shrinks as it
// nears, and a reversal of direction restarts it at initialStep. For example, target 200, current
// 0, step 8 and acceleration 0.5 give a move of 8; the next step is 8 × (0.5 × √6 + 1), which is
// 17 after truncation. The integer division by 32 means a gap under 32 beyond the step leaves the
// step unchanged.
int CShow::EaseLevel(int target, int current, int* step, int* direction, int initialStep, float acceleration) {
    const int d = target > current ? target - current : current - target;
    const int sign = target < current ? -1 : 1;
    if (sign * *direction < 0) *step = initialStep;
    int moved;
    if (d > *step) {
        moved = *step;
        *step = int(float(*step) * (acceleration * std::sqrt(float((d - *step) / 32)) + 1));
    } else {
        // Within one step, the level lands exactly on the target.
        moved = d;
        if (*step > initialStep) *step = int(float(*step) / (acceleration * std::sqrt(float((*step - d) / 32)) + 1));
    }
    *direction = sign;
    return current + sign * moved;
}

// Zeroing levels also zeroes directions, so nothing eases until a new level is set.
void CShow::ResetLevels() {
    for (int i = 0; levels_ && i < levelCount_; ++i) levels_[i] = MorphLevel{};
    lastTick_ = 0;
}

int CShow::UpdateLevels(bool animate) {
    const uint32_t now = tick_ ? tick_() : 0;
    // A tick happens when more than 20 units have passed or the clock went backwards. With no
    // tick_ callback, now is 0, so at most one tick occurs.
    const bool tick = now - lastTick_ > 20 || now < lastTick_;
    if (tick) lastTick_ = now;
    CMeshMorph* face = morphs_[0];
    if (!face) return 1;
    // The blend is rebuilt from scratch on each call from the current levels; 255 means full
    // weight.
    face->ResetBlend();
    const auto ease = [&](MorphLevel& l) {
        if (!tick || !animate || l.direction == 0) return;
        l.current = EaseLevel(l.target, l.current, &l.step, &l.direction, l.initialStep, l.acceleration);
        if (l.current == l.target) l.direction = 0;
    };
    if (levels_) {
        const int meshLevels = levelCount_ - regionCount_;
        for (int i = 0; i < meshLevels; ++i) {
            ease(levels_[i]);
            // Level i blends the face morph's target i.
            if (levels_[i].current != 0) face->LerpTarget(i, float(levels_[i].current) / 255, 1, 1, 1);
        }
        for (int r = 0; r < regionCount_; ++r) {
            MorphLevel& l = levels_[meshLevels + r];
            ease(l);
            // A region blends only its listed vertices of its mesh.
            if (l.current != 0)
                face->LerpTargetSubset(regions_[r].mesh, regions_[r].count, regions_[r].vertices, float(l.current) / 255,
                                       1, 1, 1);
        }
    }
    face->AddRotatedBlend(1, 0, 0, 0, "");
    return 1;
}
