// The default scene drawn by the renderer the way the face scene draws it (no depth test,
// default culling, inner mouth, eyes, then the face), one frame per pose: the neutral face,
// every expression and mouth shape, and every pair of eye variants. The face triangles are
// coloured flat by vertex group. Every pixel inside the face outline must be drawn (no hole,
// no culled triangle), and the frames are written as one PNG sheet into the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "platform/diag/Diagnostics.h"
#include "platform/io/FileIO.h"
#include "render/RKContext.h"
#include "render/RKShape.h"
#include "render/demo/FrameImage.h"
#include "render/scn/DefaultSceneBytes.h"
#include "render/scn/ScnRead.h"

namespace {

constexpr int kSize = 250;
constexpr float kClear[3] = {0.3f, 0.5f, 0.7f};

// Holds the default scene and one ShowMesh for each geometry whose shapes were built. A mesh's
// geometry pointer points into scene, so the destructor frees the meshes before the scene.
struct Loaded {
    SCNSCENE scene{};
    std::vector<ShowMesh> meshes;
    Loaded() {
        platform::diag::Capture quiet;
        // If the read is refused, meshes stays empty, find answers null for every name, and the
        // test stops at its first assertion.
        if (!scnReadBytes(render::DefaultSceneBytes(), &scene)) return;
        for (int i = 0; i < scene.geometryCount; ++i) {
            ShowMesh m{};
            // A geometry whose shapes fail to build is left out, so meshes need not line up with
            // scene.geometries by index.
            if (scnBuildShapes(&scene.geometries[i], &m)) meshes.push_back(m);
        }
    }
    ~Loaded() {
        for (ShowMesh& m : meshes) {
            // Shapes go last to first, then the array the builder returned.
            for (int i = m.shapeCount - 1; i >= 0; --i) rkFreeShape(m.shapes[i]);
            delete[] m.shapes;
        }
        scnFreeScene(&scene);
        scnFreeTextures();
    }
    // Matches the geometry's head name exactly and returns the first match, or null.
    ShowMesh* find(const std::string& name) {
        for (ShowMesh& m : meshes)
            if (name == m.geometry->head.name) return &m;
        return nullptr;
    }
};

// The first group, in the geometry's order, whose flag array marks the vertex decides its colour.
// Groups named Mouth and Nose get fixed colours, other groups get a palette entry chosen by group
// index, and a vertex in no group gets an opaque skin tone. Palette entries carry no alpha, so
// 0xFF000000 is added to them.
uint32_t GroupColour(const SCNGEOM& g, int vertex) {
    static const uint32_t colours[] = {0xF07878, 0xFAAA5A, 0xFADC5A, 0xB4E66E, 0x6EC8A0, 0x6EAAE6, 0x9682E6, 0x8C5A3C};
    for (int k = 0; k < g.groupCount; ++k) {
        // A group without flags, or one with no more members than the vertex index, cannot mark
        // the vertex and is passed over.
        if (!g.groups[k].flags || vertex >= g.groups[k].memberCount || !g.groups[k].flags[vertex]) continue;
        const std::string name = g.groups[k].name;
        if (name == "Mouth") return 0xFFE65078;
        if (name == "Nose") return 0xFFC88CC8;
        return 0xFF000000u | colours[(k < 8 ? k : k - 10) % 8];
    }
    return 0xFFEBCDB4;
}

// Inside the polygon by at least `margin` pixels (any winding).
bool DeepInside(const std::vector<std::array<double, 2>>& poly, double x, double y, double margin) {
    // Combines an even-odd ray test with a distance check against each edge segment. For the
    // square (0,0) to (10,10) with margin 1.5, the point (5,5) is inside and 5 from every edge, so
    // the result is true. The point (0.5,5) is 0.5 from the left edge, so it returns false at
    // once.
    bool inside = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const auto& a = poly[i];
        const auto& b = poly[j];
        if ((a[1] > y) != (b[1] > y) && x < (b[0] - a[0]) * (y - a[1]) / (b[1] - a[1]) + a[0]) inside = !inside;
        const double dx = b[0] - a[0], dy = b[1] - a[1], len2 = dx * dx + dy * dy;
        // t projects the point onto the edge and is clamped to the segment, so the distance is
        // measured to the nearest point of the edge, endpoints included.
        const double t = std::clamp(((x - a[0]) * dx + (y - a[1]) * dy) / len2, 0.0, 1.0);
        if (std::hypot(x - a[0] - t * dx, y - a[1] - t * dy) < margin) return false;
    }
    return inside;
}

