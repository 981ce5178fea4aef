#pragma once
#include <string>
#include <vector>

#include "tools/scngen/FaceLayout.h"

namespace scngen {

// A morph target of the face: the neutral layout with some vertices moved (x and y only).
struct FaceTarget {
    std::string name;
    std::vector<Point> points;  // one per face vertex
};

// The 19 expressions in scene order.
std::vector<FaceTarget> BuildExpressions(const FaceLayout& face);
// The mouth shapes "a", "i", "u" and the closed eyes "Eyeclose", in this order.
std::vector<FaceTarget> BuildMouthAndEyeShapes(const FaceLayout& face);

}  // namespace scngen
