#pragma once
#include <array>
#include <string>
#include <vector>

namespace scngen {

struct Point {
    float x = 0, y = 0;
};

using Triangle = std::array<int, 3>;

// The flat face mesh "normal" of the default scene: 114 vertices in the x/y plane (world +x is
// the subject's right, +y is up) and 188 triangles in file order, each wound so that it faces
// the scene camera at z = -700.
struct FaceLayout {
    static constexpr int kVertexCount = 114;
    static constexpr int kTriangleCount = 188;
    std::array<Point, kVertexCount> points;
    std::vector<Triangle> triangles;
};

// A named vertex group of the face mesh (membership flags; every member has weight 1).
struct FaceGroup {
    std::string name;
    std::vector<int> members;
};

// The face vertex that mirrors vertex v across x = 0 (central vertices map to themselves).
int MirrorVertex(int v);

FaceLayout BuildFaceLayout();
std::vector<FaceGroup> BuildFaceGroups();

// Signed area (times two) of a triangle in the x/y plane; negative means clockwise with
// +x to the right and +y up, which is front-facing for the scene camera.
double SignedArea2(const Point& a, const Point& b, const Point& c);

}  // namespace scngen
