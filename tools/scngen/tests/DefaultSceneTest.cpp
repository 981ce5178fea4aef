// Checks the built-in default face scene against the fixed tables the face scene relies on:
// chunk list, mesh sizes, expression order, the vertex loops of the three openings, the
// contour-segment triangles and the triangle-order triples, and what the camera sees.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "render/scn/DefaultSceneBytes.h"
#include "tools/scngen/ScnProbe.h"

namespace {

using scnprobe::Chunk;
using Tri = std::array<int, 3>;

struct P2 {
    double x, y;
};

// Parses the embedded scene once for the whole test program. A parse failure is recorded, but the
// partly filled scene is still returned so that later lookups fail on their own.
const scnprobe::Scene& Scene() {
    static const scnprobe::Scene scene = [] {
        scnprobe::Scene s;
        std::string error;
        const auto bytes = render::DefaultSceneBytes();
        if (!scnprobe::Parse(bytes, s, error)) ADD_FAILURE() << "embedded scene does not parse: " << error;
        return s;
    }();
    return scene;
}

// A missing mesh fails the test and returns a static empty chunk, so the caller sees no vertices
// or faces instead of crashing.
const Chunk& Mesh(const std::string& name) {
    const Chunk* c = Scene().find(name);
    if (!c) {
        ADD_FAILURE() << "no mesh " << name;
        static const Chunk empty;
        return empty;
    }
    return *c;
}

// Keeps the faces whose fourth value, the material index, is 0, as plain corner triples.
std::vector<Tri> FirstMaterialTriangles(const Chunk& c) {
    std::vector<Tri> t;
    for (const auto& f : c.faces)
        if (f[3] == 0) t.push_back({f[0], f[1], f[2]});
    return t;
}

// Drops z; MeshSizesMaterialsAndGroups checks that every vertex has z equal to 0.
std::vector<P2> Positions(const Chunk& c) {
    std::vector<P2> p;
    for (const auto& v : c.vertices) p.push_back({v.x, v.y});
    return p;
}

// ---- the camera of the face scene and the rasteriser's cull test ----

// Screen position of a scene point: camera at (0, 0, -700) looking along +z, field of view
// 0.785397, aspect 1, the view mirrored in x, a 500 x 500 viewport (y down).
P2 Project(double x, double y, double z = 0) {
    const double eyeZ = -700, fov = 0.785397, w = 500, h = 500;
    // view: r = (1, 0, 0), u = (0, 1, 0), d = (0, 0, 1), then x mirrored
    const double vx = -x, vy = y, vz = z - eyeZ;
    // With fov 0.785397, sx = sy ≈ 2.4142. Example: (100, 0, 0) gives vx = -100, vz = 700, px ≈
    // -0.345 and screen x ≈ 163.8, so +x lands left of the centre at 250.
    const double sx = 1 / std::tan(fov / 2), sy = 1 / std::tan(fov * 1 / 2);
    const double px = vx * sx / vz, py = vy * sy / vz;
    return {px * w / 2 + w / 2, h - (py * h / 2 + h / 2)};
}

// The default culling draws a triangle only when this is negative.
double CullValue(const P2& p0, const P2& p1, const P2& p2) {
    // Cross product of the screen edges p1→p0 and p2→p1; its sign gives the triangle's winding on
    // screen.
    return (p0.x - p1.x) * (p1.y - p2.y) - (p0.y - p1.y) * (p1.x - p2.x);
}

// Projects the three points at z = 0, where all these meshes lie.
bool FrontFacing(const P2& a, const P2& b, const P2& c) {
    return CullValue(Project(a.x, a.y), Project(b.x, b.y), Project(c.x, c.y)) < 0;
}

// Twice the signed area; positive when a, b, c turn counterclockwise with x to the right and y up.
double Area2(const P2& a, const P2& b, const P2& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// ---- fixed tables of the face scene ----

const std::vector<std::vector<int>> kContours = {
    {67, 65, 63, 61, 59}, {67, 85, 86, 113, 59}, {1, 2, 4, 6, 8},
    {1, 30, 29, 28, 8},   {100, 107, 109, 58, 56, 54, 44}, {100, 106, 105, 50, 51, 52, 44},
};

// One row per contour segment k, running from kContours[c][k] to kContours[c][k+1]. posA and posB
// are offsets of triangle starts in the flat index list of the first-material triangles. vertexA
// is the corner of the posA triangle that Refine replaces with the segment's midpoint, or -1 when
// there is none. vertexB and apex choose how the posB triangle is split.
struct Segment {
    int posA, vertexA, posB, vertexB, apex;
};
// Row c holds one Segment per edge of kContours[c], so a contour of 5 vertices has 4 rows. The 28
// rows in all give the 28 inserted points that RefinedFaceHasNoOverlapsAndFacesTheCamera expects.
const std::vector<std::vector<Segment>> kSegments = {
    {{249, 65, 246, 65, 66}, {243, 63, 240, 63, 64}, {237, 61, 234, 61, 62}, {231, 59, 255, 59, 60}},
    {{345, 85, 351, 85, 84}, {348, -1, 348, 86, 85}, {531, 113, 519, 113, 87}, {513, 59, 516, 59, 91}},
    {{0, 1, 24, 1, 0}, {6, 2, 3, 2, 3}, {12, 4, 9, 4, 5}, {18, 6, 15, 6, 7}},
    {{510, 30, 522, 30, 35}, {117, -1, 117, 29, 30}, {528, 28, 120, 28, 31}, {114, 8, 111, 8, 27}},
    {{435, -1, 435, 107, 100}, {438, 107, 441, 107, 110}, {444, 109, 447, 109, 57}, {213, 56, 216, 56, 57},
     {207, 54, 210, 54, 55}, {204, -1, 204, 54, 44}},
    {{432, -1, 432, 106, 100}, {426, 106, 429, 106, 103}, {420, 105, 423, 105, 49}, {189, 51, 192, 51, 49},
     {195, 52, 198, 52, 47}, {201, -1, 201, 52, 44}},
};

// Triples that must each match exactly one triangle, in the same cyclic order, and face the
// camera.
const Tri kTriangleOrder[] = {{6, 8, 7},    {5, 6, 7},    {5, 7, 13},   {12, 5, 13},
                              {66, 67, 65}, {64, 66, 65}, {66, 64, 72}, {72, 64, 71}};

// Expression meshes in the order the scene stores them, right after the eye variants.
const std::vector<std::string> kExpressions = {
    "Bright", "Frightened", "Sad",      "Giggle",    "Daydream",  "Happy",       "Cry",
    "Shouting", "Angry",    "CantHelp", "Begging",   "Surprised", "Wooden",      "Unwilling",
    "Distrust", "Calculating", "Whistle", "Disgusted", "Wimbo"};
// Suffixes of the LEye_ and REye_ variant meshes.
const std::vector<std::string> kEyeVariantNames = {"wimbo", "calculating", "angry", "begging", "daydream",
                                                   "disgusted", "up", "down", "left", "right"};

// Returns the slot, among the three of the triangle starting at pos, that holds vertex, or -1.
// at() throws if pos+2 lies past the end of the list.
int PositionIn(const std::vector<int>& idx, int pos, int vertex) {
    for (int i = 0; i < 3; ++i)
        if (idx.at(pos + i) == vertex) return pos + i;
    return -1;
}

// ---- contour refinement, as the face scene does it ----

std::vector<P2> ContourMidpoints(const std::vector<P2>& p) {
    // Returns one point per segment, so n points give n-1. Interior vertices get an angle pair:
    // the asin of the unit direction components of both adjacent segments, averaged. A vertex next
    // to a segment shorter than 0.1 gets none, and the segments touching it fall back to the plain
    // midpoint.
    const size_t n = p.size();
    std::vector<double> len(n - 1);
    for (size_t k = 0; k + 1 < n; ++k) len[k] = std::hypot(p[k + 1].x - p[k].x, p[k + 1].y - p[k].y);
    std::vector<bool> tangent(n, true);
    std::vector<double> ax(n, 0), ay(n, 0);
    // Clamping keeps asin defined when rounding pushes a unit component past ±1.
    auto cap = [](double v) { return std::clamp(v, -1.0, 1.0); };
    for (size_t j = 1; j + 1 < n; ++j) {
        if (len[j - 1] < 0.1 || len[j] < 0.1) {
            tangent[j] = false;
            continue;
        }
        const double x1 = cap((p[j].x - p[j - 1].x) / len[j - 1]), y1 = cap((p[j].y - p[j - 1].y) / len[j - 1]);
        const double x2 = cap((p[j + 1].x - p[j].x) / len[j]), y2 = cap((p[j + 1].y - p[j].y) / len[j]);
        ax[j] = (std::asin(x1) + std::asin(x2)) / 2;
        ay[j] = (std::asin(y1) + std::asin(y2)) / 2;
    }
    // q expands to 3/8 a + 1/8 b + 1/8 c + 3/8 d, so the ends weigh three times as much as the two
    // tangent-offset inner values.
    auto q = [](double a, double b, double c, double d) { return (a + 2 * ((a + b + c + d) / 4) + d) / 4; };
    std::vector<P2> out;
    for (size_t k = 0; k + 1 < n; ++k) {
        const P2 a = p[k], b = p[k + 1];
        const double l = len[k];
        if (!tangent[k] || !tangent[k + 1]) {
            out.push_back({(a.x + b.x) / 2, (a.y + b.y) / 2});
        } else if (k == 0) {
            out.push_back({q(a.x, b.x, b.x - std::cos(ax[1]) * l, b.x), q(a.y, b.y, b.y - std::sin(ay[1]) * l, b.y)});
        } else if (k == n - 2) {
            out.push_back({q(a.x, a.x + std::cos(ax[k]) * l, a.x, b.x), q(a.y, a.y + std::sin(ay[k]) * l, a.y, b.y)});
        } else {
            out.push_back({q(a.x, a.x + std::cos(ax[k]) * l, b.x - std::cos(ax[k + 1]) * l, b.x),
                           q(a.y, a.y + std::sin(ay[k]) * l, b.y - std::sin(ay[k + 1]) * l, b.y)});
        }
    }
    return out;
}

// Result of Refine; problems collects table mismatches so the caller can report all of them
// instead of stopping at the first.
struct Refined {
    std::vector<P2> points;                 // face vertices, then the inserted ones
    std::vector<int> indices;               // the refined index list (appended triangles included)
    std::vector<std::vector<int>> inserted;  // per contour, the inserted vertex of each segment
    std::vector<std::string> problems;
};

// Replays the refinement on the given positions. It flattens the triangles and appends each
// contour's midpoints after the existing points, so for the normal mesh the first new point gets
// index 114. It then rewires triangles by the kSegments table. Contours run in order and later
// rows search the already changed list, so the tables depend on this order.
Refined Refine(const std::vector<P2>& points, const std::vector<Tri>& tris) {
    Refined r;
    r.points = points;
    for (const Tri& t : tris) r.indices.insert(r.indices.end(), t.begin(), t.end());
    for (size_t c = 0; c < kContours.size(); ++c) {
        std::vector<P2> contour;
        for (int v : kContours[c]) contour.push_back(points.at(v));
        std::vector<int> ins;
        for (const P2& m : ContourMidpoints(contour)) {
            ins.push_back(int(r.points.size()));
            r.points.push_back(m);
        }
        for (size_t k = 0; k < kSegments[c].size(); ++k) {
            const Segment& s = kSegments[c][k];
            const int n = ins[k];
            const std::string where = "contour " + std::to_string(c + 1) + " segment " + std::to_string(k);
            // Side A: the posA triangle keeps its place in the list, but its contour corner
            // vertexA moves to the new point.
            if (s.vertexA != -1) {
                const int pos = PositionIn(r.indices, s.posA, s.vertexA);
                if (pos < 0) r.problems.push_back(where + ": side-A vertex not in its triangle");
                else r.indices[pos] = n;
            }
            const int posV = PositionIn(r.indices, s.posB, s.vertexB);
            const int posApex = PositionIn(r.indices, s.posB, s.apex);
            if (posV < 0 || posApex < 0) {
                r.problems.push_back(where + ": side-B vertex or apex not in its triangle");
                continue;
            }
            // c1 and c2 are the corners that follow apex in cyclic order, read before posV is
            // overwritten. Example: the triangle (apex, v, w) gives off 0 and a new triangle (n,
            // v, w); with vertexB = v, the old one becomes (apex, n, w). Both halves keep the
            // original winding.
            const int first = s.posB, off = posApex - first;
            const int c1 = r.indices[first + (off + 1) % 3], c2 = r.indices[first + (off + 2) % 3];
            r.indices.insert(r.indices.end(), {n, c1, c2});
            r.indices[posV] = n;
        }
        r.inserted.push_back(ins);
    }
    return r;
}

// True when the interiors of two triangles overlap (separating axes, with a small tolerance
// so that triangles sharing an edge or a corner do not count).
bool Overlap(const std::array<P2, 3>& a, const std::array<P2, 3>& b) {
    // eps means the intervals must overlap by more than 1e-3 along every one of the six edge
    // normals to count. A zero-length edge gives no axis and is skipped.
    const double eps = 1e-3;
    for (const auto* t : {&a, &b}) {
        for (int e = 0; e < 3; ++e) {
            const P2 p = (*t)[e], q = (*t)[(e + 1) % 3];
            const double nx = -(q.y - p.y), ny = q.x - p.x, l = std::hypot(nx, ny);
            if (l == 0) continue;
            double minA = 1e30, maxA = -1e30, minB = 1e30, maxB = -1e30;
            for (const P2& v : a) minA = std::min(minA, (v.x * nx + v.y * ny) / l), maxA = std::max(maxA, (v.x * nx + v.y * ny) / l);
            for (const P2& v : b) minB = std::min(minB, (v.x * nx + v.y * ny) / l), maxB = std::max(maxB, (v.x * nx + v.y * ny) / l);
            if (maxA <= minB + eps || maxB <= minA + eps) return false;
        }
    }
    return true;
}

// Shoelace sum taken as an absolute value, so winding does not matter; like Area2, it is twice the
// area.
double LoopArea2(const std::vector<P2>& loop) {
    double s = 0;
    for (size_t i = 0; i < loop.size(); ++i) {
        const P2 a = loop[i], b = loop[(i + 1) % loop.size()];
        s += a.x * b.y - b.x * a.y;
    }
    return std::fabs(s);
}

// Boundary edges (used by one triangle only) as a map from start vertex to end vertex.
std::map<int, std::vector<int>> BoundaryEdges(const std::vector<Tri>& tris) {
    // Directed edges are counted per triangle, and an edge is on the boundary when its reverse
    // never occurs. A vertex with more than one outgoing boundary edge marks a pinch.
    std::map<std::pair<int, int>, int> directed;
    for (const Tri& t : tris)
        for (int e = 0; e < 3; ++e) ++directed[{t[e], t[(e + 1) % 3]}];
    std::map<int, std::vector<int>> out;
    for (const auto& [edge, count] : directed)
        if (!directed.count({edge.second, edge.first})) out[edge.first].push_back(edge.second);
    return out;
}

// With the eyes shut the upper lid lies on the lower one, and the triangle between the outer
// corner and the upper lid then folds over the lower lid's triangles (which still cover the
// spot). The same happens when the face scene closes the eyelids fully.
bool FoldsWhenTheEyeShuts(const std::string& mesh, const Tri& t) {
    // Only the two shut-eye meshes are excused, and only for triangles holding {6, 8, 7} or {65,
    // 67, 66} in any order.
    if (mesh != "Eyeclose" && mesh != "Wimbo") return false;
    auto has = [&](int v) { return std::find(t.begin(), t.end(), v) != t.end(); };
    return (has(6) && has(8) && has(7)) || (has(65) && has(67) && has(66));
}

// ---- tests ----

TEST(DefaultScene, ScngenWritesTheSameBytesEveryRunAndTheLibraryEmbedsThem) {
    // Runs the built tool twice into a private temp dir. Both files, the library's embedded bytes
    // and the committed data file must all be identical.
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("scngen-"));
    std::vector<uint8_t> first, second, committed;
    for (const char* name : {"one.scn", "two.scn"}) {
        const std::string cmd = std::string(QV_SCNGEN_PATH) + " " + dir.path() + "/" + name;
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    ASSERT_TRUE(platform::io::ReadFileBytes(dir.path() + "/one.scn", first));
    ASSERT_TRUE(platform::io::ReadFileBytes(dir.path() + "/two.scn", second));
    EXPECT_EQ(first, second);
    const auto embedded = render::DefaultSceneBytes();
    EXPECT_TRUE(std::equal(first.begin(), first.end(), embedded.begin(), embedded.end()));
    ASSERT_TRUE(platform::io::ReadFileBytes(QV_COMMITTED_SCENE, committed));
    EXPECT_EQ(first, committed) << "data/female.scn is out of date: run scngen data/female.scn";
}

// A scene that cannot be written is refused with the system's reason, the file named once.
TEST(DefaultScene, ScngenNamesAFileItCannotWriteOnce) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("scngen-"));
    // The parent directory "none" does not exist, so the write must fail. stderr goes to a file so
    // the test can count how often the path appears and look for the system's missing-file
    // message.
    const std::string target = dir.path() + "/none/female.scn", err = dir.path() + "/err";
    const std::string cmd = std::string(QV_SCNGEN_PATH) + " " + target + " 2>" + err;
    EXPECT_NE(std::system(cmd.c_str()), 0);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(platform::io::ReadFileBytes(err, bytes));
    const std::string text(bytes.begin(), bytes.end());
    const size_t named = text.find(target);
    EXPECT_NE(named, std::string::npos) << text;
    EXPECT_EQ(text.find(target, named + 1), std::string::npos) << "named twice: " << text;
    EXPECT_NE(text.find("No such file or directory"), std::string::npos) << text;
}

