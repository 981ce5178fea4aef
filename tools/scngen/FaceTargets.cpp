/*
 * Builds the face mesh's morph targets as full vertex arrays derived from the neutral layout. Each
 * target starts as a Pose holding the neutral points. Fixed Motion tables of per-vertex offsets
 * are then added to it at chosen strengths, for one side or both, and the right half gets the
 * mirror of each left-side move through MirrorVertex. Closed eyes come from ClosedEyes instead,
 * which rebuilds lid vertices from neutral positions rather than adding offsets. BuildExpressions
 * and BuildMouthAndEyeShapes each return their named targets in a fixed order.
 */
#include "tools/scngen/FaceTargets.h"

#include <cmath>
#include <utility>

namespace scngen {
namespace {

// Which half of the face a motion applies to.
enum Side { kBoth, kLeft, kRight };

// One motion: (left-side vertex, dx, dy) moves, where dx > 0 points away from the centre
// line; the right side gets the mirrored move. Central vertices take dy only.
struct Move {
    // Index into the face points; Apply uses it and its mirror without bounds checks, so it must
    // be below FaceLayout::kVertexCount.
    int v;
    float dx, dy;
};
using Motion = std::vector<Move>;

// Accumulates motion offsets on a private copy of the neutral points, so each Pose is one
// independent target.
class Pose {
public:
    explicit Pose(const FaceLayout& face) : points_(face.points.begin(), face.points.end()) {}

