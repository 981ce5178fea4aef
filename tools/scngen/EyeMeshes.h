#pragma once
#include <string>
#include <vector>

#include "tools/scngen/FaceLayout.h"

namespace scngen {

// An eye of the default scene: a disc under the eye opening of the face (34 vertices: the
// centre, then a ring of 32 whose first point is repeated at the end for the texture seam;
// 32 triangles fanned from the centre, front-facing).
struct EyeDisc {
    std::string name;
    std::vector<Point> points;
    std::vector<Point> uv;  // texture coordinates as stored in the scene file
    std::vector<Triangle> triangles;
};

// "LEye" and "REye" around the centres of the two eye openings of `face`.
std::vector<EyeDisc> BuildEyes(const FaceLayout& face);
// The 20 eye variants ("LEye_"/"REye_" + gaze or expression name), each the disc moved as
// the eye looks that way.
std::vector<EyeDisc> BuildEyeVariants(const std::vector<EyeDisc>& eyes);

}  // namespace scngen