TEST(DefaultScene, HoldsTheFiftyOneChunksInOrder) {
    const auto& s = Scene();
    // Layout: 6 fixed chunks, then 20 eye variants in any order (10 names × 2 sides), 19
    // expressions, then InMouth, a, i, u and Eyeclose at 45..49, and a type-20 chunk at 50.
    ASSERT_EQ(s.declaredChunks, 51u);
    ASSERT_EQ(s.chunks.size(), 51u);
    std::vector<std::pair<uint32_t, std::string>> expected = {{4, "Spot01"}, {3, "Camera01"}, {1, "base"},
                                                               {1, "normal"}, {1, "LEye"},    {1, "REye"}};
    std::set<std::string> variants;
    for (size_t i = 6; i < 26; ++i) {
        EXPECT_EQ(s.chunks[i].type, 1u);
        variants.insert(s.chunks[i].name);
    }
    std::set<std::string> expectedVariants;
    for (const auto& n : kEyeVariantNames) expectedVariants.insert("LEye_" + n), expectedVariants.insert("REye_" + n);
    EXPECT_EQ(variants, expectedVariants);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(s.chunks[i].type, expected[i].first) << i;
        EXPECT_EQ(s.chunks[i].name, expected[i].second) << i;
    }
    std::vector<std::string> tail(kExpressions);
    for (const char* n : {"InMouth", "a", "i", "u", "Eyeclose"}) tail.push_back(n);
    for (size_t i = 0; i < tail.size(); ++i) {
        EXPECT_EQ(s.chunks[26 + i].type, 1u);
        EXPECT_EQ(s.chunks[26 + i].name, tail[i]);
    }
    EXPECT_EQ(s.chunks[50].type, 20u);
}