    // Offsets only add, so calls on one Pose may come in any order and repeated calls sum.
    // Unwilling's kFrown at 0.6 and then at 0.4 on kRight leaves the right side at 1.0 and the
    // left at 0.6. kLeft moves only the listed vertex and kRight only its mirror.
    void Apply(const Motion& motion, float amount, Side side = kBoth) {
        for (const Move& m : motion) {
            const int mirror = MirrorVertex(m.v);
            // A central vertex moves by half under a one-sided call: dy 4 at amount 1.0 with kLeft
            // raises it by 2, so a kLeft call and a kRight call together give the full move.
            if (mirror == m.v) {
                if (side == kBoth) points_[m.v].y += amount * m.dy;
                else points_[m.v].y += 0.5f * amount * m.dy;
                continue;
            }
            if (side != kRight) {
                points_[m.v].x -= amount * m.dx;  // left side: outward is -x
                points_[m.v].y += amount * m.dy;
            }
            if (side != kLeft) {
                // The mirror's outward direction is +x, so the same positive dx still widens the
                // face.
                points_[mirror].x += amount * m.dx;
                points_[mirror].y += amount * m.dy;
            }
        }
    }
    std::vector<Point> points() const { return points_; }
    // Lets a caller replace the whole base before adding motions, as Wimbo does with the
    // closed-eye points.
    std::vector<Point>& mutablePoints() { return points_; }

private:
    std::vector<Point> points_;
};

// Motions, at full amount, in scene units (the face is about 340 wide and 460 high).
const Motion kBrowRaise = {{15, 0, 12}, {16, 0, 13}, {17, 0, 12}, {18, 0, 9},  {9, 0, 11}, {11, 0, 12},
                           {12, 0, 12}, {13, 0, 9},  {0, 0, 4},   {3, 0, 5},   {5, 0, 5},  {7, 0, 2},
                           {26, 0, 5},  {32, 0, 4},  {41, 0, 4},  {42, 0, 5},  {112, 0, 2}};
const Motion kBrowInnerRaise = {{9, 0, 12}, {15, 0, 11}, {11, 0, 7}, {16, 0, 6}, {12, 0, 2},
                                {17, 0, 2}, {0, 0, 4},   {3, 0, 2},  {42, 0, 4}, {26, 0, 2}};
const Motion kBrowLower = {{9, -5, -10}, {15, -5, -9}, {11, -3, -7}, {16, -3, -6}, {12, -1, -4},
                           {17, -1, -3}, {13, 0, -1},  {0, -2, -5},  {3, -1, -4},  {5, 0, -2},
                           {42, 0, -4},  {10, -1, -2}, {26, -1, -2}};
const Motion kLidOpen = {{2, 0, 5}, {4, 0, 7}, {6, 0, 5}, {0, 0, 3}, {3, 0, 4}, {5, 0, 3}, {29, 0, -1}};
const Motion kLidNarrow = {{2, 0, -4}, {4, 0, -6}, {6, 0, -4}, {0, 0, -2}, {3, 0, -3}, {5, 0, -2},
                           {28, 0, 3}, {29, 0, 4}, {30, 0, 3}, {31, 0, 2}, {27, 0, 1}, {35, 0, 1}};
const Motion kSmile = {{44, 8, 9},  {53, 6, 7},  {54, 4, 6},  {56, 1, 2},  {52, 4, 6},  {51, 1, 2},
                       {45, 4, 7},  {46, 3, 6},  {55, 1, 3},  {47, 1, 2},  {38, 3, 5},  {39, 2, 3},
                       {33, 1, 4},  {34, 0, 2},  {28, 0, 2},  {29, 0, 2},  {30, 0, 1},  {31, 0, 3},
                       {27, 0, 2},  {35, 0, 2},  {37, 1, 1}};
const Motion kFrown = {{44, 1, -7}, {53, 1, -5}, {54, 0, -4}, {52, 0, -4}, {45, 0, -4}, {46, 0, -4},
                       {56, 0, -1}, {51, 0, -1}, {38, 0, -2}, {39, 0, -1}};
const Motion kOpen = {{50, 0, -22}, {51, 0, -20}, {52, 0, -14}, {44, 0, -5},  {49, 0, -24},
                      {47, 0, -21}, {46, 0, -13}, {53, 0, -4},  {108, 0, -24}, {111, 0, -24},
                      {25, 0, -18}, {24, 0, -8},  {39, 0, -3},  {58, 0, 3},    {56, 0, 3},
                      {54, 0, 2},   {57, 0, 1},   {55, 0, 1}};
const Motion kPucker = {{44, -14, 0}, {54, -8, 2}, {52, -8, -3}, {56, -3, 3}, {51, -3, -4}, {45, -9, 1},
                        {46, -9, -1}, {53, -8, 0}, {55, -4, 1}, {47, -4, -1}, {38, -3, 0}, {58, 0, 3},
                        {50, 0, -4}};
const Motion kWide = {{44, 12, 0},  {54, 7, 1},   {52, 7, -1}, {56, 3, 1},  {51, 3, -2}, {45, 9, 0},
                      {46, 9, 0},   {53, 10, 0},  {55, 3, 0},  {47, 3, 0},  {38, 4, 0},  {39, 2, 0},
                      {58, 0, 1.5}, {50, 0, -2}};
const Motion kLipPress = {{54, 0, -2}, {56, 0, -3}, {58, 0, -3}, {52, 0, 2}, {51, 0, 3}, {50, 0, 3}};
const Motion kSneer = {{54, 0, 3},  {56, 0, 5}, {58, 0, 5}, {45, 0, 5}, {55, 0, 6}, {57, 0, 5},
                       {38, 0, 6},  {37, 0, 4}, {48, 0, 3}, {36, 0, 2}, {44, 0, 2}};
const Motion kStretch = {{44, 8, -4}, {53, 6, -3}, {54, 4, -2}, {52, 4, -4}, {45, 4, -2}, {46, 4, -3},
                         {51, 1, -4}, {50, 0, -4}, {56, 1, -1}};

// Eyes shut: the upper lids on the lower ones and the skin above them following, by the
// face scene's eyelid-closing rule at full amount, all moves taken from the neutral face.
std::vector<Point> ClosedEyes(const FaceLayout& face, Side side) {
    // Every read below uses the neutral copy n and only p is written, so the order of the toward,
    // half and copy steps does not change the result.
    const std::vector<Point> n(face.points.begin(), face.points.end());
    std::vector<Point> p = n;
    // (moved, apex, the apex's second neighbour)
    struct Apex {
        int moved, apex, other;
    };
    // Puts the moved vertex on the bisector of the directions from the apex to its two neighbours,
    // at their mean distance from the apex. Example: moved 10 right of the apex and other 10 above
    // gives a sum of (10, 10) with length about 14.14 and a mean distance of 10, so the vertex
    // lands at apex + (7.07, 7.07). If the directions cancel, len is 0 and the vertex keeps its
    // neutral place.
    auto toward = [&](const Apex& a) {
        const Point c = n[a.apex];
        const double d1x = n[a.moved].x - c.x, d1y = n[a.moved].y - c.y;
        const double d2x = n[a.other].x - c.x, d2y = n[a.other].y - c.y;
        const double sx = d1x + d2x, sy = d1y + d2y, len = std::hypot(sx, sy);
        const double mean = (std::hypot(d1x, d1y) + std::hypot(d2x, d2y)) / 2;
        if (len > 0) p[a.moved] = {float(c.x + sx * mean / len), float(c.y + sy * mean / len)};
    };
    // Places the vertex at the midpoint between its own neutral position and that of vertex `to`.
    auto half = [&](int moved, int to) {
        p[moved] = {n[moved].x + (n[to].x - n[moved].x) / 2, n[moved].y + (n[to].y - n[moved].y) / 2};
    };
    if (side != kRight) {
        toward({5, 7, 8});
        toward({0, 1, 2});
        half(3, 29);
        // Each upper-lid vertex is set exactly onto its lower partner's neutral position, so the
        // lid gap closes fully.
        for (auto [upper, lower] : {std::pair{6, 28}, {4, 29}, {2, 30}}) p[upper] = n[lower];
    }
    if (side != kLeft) {
        toward({64, 66, 67});
        toward({60, 59, 61});
        half(62, 86);
        for (auto [upper, lower] : {std::pair{65, 85}, {63, 86}, {61, 113}}) p[upper] = n[lower];
    }
    return p;
}

}  // namespace

// Every add starts from a fresh neutral Pose, so expressions never carry over into each other. The
// output order is the call order, giving 19 targets. Example: Bright moves vertex 44 by kSmile at
// 0.8, which is x −6.4 and y +7.2, while its mirror gets x +6.4 and y +7.2.
std::vector<FaceTarget> BuildExpressions(const FaceLayout& face) {
    std::vector<FaceTarget> out;
    auto add = [&](const std::string& name, auto&& build) {
        Pose pose(face);
        build(pose);
        out.push_back({name, pose.points()});
    };
    add("Bright", [](Pose& p) { p.Apply(kSmile, 0.8f); p.Apply(kLidNarrow, 0.3f); p.Apply(kBrowRaise, 0.3f); });
    add("Frightened", [](Pose& p) {
        p.Apply(kBrowRaise, 0.8f); p.Apply(kBrowInnerRaise, 0.6f); p.Apply(kLidOpen, 1.0f);
        p.Apply(kStretch, 0.8f); p.Apply(kOpen, 0.3f);
    });
    add("Sad", [](Pose& p) { p.Apply(kBrowInnerRaise, 1.0f); p.Apply(kFrown, 0.9f); p.Apply(kLidNarrow, 0.3f); });
    add("Giggle", [](Pose& p) { p.Apply(kSmile, 1.0f); p.Apply(kOpen, 0.35f); p.Apply(kLidNarrow, 0.6f); });
    add("Daydream", [](Pose& p) {
        p.Apply(kLidNarrow, 0.5f); p.Apply(kSmile, 0.3f, kRight); p.Apply(kBrowRaise, 0.3f);
    });
    add("Happy", [](Pose& p) {
        p.Apply(kSmile, 1.0f); p.Apply(kOpen, 0.2f); p.Apply(kLidNarrow, 0.4f); p.Apply(kBrowRaise, 0.2f);
    });
    add("Cry", [](Pose& p) {
        p.Apply(kBrowInnerRaise, 1.0f); p.Apply(kFrown, 1.0f); p.Apply(kOpen, 0.35f); p.Apply(kLidNarrow, 0.6f);
    });
    add("Shouting", [](Pose& p) { p.Apply(kOpen, 1.0f); p.Apply(kBrowLower, 0.6f); p.Apply(kStretch, 0.4f); });
    add("Angry", [](Pose& p) {
        p.Apply(kBrowLower, 1.0f); p.Apply(kLidNarrow, 0.4f); p.Apply(kLipPress, 0.7f); p.Apply(kFrown, 0.3f);
    });
    add("CantHelp", [](Pose& p) {
        p.Apply(kSmile, 0.8f, kLeft); p.Apply(kBrowInnerRaise, 0.6f); p.Apply(kLipPress, 0.4f);
    });
    add("Begging", [](Pose& p) {
        p.Apply(kBrowInnerRaise, 1.0f); p.Apply(kLidOpen, 0.5f); p.Apply(kFrown, 0.3f); p.Apply(kPucker, 0.2f);
    });
    add("Surprised", [](Pose& p) {
        p.Apply(kBrowRaise, 1.0f); p.Apply(kLidOpen, 0.8f); p.Apply(kOpen, 0.5f); p.Apply(kPucker, 0.3f);
    });
    add("Wooden", [](Pose& p) { p.Apply(kLidOpen, 0.5f); p.Apply(kLipPress, 0.6f); p.Apply(kBrowRaise, 0.15f); });
    add("Unwilling", [](Pose& p) {
        p.Apply(kFrown, 0.6f); p.Apply(kFrown, 0.4f, kRight); p.Apply(kBrowLower, 0.4f); p.Apply(kLipPress, 0.6f);
    });
    add("Distrust", [](Pose& p) {
        p.Apply(kBrowRaise, 0.7f, kRight); p.Apply(kBrowLower, 0.6f, kLeft); p.Apply(kLidNarrow, 0.6f);
        p.Apply(kFrown, 0.5f, kLeft);
    });
    add("Calculating", [](Pose& p) {
        p.Apply(kLidNarrow, 0.5f); p.Apply(kBrowLower, 0.5f, kLeft); p.Apply(kSmile, 0.4f, kRight);
    });
    add("Whistle", [](Pose& p) { p.Apply(kPucker, 1.0f); p.Apply(kBrowRaise, 0.2f); });
    add("Disgusted", [](Pose& p) {
        p.Apply(kSneer, 1.0f); p.Apply(kBrowLower, 0.6f); p.Apply(kLidNarrow, 0.5f); p.Apply(kFrown, 0.3f);
    });
    add("Wimbo", [&face](Pose& p) {
        // a wink of the left eye with a smile
        const std::vector<Point> shut = ClosedEyes(face, kLeft);
        // The base must be replaced before the motions are applied, because assigning the
        // closed-eye points afterwards would discard the smile and brow moves.
        p.mutablePoints() = shut;
        p.Apply(kSmile, 0.7f); p.Apply(kBrowRaise, 0.4f, kRight);
    });
    return out;
}

// Each shape gets its own Pose so their moves never mix. Eyeclose has no motions and comes
// straight from ClosedEyes on both sides.
std::vector<FaceTarget> BuildMouthAndEyeShapes(const FaceLayout& face) {
    std::vector<FaceTarget> out;
    Pose a(face);
    a.Apply(kOpen, 1.0f);
    out.push_back({"a", a.points()});
    Pose i(face);
    i.Apply(kWide, 1.0f);
    out.push_back({"i", i.points()});
    Pose u(face);
    u.Apply(kPucker, 1.0f);
    out.push_back({"u", u.points()});
    out.push_back({"Eyeclose", ClosedEyes(face, kBoth)});
    return out;
}

}  // namespace scngen
