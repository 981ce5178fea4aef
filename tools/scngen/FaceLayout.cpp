#include "tools/scngen/FaceLayout.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

namespace scngen {
namespace {

// Vertex numbers. The eye, eyebrow and lip numbers are fixed by the face scene's tables
// (contours, eyelids, idle regions); the others are ours.
//
// Left eye (subject's left, x < 0): upper lid 1-2-4-6-8 (1 inner corner, 8 outer corner),
// lower lid 1-30-29-28-8, the row above the upper lid 0-3-5-7 (7 lies beyond the outer
// corner), the row below the lower lid 35-31-27, beside the inner corner 10 and 14.
// Left eyebrow: lower edge 9-11-12-13, upper edge 15-16-17-18.
// Mouth: corners 100 (subject's right) and 44; upper lip 100-107-109-58-56-54-44 with the
// row above 101-110-57-55-45; lower lip 100-106-105-50-51-52-44 with the row below
// 104-103-49-47-46; beside the corners 102 and 53.
constexpr int kTop = 40, kForehead = 41, kGlabella = 42, kBridge = 43, kNoseMid = 98, kNoseTip = 99,
              kSubnasal = 48, kChin = 108, kBottom = 111, kUpperForehead = 112;
// Left-side vertices of our own (the right side mirrors them).
constexpr int kB1 = 19, kB2 = 20, kB3 = 21, kB4 = 22, kB5 = 23, kB6 = 24, kB7 = 25;  // outline
constexpr int kForeheadInner = 26, kForeheadOuter = 32, kCheek = 33, kCheekOuter = 34, kNoseSide = 36,
              kNostril = 37, kNasolabial = 38, kJaw = 39;

// Left vertex -> right vertex.
constexpr std::pair<int, int> kMirrorPairs[] = {
    {0, 60},   {1, 59},   {2, 61},   {3, 62},   {4, 63},   {5, 64},   {6, 65},   {7, 66},   {8, 67},
    {9, 69},   {10, 68},  {11, 70},  {12, 71},  {13, 72},  {14, 73},  {15, 74},  {16, 75},  {17, 76},
    {18, 77},  {27, 84},  {28, 85},  {29, 86},  {30, 113}, {31, 87},  {35, 91},  {19, 78},  {20, 79},
    {21, 80},  {22, 81},  {23, 82},  {24, 83},  {25, 88},  {26, 89},  {32, 90},  {33, 92},  {34, 93},
    {36, 94},  {37, 95},  {38, 96},  {39, 97},  {44, 100}, {45, 101}, {46, 104}, {47, 103}, {51, 105},
    {52, 106}, {53, 102}, {54, 107}, {55, 110}, {56, 109},
};
constexpr int kCentral[] = {kTop, kUpperForehead, kForehead, kGlabella, kBridge, kNoseMid, kNoseTip,
                            kSubnasal, 57, 58, 50, 49, kChin, kBottom};

struct Placed {
    int v;
    float x, y;
};

// Positions of the central and the left-side vertices.
constexpr Placed kPlaced[] = {
    // centre line, top to bottom
    {kTop, 0, 215}, {kUpperForehead, 0, 172}, {kForehead, 0, 128}, {kGlabella, 0, 72}, {kBridge, 0, 32},
    {kNoseMid, 0, -18}, {kNoseTip, 0, -66}, {kSubnasal, 0, -95}, {57, 0, -115}, {58, 0, -135},
    {50, 0, -149}, {49, 0, -168}, {kChin, 0, -205}, {kBottom, 0, -245},
    // left eye opening
    {1, -40, 20}, {2, -52, 30}, {4, -72, 35}, {6, -92, 32}, {8, -107, 24},
    {30, -53, 12}, {29, -72, 8}, {28, -93, 13},
    // around the left eye
    {0, -45, 40}, {3, -66, 51}, {5, -89, 50}, {7, -124, 24},
    {35, -44, -2}, {31, -67, -8}, {27, -104, 0}, {10, -22, 34}, {14, -22, 4},
    // left eyebrow
    {9, -36, 62}, {11, -60, 71}, {12, -87, 71}, {13, -116, 60},
    {15, -34, 80}, {16, -60, 90}, {17, -89, 90}, {18, -121, 76},
    // forehead, outline, cheek, nose
    {kForeheadInner, -58, 140}, {kForeheadOuter, -114, 126},
    {kB1, -80, 200}, {kB2, -138, 158}, {kB3, -166, 82}, {kB4, -172, 2}, {kB5, -158, -82},
    {kB6, -126, -162}, {kB7, -70, -222},
    {kCheek, -78, -44}, {kCheekOuter, -128, -34}, {kNoseSide, -22, -38}, {kNostril, -30, -84},
    {kNasolabial, -64, -108}, {kJaw, -108, -112},
    // left half of the mouth
    {44, -56, -140}, {54, -38, -136}, {56, -19, -134}, {52, -38, -145}, {51, -19, -148},
    {45, -52, -126}, {55, -28, -119}, {46, -50, -155}, {47, -30, -163}, {53, -74, -140},
};

// Right-side vertices placed apart from their mirror image: below the right eye the row
// vertex sits further out, where the contour refinement needs it (the two lower lids are
// split differently).
constexpr Placed kRightPlaced[] = {{87, 81, -8}};

// The left half of the mesh and the triangles that touch the centre line from the left; the
// right half is their mirror image.
constexpr Triangle kLeftTriangles[] = {
    // upper lid strip and the inner corner
    {1, 2, 0}, {0, 2, 3}, {2, 4, 3}, {3, 4, 5}, {4, 6, 5}, {5, 6, 7}, {6, 8, 7},
    {1, 0, 10}, {1, 10, 14}, {1, 14, 35},
    // lower lid strip and the outer corner
    {1, 35, 30}, {30, 35, 31}, {30, 29, 31}, {29, 28, 31}, {28, 27, 31}, {28, 8, 27}, {8, 27, 7},
    // between the upper lid row and the eyebrow, and the eyebrow
    {0, 3, 9}, {3, 11, 9}, {3, 5, 11}, {5, 12, 11}, {12, 5, 13}, {5, 7, 13},
    {9, 11, 15}, {11, 16, 15}, {11, 12, 16}, {12, 17, 16}, {12, 13, 17}, {13, 18, 17},
    // glabella and nose bridge
    {15, 9, kGlabella}, {9, 10, kGlabella}, {kGlabella, 10, kBridge}, {9, 0, 10}, {10, 14, kBridge},
    {kBridge, 14, kNoseMid}, {14, 35, kNoseSide}, {14, kNoseSide, kNoseMid},
    // nose
    {kNoseMid, kNoseSide, kNoseTip}, {kNoseSide, kNostril, kNoseTip}, {kNostril, kSubnasal, kNoseTip},
    // upper cheek and temple
    {35, 31, kCheek}, {35, kCheek, kNoseSide}, {31, 27, kCheek}, {27, kCheekOuter, kCheek},
    {27, 7, kCheekOuter}, {13, 18, kB3}, {7, 13, kB3}, {7, kB3, kB4}, {7, kB4, kCheekOuter},
    // forehead
    {kGlabella, 15, kForehead}, {15, kForeheadInner, kForehead}, {15, 16, kForeheadInner},
    {16, 17, kForeheadInner}, {17, kForeheadOuter, kForeheadInner}, {17, 18, kForeheadOuter},
    {18, kB3, kForeheadOuter}, {kForeheadInner, kForeheadOuter, kB1}, {kForeheadOuter, kB2, kB1},
    {kForeheadOuter, kB3, kB2}, {kForehead, kForeheadInner, kUpperForehead},
    {kUpperForehead, kForeheadInner, kB1}, {kUpperForehead, kB1, kTop},
    // lower cheek and jaw
    {kNoseSide, kCheek, kNostril}, {kCheek, kNasolabial, kNostril}, {kCheek, kCheekOuter, kJaw},
    {kCheek, kJaw, kNasolabial}, {kCheekOuter, kB4, kB5}, {kCheekOuter, kB5, kJaw}, {kJaw, kB5, kB6},
    {kJaw, kB6, 53}, {kJaw, 53, kNasolabial},
    // upper lip and mouth corner
    {54, 44, 45}, {54, 55, 45}, {56, 54, 55}, {56, 57, 55}, {58, 56, 57}, {44, 45, 53},
    // lower lip
    {52, 44, 46}, {52, 47, 46}, {51, 52, 47}, {51, 49, 47}, {50, 51, 49}, {44, 53, 46},
    // between mouth and nose
    {45, 53, kNasolabial}, {45, kNasolabial, 55}, {55, kNasolabial, kNostril}, {55, kNostril, kSubnasal},
    {55, kSubnasal, 57},
    // chin
    {46, 53, kB6}, {46, kB6, kB7}, {46, kB7, 47}, {47, kB7, kChin}, {47, kChin, 49}, {kB7, kBottom, kChin},
};

// Triangles whose position in the index list is fixed (contour refinement and the triangle
// order table refer to them by position): slot -> its three vertices.
struct Pinned {
    int slot;
    Triangle t;
};
constexpr Pinned kPinned[] = {
    // upper lid of the left eye and its neighbour at the inner corner
    {0, {1, 2, 0}}, {1, {0, 2, 3}}, {2, {2, 4, 3}}, {3, {3, 4, 5}}, {4, {4, 6, 5}}, {5, {5, 6, 7}},
    {6, {6, 8, 7}}, {8, {1, 0, 10}},
    // lower lid of the left eye
    {37, {8, 27, 7}}, {38, {28, 8, 27}}, {39, {30, 29, 31}}, {40, {28, 31, 27}},
    {170, {1, 30, 35}}, {174, {30, 35, 31}}, {176, {29, 28, 31}},
    // left half of both lips
    {63, {50, 51, 49}}, {64, {51, 49, 47}}, {65, {51, 52, 47}}, {66, {52, 47, 46}}, {67, {52, 44, 46}},
    {68, {54, 44, 45}}, {69, {56, 54, 55}}, {70, {54, 55, 45}}, {71, {58, 56, 57}}, {72, {56, 57, 55}},
    // upper lid of the right eye and its neighbour at the inner corner
    {77, {61, 59, 60}}, {78, {61, 62, 60}}, {79, {63, 61, 62}}, {80, {63, 64, 62}}, {81, {65, 63, 64}},
    {82, {64, 66, 65}}, {83, {66, 67, 65}}, {85, {59, 60, 68}},
    // lower lid of the right eye
    {115, {67, 85, 84}}, {116, {85, 86, 87}}, {117, {85, 84, 87}},
    {171, {113, 59, 91}}, {172, {59, 91, 73}}, {173, {113, 87, 91}}, {177, {86, 113, 87}},
    // right half of both lips
    {140, {105, 50, 49}}, {141, {105, 49, 103}}, {142, {106, 105, 103}}, {143, {106, 103, 104}},
    {144, {100, 106, 104}}, {145, {100, 107, 101}}, {146, {107, 109, 110}}, {147, {107, 110, 101}},
    {148, {109, 58, 57}}, {149, {109, 57, 110}},
};

std::array<int, FaceLayout::kVertexCount> MirrorTable() {
    std::array<int, FaceLayout::kVertexCount> m;
    m.fill(-1);
    for (auto [l, r] : kMirrorPairs) {
        m[l] = r;
        m[r] = l;
    }
    for (int c : kCentral) m[c] = c;
    for (int v = 0; v < FaceLayout::kVertexCount; ++v)
        if (m[v] < 0) throw std::logic_error("face vertex without a mirror partner");
    return m;
}

bool SameCorners(Triangle a, Triangle b) {
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

}  // namespace

double SignedArea2(const Point& a, const Point& b, const Point& c) {
    return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
}

int MirrorVertex(int v) {
    static const auto table = MirrorTable();
    return table.at(v);
}

FaceLayout BuildFaceLayout() {
    FaceLayout layout;
    std::array<bool, FaceLayout::kVertexCount> placed{};
    for (const Placed& p : kPlaced) {
        layout.points[p.v] = {p.x, p.y};
        placed[p.v] = true;
        const int m = MirrorVertex(p.v);
        layout.points[m] = {-p.x, p.y};
        placed[m] = true;
    }
    for (bool b : placed)
        if (!b) throw std::logic_error("face vertex without a position");
    for (const Placed& p : kRightPlaced) layout.points[p.v] = {p.x, p.y};

    // Both halves, each triangle wound clockwise in the x/y plane (front-facing).
    std::vector<Triangle> all;
    for (const Triangle& t : kLeftTriangles) all.push_back(t);
    for (const Triangle& t : kLeftTriangles) all.push_back({MirrorVertex(t[0]), MirrorVertex(t[1]), MirrorVertex(t[2])});
    for (Triangle& t : all)
        if (SignedArea2(layout.points[t[0]], layout.points[t[1]], layout.points[t[2]]) > 0) std::swap(t[1], t[2]);

    // Pinned triangles at their slots, the others fill the free slots in list order.
    std::vector<Triangle> slots(FaceLayout::kTriangleCount, Triangle{-1, -1, -1});
    std::vector<bool> used(all.size(), false);
    for (const Pinned& p : kPinned) {
        auto it = std::find_if(all.begin(), all.end(), [&](const Triangle& t) { return SameCorners(t, p.t); });
        if (it == all.end()) throw std::logic_error("pinned face triangle missing from the mesh");
        slots.at(p.slot) = *it;
        used[it - all.begin()] = true;
    }
    size_t next = 0;
    for (Triangle& s : slots) {
        if (s[0] >= 0) continue;
        while (next < all.size() && used[next]) ++next;
        if (next == all.size()) throw std::logic_error("face mesh has too few triangles");
        s = all[next];
        used[next] = true;
    }
    if (std::count(used.begin(), used.end(), false) != 0) throw std::logic_error("face mesh has too many triangles");
    layout.triangles = std::move(slots);
    return layout;
}

std::vector<FaceGroup> BuildFaceGroups() {
    // Left-eye groups; the right eye's are their mirror images.
    const std::vector<std::pair<std::string, std::vector<int>>> eye = {
        {"Eye", {1, 2, 4, 6, 8, 28, 29, 30}},  // the opening
        {"EyeA1", {2, 4, 6}},                  // upper lid
        {"EyeA2", {0, 3, 5, 7}},               // above the upper lid
        {"EyeB1", {28, 29, 30}},               // lower lid
        {"EyeB2", {27, 31, 35}},               // below the lower lid
        {"EyeC1", {1, 10, 14}},                // inner corner
        {"EyeC2", {7, 8, 27}},                 // outer corner
        {"Eyebrow", {9, 11, 12, 13, 15, 16, 17, 18}},
    };
    std::vector<FaceGroup> groups;
    for (const auto& [name, members] : eye) groups.push_back({"L_" + name, members});
    groups.push_back({"Mouth", {44, 45, 46, 47, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 100, 101, 102, 103, 104,
                                105, 106, 107, 109, 110}});
    groups.push_back({"Nose", {kBridge, kNoseMid, kNoseTip, kSubnasal, kNoseSide, kNostril,
                               MirrorVertex(kNoseSide), MirrorVertex(kNostril)}});
    for (const auto& [name, members] : eye) {
        FaceGroup g{"R_" + name, {}};
        for (int v : members) g.members.push_back(MirrorVertex(v));
        groups.push_back(std::move(g));
    }
    for (FaceGroup& g : groups) std::sort(g.members.begin(), g.members.end());
    return groups;
}

}  // namespace scngen
