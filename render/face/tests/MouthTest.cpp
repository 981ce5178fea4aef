// Mouth shapes, refined contours, eyelids, the fixed triangle order and the rest frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "render/RKContext.h"
#include "render/RKShape.h"
#include "render/face/tests/ShowFixture.h"

namespace {

TEST(Contour, AStraightContourGetsMidpointsAndThreeEighthsAtTheEnds) {
    const float p[5][2] = {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}};
    float out[4][2];
    CShow::ContourMidpoints(p, 5, out);
    const float x[4] = {6.25f, 15, 25, 33.75f};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(out[k][0], x[k], 1e-4) << k;
        EXPECT_NEAR(out[k][1], 0, 1e-4) << k;
    }
}

TEST(Contour, AShortSegmentGivesPlainMidpointsOnBothSides) {
    const float p[5][2] = {{0, 0}, {10, 4}, {10.05f, 4}, {20, 8}, {30, 0}};
    float out[4][2];
    CShow::ContourMidpoints(p, 5, out);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(out[k][0], (p[k][0] + p[k + 1][0]) / 2, 1e-5) << k;
        EXPECT_NEAR(out[k][1], (p[k][1] + p[k + 1][1]) / 2, 1e-5) << k;
    }
    // the last segment has tangents at both ends: not the plain midpoint
    EXPECT_GT(std::hypot(out[3][0] - 25, out[3][1] - 4), 0.01);
}

TEST(Contour, TheTriangleOrderTableIsApplied) {
    ShowFixture f;
    RKShape* s = f.show->FaceShape();
    for (const auto& t : face::kTriangleOrder) {
        bool found = false;
        for (int i = 0; i + 2 < s->indexCount && !found; i += 3)
            found = s->indices[i] == t[0] && s->indices[i + 1] == t[1] && s->indices[i + 2] == t[2];
        EXPECT_TRUE(found) << t[0] << " " << t[1] << " " << t[2];
    }
}

struct Snapshot {
    int vertexCount, indexCount;
    std::vector<uint16_t> indices;
    std::vector<uint16_t> mouth;
    explicit Snapshot(CShow& s) {
        RKShape* f = s.FaceShape();
        vertexCount = f->vertexCount;
        indexCount = f->indexCount;
        indices.assign(f->indices, f->indices + s.RefinedIndexCount());
        RKShape* m = s.MouthShape(0);
        mouth.assign(m->indices, m->indices + m->indexCount);
    }
    bool operator==(const Snapshot&) const = default;
};

TEST(Mouth, PrepareMouthRefinesAndComesBackPlain) {
    ShowFixture f;
    CShow& s = *f.show;
    const int vertices = s.FaceShape()->vertexCount, indices = s.FaceShape()->indexCount;
    s.UpdateMouthShapes();  // before the shapes exist: nothing
    s.PrepareMouth();
    EXPECT_EQ(s.PlainVertexCount(), vertices);
    EXPECT_EQ(s.RefinedVertexCount(), vertices + 28);
    EXPECT_EQ(s.PlainIndexCount(), indices);
    EXPECT_GT(s.RefinedIndexCount(), indices);
    EXPECT_EQ(s.FaceShape()->vertexCount, vertices);
    EXPECT_EQ(s.FaceShape()->indexCount, indices);
    // inserted vertex numbers follow the contours in order
    int next = vertices;
    for (int c = 0; c < face::kContourCount; ++c)
        for (int k = 0; k + 1 < face::kContours[c].count; ++k) EXPECT_EQ(s.Inserted(c, k).vertex, next++);
    // the later shape of the face shares the grown vertex array
    // the inner-mouth shapes
    RKShape* m1 = s.MouthShape(0);
    RKShape* m2 = s.MouthShape(1);
    ASSERT_TRUE(m1 && m2);
    EXPECT_EQ(m1->vertexCount, 24);
    EXPECT_EQ(m1->indexCount, 30);
    const uint16_t plainStart[6] = {0, 3, 4, 7, 4, 3};
    EXPECT_EQ(std::memcmp(m1->indices, plainStart, sizeof plainStart), 0);
    EXPECT_EQ(m2->vertexCount, 12);
    EXPECT_EQ(m2->indexCount, 30);
    EXPECT_NEAR(m2->vertices[6].u, 1.0, 1e-6);
    EXPECT_NEAR(m2->vertices[6].v, 103 / 256.0, 1e-6);
    EXPECT_NEAR(m1->vertices[23].u, 1.0, 1e-6);
    EXPECT_NEAR(m1->vertices[1].u, (0 + 44) / 512.0, 1e-6);  // mean of positions 0 and 3
    // the first mouth vertex sits on the corner 100
    EXPECT_EQ(m1->vertices[0].x, s.FaceShape()->vertices[100].x);
}