TEST(DefaultScene, MeshSizesMaterialsAndGroups) {
    const Chunk& normal = Mesh("normal");
    EXPECT_EQ(normal.vertices.size(), 114u);
    EXPECT_EQ(normal.faces.size(), 188u);
    ASSERT_EQ(normal.materials.size(), 2u);
    // Two materials exist, but all 188 faces use the first.
    EXPECT_EQ(FirstMaterialTriangles(normal).size(), 188u);
    std::vector<std::string> groups;
    for (const auto& g : normal.groups) groups.push_back(g.name);
    EXPECT_EQ(groups, (std::vector<std::string>{"L_Eye", "L_EyeA1", "L_EyeA2", "L_EyeB1", "L_EyeB2", "L_EyeC1",
                                                "L_EyeC2", "L_Eyebrow", "Mouth", "Nose", "R_Eye", "R_EyeA1",
                                                "R_EyeA2", "R_EyeB1", "R_EyeB2", "R_EyeC1", "R_EyeC2", "R_Eyebrow"}));
    for (const auto& g : normal.groups) {
        EXPECT_EQ(g.flags.size(), 114u);
        // Each group marks at least one of the 114 vertices with flag 1.
        EXPECT_GT(std::count(g.flags.begin(), g.flags.end(), 1), 0) << g.name;
    }
    // Keeps the part after the last backslash. With no backslash, find_last_of gives npos, +1
    // wraps to 0 and the whole path is returned.
    auto imageName = [](const std::string& path) { return path.substr(path.find_last_of('\\') + 1); };
    EXPECT_EQ(imageName(normal.materials[0].map1Path), "female.bmp");
    // rfind from position 0 can only match at the start, so this checks that the path begins with
    // two backslashes.
    EXPECT_EQ(normal.materials[0].map1Path.rfind("\\\\", 0), 0u) << "a network path";
    EXPECT_EQ(Mesh("base").vertices.size(), 4u);
    EXPECT_EQ(Mesh("InMouth").vertices.size(), 4u);
    for (const char* eye : {"LEye", "REye"}) {
        const Chunk& e = Mesh(eye);
        EXPECT_EQ(e.vertices.size(), 34u);
        EXPECT_EQ(e.faces.size(), 32u);
        ASSERT_EQ(e.materials.size(), 1u);
        EXPECT_EQ(imageName(e.materials[0].map1Path), "eyeball.bmp");
        for (const auto& n : kEyeVariantNames) {
            const Chunk& v = Mesh(std::string(eye) + "_" + n);
            EXPECT_EQ(v.vertices.size(), 34u) << n;
            // Eye variants only move vertices: their faces equal the base eye's.
            EXPECT_EQ(v.faces, e.faces) << n;
        }
    }
    for (const auto& c : Scene().chunks) {
        for (const auto& v : c.vertices) EXPECT_EQ(v.z, 0.0f) << c.name;
        for (const auto& f : c.faces)
            for (int i = 0; i < 3; ++i) EXPECT_TRUE(f[i] >= 0 && size_t(f[i]) < c.vertices.size()) << c.name;
    }
}