TEST(DefaultSceneRender, EveryPoseIsDrawnWholeThroughTheRenderer) {
    Loaded s;
    ShowMesh* normal = s.find("normal");
    ShowMesh* leye = s.find("LEye");
    ShowMesh* reye = s.find("REye");
    ASSERT_TRUE(normal && leye && reye);
    // Shape 0 of the normal mesh is recoloured once and reused for every pose; only its x and y
    // change from pose to pose.
    RKShape* face = normal->shapes[0];
    const SCNGEOM& faceGeom = *normal->geometry;
    face->lightingMode = RK_LIGHTING_PROJECT;
    for (int i = 0; i < face->vertexCount; ++i) face->vertices[i].color = GroupColour(faceGeom, i);
    for (ShowMesh* m : {leye, reye}) {
        m->shapes[0]->lightingMode = RK_LIGHTING_PROJECT;
        for (int i = 0; i < m->shapes[0]->vertexCount; ++i) m->shapes[0]->vertices[i].color = 0xFFF8F8F8;
    }
    // the second inner-mouth shape over the mouth outline
    const int outline[12] = {100, 107, 109, 58, 56, 54, 44, 52, 51, 50, 105, 106};
    // Each triple indexes into outline, which is also the new shape's vertex order. The ten
    // triangles zigzag in from both ends of the outline. The first one is outline[1], outline[0],
    // outline[11], that is face vertices 107, 100 and 106.
    const int mouthTris[10][3] = {{1, 0, 11}, {1, 11, 10}, {1, 10, 2}, {2, 10, 9}, {2, 9, 3},
                                  {3, 9, 8},  {3, 8, 4},   {4, 8, 5},  {5, 8, 7},  {5, 7, 6}};
    RKShape* mouth = rkCreateShape(RK_TRIANGLE_LIST, RK_LIGHTING_PROJECT, 1);
    // Each copy keeps the face vertex's other fields but is painted opaque black.
    for (int v : outline) {
        RKVertex p = face->vertices[v];
        p.color = 0xFF000000;
        rkAddVertex(mouth, p);
    }
    for (const auto& t : mouthTris)
        for (int k : t) rkAddIndex(mouth, uint16_t(k));

    RKContext* c = rkCreateMemoryContext(9, kSize, kSize);
    ASSERT_NE(c, nullptr);
    rkSetRenderState(RK_RS_RESERVED, 0, c);
    rkSetRenderState(RK_RS_TEXTURE, 0, c);
    rkSetClearColor(kClear[0], kClear[1], kClear[2], c);
    rkSetRenderState(0, 0, c);   // affine texturing
    rkSetRenderState(1, 0, c);   // no depth test
    rkSetRenderState(3, 10, c);  // flat shading
    RKCamera camera{{0, 0, -700}, {0, 0, 1}, {0, 1, 0}, 10, 10000, 0.785397f, 1, {0, 0}, kSize, kSize};

    // poses: (face mesh, left eye, right eye)
    std::vector<std::tuple<std::string, ShowMesh*, ShowMesh*, ShowMesh*>> poses = {{"normal", normal, leye, reye}};
    // Any other geometry with the normal face's vertex count counts as a face pose, since its
    // positions are copied into the face shape index by index.
    for (ShowMesh& m : s.meshes)
        if (&m != normal && m.geometry->vertexCount == faceGeom.vertexCount) poses.emplace_back(m.geometry->head.name, &m, leye, reye);
    for (ShowMesh& m : s.meshes) {
        const std::string name = m.geometry->head.name;
        // Eye variants pair by suffix, so LEye_x goes with REye_x. A missing right partner gives
        // null, which the assertion at the top of the pose loop reports by pose name.
        if (name.rfind("LEye_", 0) == 0) poses.emplace_back(name, normal, &m, s.find("REye_" + name.substr(5)));
    }

    const std::vector<RKVertex> neutral(face->vertices, face->vertices + face->vertexCount);
    // Rows round up: 17 poses make 3 rows of 8.
    const int columns = 8, rows = int(poses.size() + columns - 1) / columns;
    std::vector<uint32_t> sheet(size_t(columns) * kSize * rows * kSize, 0xFFFFFFFFu);
    uint32_t clearPixel = 0;
    for (size_t p = 0; p < poses.size(); ++p) {
        auto& [name, faceMesh, left, right] = poses[p];
        ASSERT_TRUE(left && right) << name;
        // the pose's positions into the face shape (and the inner mouth)
        const SCNGEOM& g = *faceMesh->geometry;
        // Only x and y are copied; the rest of each vertex, colours included, stays as set before
        // the loop.
        for (int i = 0; i < face->vertexCount; ++i) {
            face->vertices[i].x = g.vertices[i].x;
            face->vertices[i].y = g.vertices[i].y;
        }
        for (int k = 0; k < 12; ++k) {
            mouth->vertices[k].x = face->vertices[outline[k]].x;
            mouth->vertices[k].y = face->vertices[outline[k]].y;
        }
        // Eye variants other than LEye and REye were not recoloured before the loop, so each
        // pose's eyes are set here.
        for (ShowMesh* eye : {left, right}) {
            eye->shapes[0]->lightingMode = RK_LIGHTING_PROJECT;
            for (int i = 0; i < eye->shapes[0]->vertexCount; ++i) eye->shapes[0]->vertices[i].color = 0xFFF8F8F8;
        }
        // With no depth test, each shape covers the ones drawn before it, so the face, drawn last,
        // lies over the mouth and eyes wherever its triangles reach.
        ASSERT_EQ(rkBeginFrame(&camera, c), 1);
        rkDrawShape(mouth, c);
        rkDrawShape(left->shapes[0], c);
        rkDrawShape(right->shapes[0], c);
        rkDrawShape(face, c);
        // The corner pixel of the first frame is taken as the cleared colour, so the hole check
        // compares against the buffer's own encoding of kClear.
        if (p == 0) clearPixel = c->colorBuffer[0];

        // every pixel well inside the face outline was drawn
        std::vector<std::array<double, 2>> poly;
        // The outline vertices are projected as the camera sees them. At distance 700 with field
        // of view 0.785397, x and y scale by 1/tan(fov/2), about 2.414, divided by 700. They then
        // map from -1..1 onto the 250-pixel frame, with x mirrored and y flipped. For example, x =
        // -100, y = 0 gives px about 0.345 and the pixel (168.1, 125).
        for (int v : {40, 19, 20, 21, 22, 23, 24, 25, 111, 88, 83, 82, 81, 80, 79, 78}) {
            const double sx = 1 / std::tan(0.785397 / 2);
            const double px = -face->vertices[v].x * sx / 700, py = face->vertices[v].y * sx / 700;
            poly.push_back({px * kSize / 2 + kSize / 2.0, kSize - (py * kSize / 2 + kSize / 2.0)});
        }
        int holes = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (DeepInside(poly, x + 0.5, y + 0.5, 1.5) && c->colorBuffer[y * kSize + x] == clearPixel) ++holes;
        EXPECT_EQ(holes, 0) << name;

        // Pose p goes to column p % 8 and row p / 8, so pose 10 lands at x 500, y 250 in the
        // 2000-pixel-wide sheet.
        const int ox = int(p % columns) * kSize, oy = int(p / columns) * kSize;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                sheet[(size_t(oy) + y) * columns * kSize + ox + x] = c->colorBuffer[y * kSize + x];
            }
        }
    }
    // Puts back the neutral vertices that were saved before the pose loop.
    for (int i = 0; i < face->vertexCount; ++i) face->vertices[i] = neutral[i];
    rkFreeShape(mouth);
    rkDestroyContext(c);

    // The sheet goes to the folder named by QV_BUILD_DIR, or to the current folder when that is
    // unset.
    const char* build = std::getenv("QV_BUILD_DIR");
    const std::string out = std::string(build ? build : ".") + "/default-scene-render.png";
    std::string error;
    EXPECT_TRUE(WriteFrameImage(out, sheet.data(), columns * kSize, rows * kSize, &error)) << error;
}

}  // namespace