TEST(Mouth, DrawingRestoresThePlainAndRefinedListsExactly) {
    ShowFixture f;
    CShow& s = *f.show;
    s.PrepareMouth();
    const Snapshot before(s);
    for (int variant : {1, 0, 1}) {
        s.SetMouthVariant(variant);
        s.ClearMorphs();
        s.AddFaceMorph("a", 200, 1, 1.88f, 0);
        s.ApplyMorphs();
        ASSERT_EQ(s.DrawScene(), 1);
        s.RestoreMeshes();
        EXPECT_TRUE(Snapshot(s) == before) << variant;
    }
    // in refined state the first mouth shape uses the 66 strip indices
    s.SetMouthVariant(1);
    s.BeginRefinedDraw();  // the flag was set by the last draw
    RKShape* m1 = s.MouthShape(0);
    EXPECT_EQ(m1->indexCount, 66);
    EXPECT_EQ(m1->indices[3], 3);  // (3, 2, 1) for i = 3
    EXPECT_EQ(m1->indices[5], 1);
    EXPECT_EQ(s.FaceShape()->vertexCount, s.RefinedVertexCount());
    // every replaced index position holds an inserted vertex
    s.EndRefinedDraw();
    EXPECT_TRUE(Snapshot(s) == before);
}

TEST(Mouth, TheModelsOwnMouthTextureArrivesWithPrepareMouth) {
    ShowFixture f;
    CShow& s = *f.show;
    s.SetModelHasMouthTexture(true);
    EXPECT_EQ(s.SetMouthTexture(f.Source("data/faces/mouth.bmp").c_str()), 0);
    s.PrepareMouth();
    ASSERT_NE(s.MouthTexture(), nullptr);
    EXPECT_EQ(s.MouthShape(0)->texture, s.MouthTexture());
    EXPECT_EQ(s.MouthShape(1)->texture, s.MouthTexture());
    EXPECT_EQ(s.SetMouthTexture(""), 1);
    EXPECT_EQ(s.MouthShape(0)->texture, nullptr);
}

TEST(Mouth, WithoutItsOwnMouthTextureTheMouthStaysBlack) {
    ShowFixture f;
    CShow& s = *f.show;
    EXPECT_EQ(s.SetMouthTexture(f.Source("data/faces/mouth.bmp").c_str()), 0);
    s.PrepareMouth();
    EXPECT_EQ(s.MouthTexture(), nullptr);
    EXPECT_EQ(s.MouthShape(0)->texture, nullptr);
    EXPECT_EQ(s.MouthShape(1)->texture, nullptr);
}

TEST(Eyelids, TheClosureIsThePosesAndMovesNoVertex) {
    // the lids are drawn over the openings: the face's vertices stay where the pose has them
    // (the skin above the lid fold, the brows), whatever the closure; a second call replaces
    // the first, and a pose cleared opens the lids again
    ShowFixture f;
    CShow& s = *f.show;
    const float* n = s.FaceMorph()->Neutral();
    const float* r = s.FaceMorph()->Result();
    const int count = s.FaceMorph()->VertexCount() * 3;
    const struct {
        int amount, closure;
    } cases[] = {{0, 0}, {64, 64}, {128, 128}, {256, 256}, {300, 256}, {-5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        s.ClearMorphs();
        s.CloseEyelids(240);
        s.CloseEyelids(c.amount);
        EXPECT_EQ(s.EyelidClosure(), c.closure);
        for (int i = 0; i < count; ++i) ASSERT_EQ(r[i], n[i]) << "vertex " << i / 3;
        s.ClearMorphs();
        EXPECT_EQ(s.EyelidClosure(), 0);
    }
}

}  // namespace