TEST(DefaultScene, ExpressionListPutsTheIdleTargetsAtTheirPositions) {
    // The face scene's expression list: "normal", then every mesh that has no other role.
    std::vector<std::string> list = {"normal"};
    for (const auto& c : Scene().chunks) {
        if (c.type != 1) continue;
        std::string n = c.name;
        for (char& ch : n) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        if (n.rfind("leye", 0) == 0 || n.rfind("reye", 0) == 0) continue;
        if (n == "base" || n == "a" || n == "i" || n == "u" || n == "normal" || n == "neutral_ori" ||
            n == "inmouth" || n == "eyeclose")
            continue;
        list.push_back(c.name);
    }
    ASSERT_EQ(list.size(), 20u);
    EXPECT_EQ(std::vector<std::string>(list.begin() + 1, list.end()), kExpressions);
    EXPECT_EQ(list[1], "Bright");
    EXPECT_EQ(list[3], "Sad");
    EXPECT_EQ(list[8], "Shouting");
    EXPECT_EQ(list[12], "Surprised");
    EXPECT_EQ(list[13], "Wooden");
    EXPECT_EQ(list[17], "Whistle");
    for (const auto& name : kExpressions) {
        const Chunk& e = Mesh(name);
        EXPECT_EQ(e.vertices.size(), 114u) << name;
        EXPECT_EQ(e.faces, Mesh("normal").faces) << name;
    }
}

