// Morph targets: additions, refusals, easing, levels and regions, refitting to a face.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "render/RKShape.h"
#include "render/face/tests/ShowFixture.h"

namespace {

struct Pos {
    float x, y, z;
};
std::vector<Pos> Positions(RKShape* s, int n = -1) {
    std::vector<Pos> p;
    for (int i = 0; i < (n < 0 ? s->vertexCount : n); ++i) p.push_back({s->vertices[i].x, s->vertices[i].y, s->vertices[i].z});
    return p;
}

// The expected weights match the level over 256 times each axis factor: 128/256 × 1 = 0.5 for x
// and 128/256 × 1.88 = 0.94 for y. The z factor of 0 leaves z exactly neutral.
TEST(Morph, AddFaceMorphScalesEachAxis) {
    ShowFixture f;
    CShow& s = *f.show;
    const std::vector<Pos> neutral = Positions(s.FaceShape());
    const std::vector<Pos> a = Positions(s.MeshShape(s.FindMesh("a")));
    s.ClearMorphs();
    ASSERT_EQ(s.AddFaceMorph("a", 128, 1, 1.88f, 0), 1);
    const float* r = s.FaceMorph()->Result();
    bool moved = false;
    for (size_t i = 0; i < neutral.size(); ++i) {
        EXPECT_NEAR(r[3 * i], neutral[i].x + 0.5f * (a[i].x - neutral[i].x), 1e-4) << i;
        EXPECT_NEAR(r[3 * i + 1], neutral[i].y + 0.94f * (a[i].y - neutral[i].y), 1e-4) << i;
        EXPECT_EQ(r[3 * i + 2], neutral[i].z);
        // Guards against a vacuous pass: at least one vertex of target "a" must differ from the
        // neutral face in y.
        moved = moved || a[i].y != neutral[i].y;
    }
    EXPECT_TRUE(moved);
    // applied and restored
    s.ApplyMorphs();
    EXPECT_NE(s.FaceShape()->vertices[51].y, neutral[51].y);
    s.RestoreMeshes();
    EXPECT_EQ(s.FaceShape()->vertices[51].y, neutral[51].y);
}

// A refused target returns 0 and leaves the eye's result buffer exactly as it was. This covers
// both a target with more vertices than the base and an unknown name.
TEST(Morph, ATargetLargerThanTheBaseOrMissingIsRefused) {
    ShowFixture f;
    CShow& s = *f.show;
    s.ClearMorphs();
    CMeshMorph* eye = s.LeftEyeMorph();
    const std::vector<float> before(eye->Result(), eye->Result() + 3 * eye->VertexCount());
    EXPECT_EQ(s.AddLeftEyeMorph("normal", 256), 0);  // the face has more vertices than the eye
    EXPECT_EQ(s.AddLeftEyeMorph("nothing", 256), 0);
    EXPECT_EQ(std::vector<float>(eye->Result(), eye->Result() + 3 * eye->VertexCount()), before);
    EXPECT_EQ(s.AddLeftEyeMorph("leye_up", 256), 1);
    // A morph built on a null shape refuses every operation with 0 instead of touching memory.
    CMeshMorph empty(nullptr);
    EXPECT_EQ(empty.SetBase(-1), 0);
    EXPECT_EQ(empty.AddTarget(0, 1, 1, 1, 1), 0);
    EXPECT_EQ(empty.Apply(), 0);
}

// EaseLevel takes the target first and the current level second. From 0 toward 200 it moves by the
// initial step 16, and the step then grows to 39.
TEST(Morph, EaseLevelStepsAndTurns) {
    int step = 16, direction = 0;
    EXPECT_EQ(CShow::EaseLevel(200, 0, &step, &direction, 16, 0.66f), 16);
    EXPECT_EQ(step, 39);
    EXPECT_EQ(direction, 1);
    // reversing in mid-motion starts again from the initial step
    EXPECT_EQ(CShow::EaseLevel(0, 100, &step, &direction, 16, 0.66f), 84);
    EXPECT_EQ(direction, -1);
    // reaching the target with a large step shrinks it
    step = 64, direction = 1;
    EXPECT_EQ(CShow::EaseLevel(10, 0, &step, &direction, 16, 0.66f), 10);
    EXPECT_EQ(step, int(64 / (0.66f * std::sqrt(1.0f) + 1)));
    // Already at the target: the level stays and the step is left alone.
    step = 8, direction = 1;
    EXPECT_EQ(CShow::EaseLevel(5, 5, &step, &direction, 16, 0.66f), 5);
    EXPECT_EQ(step, 8);
}

TEST(Morph, LevelsEaseOncePerTickAndBlendEveryCall) {
    ShowFixture f;
    CShow& s = *f.show;
    uint32_t now = 1000;
    s.SetTickSource([&] { return now; });
    // A second InitLevels keeps the records from the first and still reports success.
    ASSERT_EQ(s.InitLevels(1), 1);
    EXPECT_EQ(s.InitLevels(5), 1);  // the first records stay
    s.SetMorphLevel("Happy", 200, 16, 0.66f);
    s.SetMorphLevel("nothing", 200, 16, 0.66f);  // ignored
    const int happy = s.FindMesh("Happy");
    const std::vector<Pos> neutral = Positions(s.FaceShape());
    s.ClearMorphs();
    s.UpdateLevels(true);
    // The first UpdateLevels eases Happy by the initial step, giving 16. The blend weight is then
    // current/255, as the loop below checks.
    EXPECT_EQ(s.Levels()[happy].current, 16);
    std::vector<float> first(s.FaceMorph()->Result(), s.FaceMorph()->Result() + 3 * neutral.size());
    now += 10;
    s.ClearMorphs();
    s.UpdateLevels(true);
    EXPECT_EQ(s.Levels()[happy].current, 16);  // no tick within 20 ms
    std::vector<float> second(s.FaceMorph()->Result(), s.FaceMorph()->Result() + 3 * neutral.size());
    // Within 20 ms the level does not ease, but the blend is still rebuilt into the cleared
    // result, so both buffers match.
    EXPECT_EQ(first, second);  // blended again, the same way
    RKShape* h = s.MeshShape(happy);
    bool moved = false;
    for (size_t i = 0; i < neutral.size(); ++i) {
        EXPECT_NEAR(second[3 * i], neutral[i].x + (h->vertices[i].x - neutral[i].x) * 16 / 255.0f, 1e-3);
        moved = moved || h->vertices[i].x != neutral[i].x;
    }
    EXPECT_TRUE(moved);
    now += 21;
    s.ClearMorphs();
    s.UpdateLevels(true);
    // After 21 ms one tick adds the grown step: 16 + 39 = 55.
    EXPECT_EQ(s.Levels()[happy].current, 55);
    now += 21;
    s.UpdateLevels(false);  // no animation: the level stays
    EXPECT_EQ(s.Levels()[happy].current, 55);
    // Stepping the clock backwards counts as a tick, so the level eases again.
    now -= 500;  // the clock went backwards: a tick
    s.UpdateLevels(true);
    EXPECT_GT(s.Levels()[happy].current, 55);
    // a level at rest set twice to the same target keeps the first animation
    const int i = s.FindMesh("Sad");
    s.SetMorphLevel("Sad", 100, 8, 0.5f);
    s.SetMorphLevel("Sad", 100, 99, 1.0f);
    // A second call with the same target, on a level at rest, leaves the record as the first call
    // left it.
    EXPECT_EQ(s.Levels()[i].step, 8);
    EXPECT_EQ(s.Levels()[i].direction, 100);
}

TEST(Morph, RegionsMoveOnlyTheirVertices) {
    ShowFixture f;
    CShow& s = *f.show;
    uint32_t now = 5000;
    s.SetTickSource([&] { return now; });
    ASSERT_EQ(s.InitLevels(2), 1);
    // Region 0 of Happy covers vertices 44 and 100. Region 7 lies beyond the two regions from
    // InitLevels(2), and region 9 beyond the table too, so both calls are ignored.
    static const int8_t kVertices[] = {44, 100};
    s.DefineRegion(0, "Happy", 2, kVertices);
    s.DefineRegion(7, "Happy", 2, kVertices);  // outside the table: ignored
    s.SetRegionLevel(0, 255, 255, 0);
    s.SetRegionLevel(9, 255, 255, 0);
    const std::vector<Pos> neutral = Positions(s.FaceShape());
    RKShape* h = s.MeshShape(s.FindMesh("Happy"));
    s.ClearMorphs();
    s.UpdateLevels(true);
    const float* r = s.FaceMorph()->Result();
    // At level 255 the listed vertices reach Happy's own positions, and every other vertex keeps
    // its neutral position.
    for (size_t i = 0; i < neutral.size(); ++i) {
        const bool listed = i == 44 || i == 100;
        EXPECT_NEAR(r[3 * i], listed ? h->vertices[i].x : neutral[i].x, 1e-4) << i;
        EXPECT_NEAR(r[3 * i + 1], listed ? h->vertices[i].y : neutral[i].y, 1e-4) << i;
    }
}

TEST(Morph, RotatedBlendTurnsTheOffsets) {
    ShowFixture f;
    CMeshMorph& m = *f.show->FaceMorph();
    m.ResetResult();
    m.ResetBlend();
    // The blend buffer holds per-vertex offsets; only vertex 0's x offset is set.
    m.Blend()[0] += 1;  // offset (1, 0, 0) at vertex 0
    const float x0 = m.Neutral()[0], y0 = m.Neutral()[1];
    // A quarter turn maps the x offset onto y, and the weight 2 scales it. The result therefore
    // keeps x and gains 2 in y.
    ASSERT_EQ(m.AddRotatedBlend(2, 0, 0, float(M_PI / 2), "qz"), 1);
    EXPECT_NEAR(m.Result()[0], x0, 1e-5);
    EXPECT_NEAR(m.Result()[1], y0 + 2, 1e-5);
}

// Meshes that the fitting writes (and the three bases).
bool Fitted(CShow& s, int mesh) {
    // Expression 0 is skipped in the loop below, which adds each other expression with its left
    // and right eye forms.
    std::vector<std::string> names = {"normal", "leye", "reye", "a", "i", "u", "eyeclose"};
    for (const char* g : {"up", "down", "left", "right"}) names.push_back(std::string("leye_") + g), names.push_back(std::string("reye_") + g);
    for (int k = 1; k < s.ExpressionCount(); ++k) {
        names.push_back(s.ExpressionName(k));
        names.push_back(std::string("leye_") + s.ExpressionName(k));
        names.push_back(std::string("reye_") + s.ExpressionName(k));
    }
    for (const std::string& n : names)
        if (s.FindMesh(n.c_str()) == mesh) return true;
    return false;
}

// Every fitted target of every slot, compared with the scene's own targets moved by `t`.
void ExpectFittedTargets(CShow& s, const std::vector<std::vector<Pos>>& scene, double c, double sn, double scale,
                         double tx, double ty, double tolerance) {
    // Each fitted mesh's scene positions are turned by (c, sn), scaled and moved, then compared in
    // x and y only. ASSERT stops at the first mismatch.
    for (int m = 0; m < s.MeshCount(); ++m) {
        if (!Fitted(s, m)) continue;
        RKShape* shape = s.MeshShape(m);
        const int n = int(scene[size_t(m)].size());
        for (int i = 0; i < n; ++i) {
            const Pos p = scene[size_t(m)][size_t(i)];
            const double x = scale * (c * p.x - sn * p.y) + tx, y = scale * (sn * p.x + c * p.y) + ty;
            ASSERT_NEAR(shape->vertices[i].x, x, tolerance) << m << " " << i;
            ASSERT_NEAR(shape->vertices[i].y, y, tolerance) << m << " " << i;
        }
    }
}

std::vector<std::vector<Pos>> AllPositions(CShow& s) {
    std::vector<std::vector<Pos>> all;
    for (int m = 0; m < s.MeshCount(); ++m) all.push_back(Positions(s.MeshShape(m)));
    return all;
}

void FitAll(CShow& s) {
    // The base must be captured and the face measured before any fitting, since the roll read by
    // the tests comes from MeasureFace.
    s.CaptureMorphBase();
    s.MeasureFace();
    const int e = s.ExpressionCount();
    for (int k = 1; k < e; ++k) s.FitMorphTarget(s.ExpressionName(k), k);
    const char* face[4] = {"a", "i", "u", "eyeclose"};
    const char* eyes[4] = {"up", "down", "left", "right"};
    // The four mouth shapes and the four gaze directions share the slots e to e+3.
    for (int k = 0; k < 4; ++k) s.FitMorphTarget(face[k], e + k), s.FitMorphTarget(eyes[k], e + k);
}

// With untouched bases the measured roll is the identity, and every target refits to its own
// positions.
TEST(Morph, TheNeutralFaceRefitsEveryTargetUnchanged) {
    ShowFixture f;
    const auto scene = AllPositions(*f.show);
    FitAll(*f.show);
    EXPECT_NEAR(f.show->RollCos(), 1, 1e-6);
    EXPECT_NEAR(f.show->RollSin(), 0, 1e-6);
    ExpectFittedTargets(*f.show, scene, 1, 0, 1, 0, 0, 1e-4);
}

TEST(Morph, ARolledScaledFaceTurnsAndScalesEveryTarget) {
    ShowFixture f;
    CShow& s = *f.show;
    const auto scene = AllPositions(s);
    // The three bases are turned by 0.3 rad, scaled by 0.8 and moved by (12, -7). Each fitted
    // target must follow the same transform, and the 2e-3 tolerance allows for float rounding.
    const double roll = 0.3, scale = 0.8, tx = 12, ty = -7, c = std::cos(roll), sn = std::sin(roll);
    for (const char* name : {"normal", "leye", "reye"}) {
        RKShape* sh = s.MeshShape(s.FindMesh(name));
        for (int i = 0; i < sh->vertexCount; ++i) {
            const double x = sh->vertices[i].x, y = sh->vertices[i].y;
            sh->vertices[i].x = float(scale * (c * x - sn * y) + tx);
            sh->vertices[i].y = float(scale * (sn * x + c * y) + ty);
        }
    }
    FitAll(s);
    EXPECT_NEAR(s.RollCos(), c, 1e-5);
    EXPECT_NEAR(s.RollSin(), sn, 1e-5);
    ExpectFittedTargets(s, scene, c, sn, scale, tx, ty, 2e-3);
}

TEST(Morph, CoincidentEyeCentresMeanNoRoll) {
    ShowFixture f;
    RKShape* face = f.show->FaceShape();
    // Collapsing both eye rings to the origin makes the eye centres coincide. With no direction
    // between them, the roll falls back to the identity.
    for (int v : face::kLeftEyeRing) face->vertices[v].x = face->vertices[v].y = 0;
    for (int v : face::kRightEyeRing) face->vertices[v].x = face->vertices[v].y = 0;
    f.show->MeasureFace();
    EXPECT_EQ(f.show->RollCos(), 1.0f);
    EXPECT_EQ(f.show->RollSin(), 0.0f);
}

}  // namespace