namespace {

// The colour buffer of one frame of the pose (colour bits only).
std::vector<uint32_t> DrawPose(CShow& s, const std::function<void()>& pose) {
    s.ClearMorphs();
    if (pose) pose();
    s.ApplyMorphs();
    EXPECT_EQ(s.DrawScene(), 1);
    s.RestoreMeshes();
    const RKContext* c = s.Context();
    std::vector<uint32_t> out(c->colorBuffer, c->colorBuffer + size_t(c->width) * size_t(c->height));
    for (uint32_t& p : out) p &= 0xFFFFFFu;
    return out;
}

struct PoseCase {
    const char* name;
    std::function<void(CShow&)> pose;
};

// At rest the frame is the photo itself; a pose that closes the lids, turns the eyes or
// opens the mouth shows on the frame, and the rest frame after it is the photo again.
TEST(RestPose, TheRestFrameIsThePhotoAndPosesReturnToIt) {
    const PoseCase poses[] = {
        {"blink", [](CShow& s) { s.CloseEyelids(240); }},
        {"half blink", [](CShow& s) { s.CloseEyelids(100); }},
        {"glance up", [](CShow& s) { s.AddLeftEyeMorph("leye_up", 200), s.AddRightEyeMorph("reye_up", 200); }},
        {"glance down", [](CShow& s) { s.AddLeftEyeMorph("leye_down", 60), s.AddRightEyeMorph("reye_down", 120); }},
        {"open mouth", [](CShow& s) { s.AddFaceMorph("a", 200, 1.0f, 1.88f, 0); }},
        {"narrow mouth", [](CShow& s) { s.AddFaceMorph("i", -128, 1.2f, 0, 0); }},
        {"wide mouth", [](CShow& s) { s.AddFaceMorph("i", 100, 1.2f, 0, 0), s.AddFaceMorph("i", 100, 0, 2.64f, 0); }},
    };
    for (const char* photo : {"data/faces/synthetic-face.bmp", "data/faces/astronaut.png"}) {
        for (int variant : {0, 1}) {
            SCOPED_TRACE(std::string(photo) + " variant " + std::to_string(variant));
            ShowFixture f;
            CShow& s = *f.show;
            ASSERT_EQ(s.LoadFaceImage(f.Source(photo)), 1);
            s.SetModelHasMouthTexture(true);
            s.SetMouthTexture(f.Source("data/faces/mouth.bmp").c_str());
            s.MapTexCoords("normal");
            s.PrepareMouth();
            s.SetMouthVariant(variant);
            const RKContext* c = s.Context();
            ASSERT_EQ(c->backgroundPresent, 1);
            std::vector<uint32_t> photoPixels(c->background, c->background + size_t(c->width) * size_t(c->height));
            for (uint32_t& p : photoPixels) p &= 0xFFFFFFu;
            const std::vector<uint32_t> rest = DrawPose(s, nullptr);
            EXPECT_TRUE(rest == photoPixels) << "the rest frame is not the photo";
            for (const PoseCase& p : poses) {
                SCOPED_TRACE(p.name);
                EXPECT_FALSE(DrawPose(s, [&] { p.pose(s); }) == rest) << "the pose does not show";
                EXPECT_TRUE(DrawPose(s, nullptr) == rest) << "the rest frame after the pose differs";
            }
        }
    }
}

}  // namespace