TEST(DefaultScene, OpeningsAreTheContourLoopsAndTheOutlineHasSixteenVertices) {
    const auto tris = FirstMaterialTriangles(Mesh("normal"));
    // every directed edge once, so the mesh is one consistently wound surface
    std::set<std::pair<int, int>> directed;
    for (const Tri& t : tris)
        for (int e = 0; e < 3; ++e) EXPECT_TRUE(directed.insert({t[e], t[(e + 1) % 3]}).second);
    auto boundary = BoundaryEdges(tris);
    for (const auto& [from, to] : boundary) EXPECT_EQ(to.size(), 1u) << "boundary pinches at " << from;
    // the three openings
    std::set<int> onOpenings;
    // Contours pair up as (0,1), (2,3) and (4,5) with shared endpoints. Each opening is contour c
    // followed by contour c+1 reversed without its endpoints, for example 67,65,63,61,59 then
    // 113,86,85. An opening edge may appear in either direction.
    for (size_t c = 0; c < kContours.size(); c += 2) {
        std::vector<int> loop = kContours[c];
        loop.insert(loop.end(), kContours[c + 1].rbegin() + 1, kContours[c + 1].rend() - 1);
        for (size_t i = 0; i < loop.size(); ++i) {
            const int a = loop[i], b = loop[(i + 1) % loop.size()];
            const bool ab = boundary.count(a) && boundary[a][0] == b, ba = boundary.count(b) && boundary[b][0] == a;
            EXPECT_TRUE(ab || ba) << "edge " << a << "-" << b << " of an opening is not a boundary edge";
            onOpenings.insert(a);
        }
    }
    // the rest of the boundary is one loop of 16 vertices
    std::set<int> outline;
    for (const auto& [from, to] : boundary)
        if (!onOpenings.count(from)) outline.insert(from);
    EXPECT_EQ(outline.size(), 16u);
    // Every boundary vertex lies either on an opening or on the 16-vertex outline.
    EXPECT_EQ(boundary.size(), 16u + onOpenings.size());
    if (!outline.empty()) {
        // Walks from the smallest outline vertex; the steps < 100 guard stops a walk that never
        // returns.
        int v = *outline.begin(), steps = 0;
        do {
            v = boundary[v][0];
            ++steps;
        } while (v != *outline.begin() && steps < 100);
        EXPECT_EQ(steps, 16) << "the outline is not one loop";
    }
    // one piece: every vertex is used and reachable
    std::vector<std::vector<int>> adj(114);
    for (const Tri& t : tris)
        for (int e = 0; e < 3; ++e) adj[t[e]].push_back(t[(e + 1) % 3]);
    std::vector<bool> seen(114, false);
    std::vector<int> stack = {0};
    seen[0] = true;
    while (!stack.empty()) {
        const int v = stack.back();
        stack.pop_back();
        for (int w : adj[v])
            if (!seen[w]) seen[w] = true, stack.push_back(w);
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 114);
}

TEST(DefaultScene, ContourSegmentTrianglesSitAtTheirPositions) {
    const auto tris = FirstMaterialTriangles(Mesh("normal"));
    std::vector<int> idx;
    for (const Tri& t : tris) idx.insert(idx.end(), t.begin(), t.end());
    for (size_t c = 0; c < kContours.size(); ++c) {
        for (size_t k = 0; k < kSegments[c].size(); ++k) {
            const Segment& s = kSegments[c][k];
            const int p0 = kContours[c][k], p1 = kContours[c][k + 1];
            SCOPED_TRACE("contour " + std::to_string(c + 1) + " segment " + std::to_string(k));
            // posA and posB must be triangle starts in the flat list.
            ASSERT_EQ(s.posA % 3, 0);
            ASSERT_EQ(s.posB % 3, 0);
            if (s.vertexA == -1) {
                // the segment's own triangle is split: contour edge and a third corner
                ASSERT_EQ(s.posA, s.posB);
                EXPECT_GE(PositionIn(idx, s.posA, p0), 0);
                EXPECT_GE(PositionIn(idx, s.posA, p1), 0);
                EXPECT_TRUE(s.apex == p0 || s.apex == p1);
                EXPECT_TRUE(s.vertexB == p0 || s.vertexB == p1);
            } else {
                // side A: the contour edge and the apex; side B: across the edge vertex-apex
                EXPECT_GE(PositionIn(idx, s.posA, p0), 0);
                EXPECT_GE(PositionIn(idx, s.posA, p1), 0);
                EXPECT_GE(PositionIn(idx, s.posA, s.apex), 0);
                EXPECT_TRUE(s.vertexA == p0 || s.vertexA == p1);
                EXPECT_EQ(s.vertexA, s.vertexB);
                EXPECT_GE(PositionIn(idx, s.posB, s.vertexB), 0);
                EXPECT_GE(PositionIn(idx, s.posB, s.apex), 0);
                EXPECT_NE(s.posA, s.posB);
            }
        }
    }
}

TEST(DefaultScene, TriangleOrderTriplesExistAndFaceTheCamera) {
    const Chunk& normal = Mesh("normal");
    const auto tris = FirstMaterialTriangles(normal);
    const auto p = Positions(normal);
    for (const Tri& triple : kTriangleOrder) {
        int matches = 0;
        for (const Tri& t : tris) {
            // is_permutation finds the triangle whatever its rotation; cyclic then rejects a
            // mirrored order.
            if (std::is_permutation(t.begin(), t.end(), triple.begin())) {
                ++matches;
                // same cyclic order, so fixing the order keeps the winding
                const bool cyclic = (t[0] == triple[0] && t[1] == triple[1]) || (t[0] == triple[1] && t[1] == triple[2]) ||
                                    (t[0] == triple[2] && t[1] == triple[0]);
                EXPECT_TRUE(cyclic) << triple[0] << "," << triple[1] << "," << triple[2];
            }
        }
        EXPECT_EQ(matches, 1) << triple[0] << "," << triple[1] << "," << triple[2];
        EXPECT_TRUE(FrontFacing(p[triple[0]], p[triple[1]], p[triple[2]]));
    }
}

TEST(DefaultScene, EveryTriangleFacesTheCamera) {
    for (const auto& c : Scene().chunks) {
        if (c.type != 1) continue;
        const auto p = Positions(c);
        for (const auto& f : c.faces)
            if (!FoldsWhenTheEyeShuts(c.name, {f[0], f[1], f[2]})) {
                EXPECT_TRUE(FrontFacing(p[f[0]], p[f[1]], p[f[2]])) << c.name << " " << f[0] << "," << f[1] << "," << f[2];
            }
    }
}

TEST(DefaultScene, TheFaceFillsThePictureAndItsEyesAreLevel) {
    const auto p = Positions(Mesh("normal"));
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (const P2& v : p) {
        const P2 s = Project(v.x, v.y);
        minX = std::min(minX, s.x), maxX = std::max(maxX, s.x), minY = std::min(minY, s.y), maxY = std::max(maxY, s.y);
    }
    // inside the 500 x 500 picture, covering most of its height like a portrait
    EXPECT_GT(minX, 0);
    EXPECT_LT(maxX, 500);
    EXPECT_GT(minY, 0);
    EXPECT_LT(maxY, 500);
    // The vertical extent must exceed 70% and the horizontal extent 45% of the 500-pixel view.
    EXPECT_GT(maxY - minY, 0.7 * 500);
    EXPECT_GT(maxX - minX, 0.45 * 500);
    // the right eye lies at +x (the subject's right), which shows on the left of the picture
    auto mean = [&](std::initializer_list<int> vs) {
        P2 m{0, 0};
        for (int v : vs) m.x += p[v].x / vs.size(), m.y += p[v].y / vs.size();
        return m;
    };
    // left averages the vertices of contours 2 and 3, right those of contours 0 and 1. The right
    // eye lies at larger x yet projects to a smaller screen x, because Project mirrors x.
    const P2 left = mean({1, 2, 4, 6, 8, 28, 29, 30}), right = mean({59, 61, 63, 65, 67, 85, 86, 113});
    EXPECT_GT(right.x, left.x);
    EXPECT_LT(Project(right.x, right.y).x, Project(left.x, left.y).x);
    // measured roll of the neutral face: sine exactly 0
    EXPECT_EQ(right.y - left.y, 0.0);
    // the eyes above the nose, the mouth below it
    EXPECT_GT(left.y, p[99].y);
    // Vertex 99 must lie below the eye average and above the midpoint of mouth corners 100 and 44
    // in y.
    EXPECT_LT(mean({100, 44}).y, p[99].y);
}