namespace {

// The inner mouth of a speaking frame meets the lips with edge coverage, at the upper lip
// and at the lower: in most columns the pixel next to the dark opening is neither lip nor
// opening but between them, where a hard edge steps straight from one to the other.
TEST(RestPose, TheOpenMouthsEdgesFadeIntoTheLips) {
    for (int size : {256, 480}) {
        for (int variant : {0, 1}) {
            SCOPED_TRACE("size " + std::to_string(size) + " variant " + std::to_string(variant));
            ShowFixture f(size);
            CShow& s = *f.show;
            ASSERT_EQ(s.LoadFaceImage(f.Source("data/faces/synthetic-face.bmp")), 1);
            s.MapTexCoords("normal");
            s.PrepareMouth();
            s.SetMouthVariant(variant);
            const std::vector<uint32_t> frame = DrawPose(s, [&] { s.AddFaceMorph("a", 200, 1.0f, 1.88f, 0); });
            const auto luma = [&](int x, int y) {
                const uint32_t p = frame[size_t(y) * size_t(size) + size_t(x)];
                return 0.299 * ((p >> 16) & 255) + 0.587 * ((p >> 8) & 255) + 0.114 * (p & 255);
            };
            int columns = 0, soft = 0;
            for (int x = 0; x < size; ++x)
                for (int dir : {1, -1}) {
                    // the first opening pixel from above (or below) and the lip beyond it
                    int y = dir > 0 ? 4 : size - 5;
                    while (y > 3 && y < size - 4 && luma(x, y) > 1) y += dir;
                    if (y <= 3 || y >= size - 4 || frame[size_t(y) * size_t(size) + size_t(x)] != 0) continue;
                    const double lip = luma(x, y - 3 * dir), next = luma(x, y - dir);
                    if (lip < 40) continue;  // not at a lip
                    ++columns;
                    if (next < 0.8 * lip) ++soft;
                }
            ASSERT_GT(columns, size / 10);
            EXPECT_GT(soft, columns / 2) << soft << " of " << columns << " columns";
        }
    }
}

// An open mouth moves the face inside its outline and leaves the photo around it as it is:
// the jaw is not dragged over the neck and collar, where its lower border would show as a
// second chin. Outside the face mesh's rest box (its vertices where they take the photo's
// colours, widened by two pixels) the frame is the photo.
TEST(RestPose, AnOpenJawLeavesTheNeckBelowItAsThePhotoHasIt) {
    const PoseCase poses[] = {
        {"open mouth", [](CShow& s) { s.AddFaceMorph("a", 200, 1.0f, 1.88f, 0); }},
        {"mouth opened all the way", [](CShow& s) { s.AddFaceMorph("a", 256, 1.0f, 1.88f, 0); }},
        {"open and wide", [](CShow& s) { s.AddFaceMorph("a", 160, 1.0f, 1.88f, 0), s.AddFaceMorph("i", 100, 1.2f, 0, 0); }},
    };
    for (const char* photo : {"data/faces/synthetic-face.bmp", "data/faces/astronaut.png"})
        for (int size : {256, 480}) {
            SCOPED_TRACE(std::string(photo) + " size " + std::to_string(size));
            ShowFixture f(size);
            CShow& s = *f.show;
            ASSERT_EQ(s.LoadFaceImage(f.Source(photo)), 1);
            s.MapTexCoords("normal");
            s.PrepareMouth();
            const RKContext* c = s.Context();
            ASSERT_EQ(c->backgroundPresent, 1);
            const RKShape* face = s.FaceShape();
            float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
            for (int i = 0; i < face->vertexCount; ++i) {
                const float x = face->vertices[i].u * float(c->width), y = face->vertices[i].v * float(c->height);
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
            }
            ASSERT_LT(bottom + 10, float(c->height)) << "the photo shows no neck below the face";
            for (const PoseCase& p : poses) {
                SCOPED_TRACE(p.name);
                const std::vector<uint32_t> frame = DrawPose(s, [&] { p.pose(s); });
                int changed = 0, lowest = -1;
                for (int y = 0; y < c->height; ++y)
                    for (int x = 0; x < c->width; ++x) {
                        const bool outside = float(x) + 0.5f < left - 2 || float(x) + 0.5f > right + 2 ||
                                             float(y) + 0.5f < top - 2 || float(y) + 0.5f > bottom + 2;
                        const size_t at = size_t(y) * size_t(c->width) + size_t(x);
                        if (outside && frame[at] != (c->background[at] & 0xFFFFFFu)) ++changed, lowest = y;
                    }
                EXPECT_EQ(changed, 0) << "lowest changed row " << lowest << ", the face's rest bottom " << bottom;
            }
        }
}

}  // namespace

namespace {

// A mouth that parts by little more than the photo's gap shows no specks of the inner mouth
// between the lips: a sliver thinner than a pixel fades into the lips' colours.
TEST(RestPose, ANearlyClosedMouthShowsNoSpecks) {
    for (int size : {256, 480})
        for (int variant : {0, 1})
            for (int level : {1, 2, 3, 4, 6, 8, 12, 16, 20, 24, 32}) {
                SCOPED_TRACE("size " + std::to_string(size) + " variant " + std::to_string(variant) + " level " +
                             std::to_string(level));
                ShowFixture f(size);
                CShow& s = *f.show;
                ASSERT_EQ(s.LoadFaceImage(f.Source("data/faces/synthetic-face.bmp")), 1);
                s.MapTexCoords("normal");
                s.PrepareMouth();
                s.SetMouthVariant(variant);
                const std::vector<uint32_t> frame = DrawPose(s, [&] { s.AddFaceMorph("a", level, 1.0f, 1.88f, 0); });
                // the black inner mouth shows as a line or an opening, never as lone pixels
                // darker than the photo has them
                const uint32_t* photo = s.Context()->background;
                const auto luma = [](uint32_t p) { return 0.299 * ((p >> 16) & 255) + 0.587 * ((p >> 8) & 255) + 0.114 * (p & 255); };
                const auto darker = [&](int x, int y, double most, double by) {
                    if (x < 0 || y < 0 || x >= size || y >= size) return false;
                    const size_t at = size_t(y) * size_t(size) + size_t(x);
                    return luma(frame[at]) < most && luma(frame[at]) < luma(photo[at]) - by;
                };
                // a dark pixel, and one of a dark stroke beside it
                const auto black = [&](int x, int y) { return darker(x, y, 40, 0); };
                const auto stroke = [&](int x, int y) { return darker(x, y, 256, 60); };
                int lone = 0;
                for (int y = 0; y < size; ++y)
                    for (int x = 0; x < size; ++x) {
                        if (!black(x, y)) continue;
                        bool joined = false;
                        for (int dy = -1; dy <= 1; ++dy)
                            for (int dx = -1; dx <= 1; ++dx) joined = joined || ((dx || dy) && stroke(x + dx, y + dy));
                        lone += !joined;
                    }
                EXPECT_EQ(lone, 0);
            }
}

}  // namespace