TEST(DefaultScene, RefinedFaceHasNoOverlapsAndFacesTheCamera) {
    const Chunk& normal = Mesh("normal");
    const auto tris = FirstMaterialTriangles(normal);
    const Refined r = Refine(Positions(normal), tris);
    for (const auto& problem : r.problems) ADD_FAILURE() << problem;
    // 28 points are inserted, one per kSegments row.
    ASSERT_EQ(r.points.size(), 114u + 28u);
    std::vector<std::array<P2, 3>> shapes;
    double total = 0;
    for (size_t i = 0; i + 2 < r.indices.size(); i += 3) {
        const P2 a = r.points[r.indices[i]], b = r.points[r.indices[i + 1]], c = r.points[r.indices[i + 2]];
        EXPECT_TRUE(FrontFacing(a, b, c)) << "refined triangle at " << i << ": " << r.indices[i] << ","
                                          << r.indices[i + 1] << "," << r.indices[i + 2];
        shapes.push_back({a, b, c});
        total += std::fabs(Area2(a, b, c));
    }
    // Checks all pairs, so the cost is quadratic in the triangle count.
    for (size_t i = 0; i < shapes.size(); ++i)
        for (size_t j = i + 1; j < shapes.size(); ++j)
            EXPECT_FALSE(Overlap(shapes[i], shapes[j])) << "refined triangles at " << 3 * i << " and " << 3 * j;
    // the triangles cover the outline minus the three refined openings exactly
    const auto boundary = BoundaryEdges(tris);
    std::set<int> openings;
    for (const auto& c : kContours) openings.insert(c.begin(), c.end());
    std::vector<P2> outline;
    // Picks a boundary vertex off the openings (the last such one in map order) and walks 16 steps
    // around the outline.
    int start = -1;
    for (const auto& [from, to] : boundary)
        if (!openings.count(from)) start = from;
    for (int v = start, n = 0; n < 16; v = boundary.at(v)[0], ++n) outline.push_back(r.points[v]);
    double expected = LoopArea2(outline);
    // Each opening's refined loop interleaves contour c with its midpoints, then walks contour c+1
    // backwards with its midpoints, skipping both shared endpoints so none repeats. For the first
    // opening: 67, m0, 65, m1, 63, m2, 61, m3, 59, m'3, 113, m'2, 86, m'1, 85, m'0.
    for (size_t c = 0; c < kContours.size(); c += 2) {
        std::vector<P2> loop;
        for (size_t k = 0; k < kContours[c].size(); ++k) {
            loop.push_back(r.points[kContours[c][k]]);
            if (k < r.inserted[c].size()) loop.push_back(r.points[r.inserted[c][k]]);
        }
        for (size_t k = kContours[c + 1].size() - 1; k-- > 0;) {
            loop.push_back(r.points[r.inserted[c + 1][k]]);
            if (k > 0) loop.push_back(r.points[kContours[c + 1][k]]);
        }
        expected -= LoopArea2(loop);
    }
    // With no overlaps, any gap or double cover would show as an area mismatch beyond 0.1%.
    EXPECT_NEAR(total, expected, 1e-3 * expected);
}

TEST(DefaultScene, InnerMouthShapesFaceTheCamera) {
    const Chunk& normal = Mesh("normal");
    const Refined r = Refine(Positions(normal), FirstMaterialTriangles(normal));
    // Midpoints of contours 4 and 5, one per segment, in contour order.
    const auto& up = r.inserted[4];
    const auto& lo = r.inserted[5];
    // A 24-point strip that takes, per segment, the contour vertices and both midpoints. Triangle
    // i flips its winding on odd i, as a triangle strip does.
    const std::vector<int> first = {100,   lo[0], up[0], 106, 107, lo[1], up[1], 105, 109, lo[2], up[2], 50,
                                    58,    lo[3], up[3], 51,  56,  lo[4], up[4], 52,  54,  lo[5], up[5], 44};
    for (int i = 2; i < 24; ++i) {
        const Tri t = i % 2 == 0 ? Tri{i - 2, i - 1, i} : Tri{i, i - 1, i - 2};
        EXPECT_TRUE(FrontFacing(r.points[first[t[0]]], r.points[first[t[1]]], r.points[first[t[2]]])) << "strip " << i;
    }
    // Positions in first of the contour vertices only, giving the same strip without midpoints.
    const int q[12] = {0, 3, 4, 7, 8, 11, 12, 15, 16, 19, 20, 23};
    for (int j = 2; j < 12; ++j) {
        const Tri t = j % 2 == 0 ? Tri{q[j - 2], q[j - 1], q[j]} : Tri{q[j], q[j - 1], q[j - 2]};
        EXPECT_TRUE(FrontFacing(r.points[first[t[0]]], r.points[first[t[1]]], r.points[first[t[2]]])) << "plain " << j;
    }
    // The 12-vertex mouth loop formed by contours 4 and 5, and its fill triangles indexed into
    // that loop.
    const int second[12] = {100, 107, 109, 58, 56, 54, 44, 52, 51, 50, 105, 106};
    const Tri secondTris[10] = {{1, 0, 11}, {1, 11, 10}, {1, 10, 2}, {2, 10, 9}, {2, 9, 3},
                                {3, 9, 8},  {3, 8, 4},   {4, 8, 5},  {5, 8, 7},  {5, 7, 6}};
    for (const Tri& t : secondTris)
        EXPECT_TRUE(FrontFacing(r.points[second[t[0]]], r.points[second[t[1]]], r.points[second[t[2]]]));
}

TEST(DefaultScene, TargetsKeepTheFaceWholeAsThePlayerUsesThem) {
    const Chunk& normal = Mesh("normal");
    const auto base = Positions(normal);
    const auto tris = FirstMaterialTriangles(normal);
    // (target, x weight, y weight) as the player adds them at full level
    std::vector<std::tuple<std::string, double, double>> uses = {{"a", 1.0, 1.88}, {"i", 1.2, 2.64},
                                                                 {"u", 0.68, 0}, {"Eyeclose", 1, 1}};
    for (const auto& e : kExpressions) uses.emplace_back(e, 1, 1);
    for (const auto& [name, wx, wy] : uses) {
        const auto target = Positions(Mesh(name));
        std::vector<P2> p(base.size());
        for (size_t i = 0; i < base.size(); ++i)
            p[i] = {base[i].x + wx * (target[i].x - base[i].x), base[i].y + wy * (target[i].y - base[i].y)};
        for (const Tri& t : tris)
            if (!FoldsWhenTheEyeShuts(name, t)) {
                EXPECT_TRUE(FrontFacing(p[t[0]], p[t[1]], p[t[2]])) << name << " " << t[0] << "," << t[1] << "," << t[2];
            }
        // drawn with a mouth variant, the refined triangles follow the posed contours
        if (name == "Eyeclose" || name == "Wimbo") continue;  // shut eyes leave no opening to refine
        // Refines on the posed positions, so the kSegments table must fit every posed shape as
        // well.
        const Refined r = Refine(p, tris);
        for (size_t k = 0; k + 2 < r.indices.size(); k += 3) {
            const P2 a = r.points[r.indices[k]], b = r.points[r.indices[k + 1]], c = r.points[r.indices[k + 2]];
            EXPECT_TRUE(FrontFacing(a, b, c)) << name << " refined triangle at " << k;
        }
    }
    // closed eyes: every upper lid vertex on its lower partner
    const auto closed = Positions(Mesh("Eyeclose"));
    // Upper-lid vertices from contours 0 and 2 must land exactly on the base positions of their
    // lower-lid partners.
    for (auto [upper, lower] : {std::pair{6, 28}, {4, 29}, {2, 30}, {65, 85}, {63, 86}, {61, 113}}) {
        EXPECT_EQ(closed[upper].x, base[lower].x);
        EXPECT_EQ(closed[upper].y, base[lower].y);
    }
    // "a" opens the mouth, "i" widens it, "u" narrows it
    const auto a = Positions(Mesh("a")), i = Positions(Mesh("i")), u = Positions(Mesh("u"));
    // With y up, a drop of more than 10 in vertex 50 means the mouth opens. Widths are measured
    // between mouth corners 100 and 44 with a 10-unit margin.
    EXPECT_LT(a[50].y, base[50].y - 10);
    EXPECT_GT(i[100].x - i[44].x, base[100].x - base[44].x + 10);
    EXPECT_LT(u[100].x - u[44].x, base[100].x - base[44].x - 10);
}

}  // namespace

namespace {

// Inside a convex polygon wound clockwise (x right, y up).
bool InsideConvex(const std::vector<P2>& ring, const P2& p) {
    // A point on an edge, where Area2 is 0, counts as inside.
    for (size_t i = 0; i < ring.size(); ++i) {
        const P2 a = ring[i], b = ring[(i + 1) % ring.size()];
        if (Area2(a, b, p) > 0) return false;
    }
    return true;
}

TEST(DefaultScene, EyeDiscsFillTheEyeOpeningsInEveryPose) {
    const Chunk& normal = Mesh("normal");
    const auto tris = FirstMaterialTriangles(normal);
    std::vector<std::string> faces = {"normal", "a", "i", "u"};
    faces.insert(faces.end(), kExpressions.begin(), kExpressions.end());
    std::vector<std::string> eyeSuffixes = {""};
    for (const auto& n : kEyeVariantNames) eyeSuffixes.push_back("_" + n);
    for (const auto& face : faces) {
        // Eyeclose is not among these poses; Wimbo is, as one of kExpressions.
        const Refined r = Refine(Positions(Mesh(face)), tris);
        for (const auto& suffix : eyeSuffixes) {
            for (int side = 0; side < 2; ++side) {
                const Chunk& eye = Mesh((side == 0 ? "LEye" : "REye") + suffix);
                std::vector<P2> ring;
                // The ring leaves out the eye mesh's first and last vertices.
                for (size_t i = 1; i + 1 < eye.vertices.size(); ++i) ring.push_back({eye.vertices[i].x, eye.vertices[i].y});
                // LEye is checked against contours 2 and 3, REye against contours 0 and 1.
                const size_t upper = side == 0 ? 2 : 0, lower = side == 0 ? 3 : 1;
                std::vector<int> opening = kContours[upper];
                opening.insert(opening.end(), kContours[lower].begin(), kContours[lower].end());
                for (int v : opening) EXPECT_TRUE(InsideConvex(ring, r.points[v])) << face << suffix << " vertex " << v;
                for (size_t c : {upper, lower})
                    for (int v : r.inserted[c]) EXPECT_TRUE(InsideConvex(ring, r.points[v])) << face << suffix;
            }
        }
    }
}

}  // namespace
