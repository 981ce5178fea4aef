/*
 * Builds the default face scene as one byte buffer: a 256-byte header, a light chunk, a camera
 * chunk, one geometry chunk per mesh, and an end chunk. Geometry values are first assembled in
 * memory from the face layout, eye discs and face targets, then serialised in order by
 * WriteGeometry through a shared ByteWriter. Every chunk starts with the same 104-byte head: type,
 * byte size, a 32-byte name and a 4x4 matrix carrying only a translation. Names and paths go into
 * fixed-width zero-padded fields, and an over-long one aborts the build with std::logic_error.
 */
#include "tools/scngen/DefaultScene.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/io/ByteWriter.h"
#include "tools/scngen/EyeMeshes.h"
#include "tools/scngen/FaceLayout.h"
#include "tools/scngen/FaceTargets.h"

namespace scngen {
namespace {

using platform::io::ByteWriter;

constexpr uint32_t kGeometry = 1, kCamera = 3, kLight = 4, kSceneEnd = 20;
// 104 = type (4) + size (4) + name (32) + sixteen matrix floats (64); the light and camera sizes
// below add their own float payloads to it.
constexpr size_t kHeaderSize = 256, kChunkHeadSize = 104;
// Where the modelling tool kept the textures; these paths do not exist at run time.
constexpr const char* kFaceImage = "\\\\studio\\faces\\maps\\female.bmp";
constexpr const char* kEyeImage = "\\\\studio\\faces\\maps\\eyeball.bmp";

// Half the width of what the scene camera sees at z = 0 (700 x tan(0.785397 / 2)).
constexpr float kViewHalf = 290;

struct Vertex {
    float x, y, z, nx, ny, nz, u, v;
    uint32_t colour;  // red in bits 31-24, green 23-16, blue 15-8
};

struct Map {
    std::string name, path;
};

struct Material {
    std::string name;
    std::array<float, 3> ambient, diffuse, specular;
    float power;
    Map map1, map2;
};

struct Group {
    std::string name;
    std::vector<int> members;
};

struct Geometry {
    std::string name, objectName;
    std::vector<Material> materials;
    std::vector<Vertex> vertices;
    std::vector<std::array<int32_t, 4>> faces;  // three vertices and the material
    std::vector<Group> groups;
};

// Requires strictly fewer characters than the field, so at least one zero byte always follows the
// text: a 32-byte field holds at most 31 characters.
void FixedString(ByteWriter& w, const std::string& s, size_t field) {
    if (s.size() >= field) throw std::logic_error("name too long for its field: " + s);
    w.bytes(s.data(), s.size());
    w.zeros(field - s.size());
}

void ChunkHead(ByteWriter& w, uint32_t type, uint32_t size, const std::string& name,
               std::array<float, 3> translation = {0, 0, 0}) {
    w.u32(type);
    w.u32(size);
    FixedString(w, name, 32);
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, translation[0], translation[1], translation[2], 1};
    for (float f : m) w.f32(f);
}

// Writes 180 bytes (five 4-byte values, then 32- and 128-byte fields); a map with an empty path
// gets kind 0 and amount 0.
void WriteMap(ByteWriter& w, const Map& map) {
    const bool used = !map.path.empty();
    w.i32(used ? 1 : 0);  // map kind
    w.i32(0);
    w.i32(0);
    w.i32(0);
    w.f32(used ? 1.0f : 0.0f);  // amount
    FixedString(w, map.name, 32);
    FixedString(w, map.path, 128);
}

void WriteGeometry(ByteWriter& w, const Geometry& g) {
    const size_t start = w.size();
    // The size is written as 0 here and patched at the end, once the whole chunk, head included,
    // has been written.
    ChunkHead(w, kGeometry, 0, g.name);
    FixedString(w, g.objectName, 32);
    w.i32(int32_t(g.materials.size()));
    w.i32(int32_t(g.vertices.size()));
    w.i32(int32_t(g.faces.size()));
    w.i32(int32_t(g.groups.size()));
    for (const Material& m : g.materials) {
        FixedString(w, m.name, 32);
        for (float f : m.ambient) w.f32(f);
        for (float f : m.diffuse) w.f32(f);
        for (float f : m.specular) w.f32(f);
        w.f32(m.power);
        w.zeros(32);
        WriteMap(w, m.map1);
        WriteMap(w, m.map2);
    }
    // Each vertex takes 36 bytes: eight floats, then the packed colour.
    for (const Vertex& v : g.vertices) {
        for (float f : {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v}) w.f32(f);
        w.u32(v.colour);
    }
    for (const auto& f : g.faces)
        for (int32_t i : f) w.i32(i);
    // Every group stores a flag for each vertex of the mesh, first as ints and again as floats, so
    // its size grows with the vertex count rather than the member count. A member index outside
    // the vertices makes flags.at throw std::out_of_range; a repeated member just sets its flag
    // again.
    for (const Group& grp : g.groups) {
        FixedString(w, grp.name, 32);
        w.i32(int32_t(g.vertices.size()));
        w.i32(0);
        w.u32(0);
        w.u32(0);
        std::vector<int32_t> flags(g.vertices.size(), 0);
        for (int v : grp.members) flags.at(v) = 1;
        for (int32_t f : flags) w.i32(f);
        for (int32_t f : flags) w.f32(f ? 1.0f : 0.0f);
    }
    w.patchU32(start + 4, uint32_t(w.size() - start));
}

// An empty image leaves both maps empty, which WriteMap writes as unused.
Material PlainMaterial(const std::string& name, const std::string& image) {
    Material m{name, {0.2f, 0.2f, 0.2f}, {0.8f, 0.8f, 0.8f}, {0.1f, 0.1f, 0.1f}, 10.0f, {}, {}};
    if (!image.empty()) m.map1 = {"Map #1", image};
    return m;
}

// Face-like meshes (the face and its targets) share materials, triangles and texture mapping.
Geometry FaceGeometry(const std::string& name, const FaceLayout& face, const std::vector<Point>& points) {
    Geometry g;
    g.name = name;
    g.objectName = "female";
    g.materials = {PlainMaterial("Face", kFaceImage), PlainMaterial("Face_inner", kFaceImage)};
    for (const Point& p : points) {
        // planar mapping of the neutral face onto the photo square (+x shows on the left)
        const Point& n = face.points[&p - points.data()];
        g.vertices.push_back({p.x, p.y, 0, 0, 0, -1, 0.5f - n.x / (2 * kViewHalf), 0.5f + n.y / (2 * kViewHalf),
                              0xFFFFFF00u});
    }
    // The fourth entry, 0, puts every triangle on the first material.
    for (const Triangle& t : face.triangles) g.faces.push_back({t[0], t[1], t[2], 0});
    return g;
}

Geometry EyeGeometry(const EyeDisc& eye) {
    Geometry g;
    g.name = eye.name;
    g.objectName = "eyeball";
    g.materials = {PlainMaterial("Eyeball", kEyeImage)};
    for (size_t i = 0; i < eye.points.size(); ++i)
        g.vertices.push_back({eye.points[i].x, eye.points[i].y, 0, 0, 0, -1, eye.uv[i].x, eye.uv[i].y, 0xFFFFFF00u});
    for (const Triangle& t : eye.triangles) g.faces.push_back({t[0], t[1], t[2], 0});
    return g;
}

// A flat rectangle (two front-facing triangles) with one untextured material.
Geometry Plane(const std::string& name, float left, float right, float top, float bottom) {
    Geometry g;
    g.name = name;
    g.objectName = name;
    g.materials = {PlainMaterial(name, "")};
    const float xs[4] = {left, right, right, left}, ys[4] = {top, top, bottom, bottom};
    // Corners go top-left, top-right, bottom-right, bottom-left as seen in the picture, with v = 1
    // on the top edge.
    for (int i = 0; i < 4; ++i) {
        // left/right in the picture: the picture's left is the scene's +x
        g.vertices.push_back({xs[i], ys[i], 0, 0, 0, -1, i == 0 || i == 3 ? 0.0f : 1.0f, i < 2 ? 1.0f : 0.0f,
                              0xFFFFFF00u});
    }
    g.faces = {{0, 1, 2, 0}, {0, 2, 3, 0}};
    // front-facing means clockwise with +x to the right: fix the winding for any corners
    for (auto& f : g.faces) {
        const Point a{g.vertices[f[0]].x, g.vertices[f[0]].y}, b{g.vertices[f[1]].x, g.vertices[f[1]].y},
            c{g.vertices[f[2]].x, g.vertices[f[2]].y};
        // For "base" (left 290, right -290), the first triangle has SignedArea2 = (-580)(-580) - 0
        // = 336400 > 0, so its last two corners are swapped.
        if (SignedArea2(a, b, c) > 0) std::swap(f[1], f[2]);
    }
    return g;
}

}  // namespace

std::vector<uint8_t> BuildDefaultScene() {
    const FaceLayout face = BuildFaceLayout();
    const std::vector<EyeDisc> eyes = BuildEyes(face);

    std::vector<Geometry> geometries;
    // Spans plus and minus kViewHalf in both axes, so at z = 0 it fills the camera's view.
    geometries.push_back(Plane("base", kViewHalf, -kViewHalf, kViewHalf, -kViewHalf));
    Geometry normal = FaceGeometry("normal", face, std::vector<Point>(face.points.begin(), face.points.end()));
    // Only the neutral face carries the vertex groups; the targets added below have none.
    for (const FaceGroup& g : BuildFaceGroups()) normal.groups.push_back({g.name, g.members});
    geometries.push_back(std::move(normal));
    for (const EyeDisc& e : eyes) geometries.push_back(EyeGeometry(e));
    for (const EyeDisc& e : BuildEyeVariants(eyes)) geometries.push_back(EyeGeometry(e));
    for (const FaceTarget& t : BuildExpressions(face)) geometries.push_back(FaceGeometry(t.name, face, t.points));
    // A 128 by 36 rectangle at the mouth, placed between the expression targets and the mouth and
    // eye shapes.
    geometries.push_back(Plane("InMouth", 64, -64, -124, -160));
    for (const FaceTarget& t : BuildMouthAndEyeShapes(face)) geometries.push_back(FaceGeometry(t.name, face, t.points));

    ByteWriter w;
    // Four bytes, so the three letters are followed by a zero byte.
    w.bytes("SCN", 4);
    w.u32(0x00010000);
    // The count covers the light, camera and end chunks as well as one chunk per geometry.
    w.u32(uint32_t(geometries.size() + 3));
    // The 12 bytes written so far are padded out to the fixed 256-byte header.
    w.zeros(kHeaderSize - 12);

    // light: colour and intensity
    ChunkHead(w, kLight, kChunkHeadSize + 16, "Spot01", {0, 300, -700});
    for (float f : {1.0f, 1.0f, 1.0f, 1.0f}) w.f32(f);
    // camera: target, field of view, near, far, roll
    ChunkHead(w, kCamera, kChunkHeadSize + 28, "Camera01", {0, 0, -700});
    for (float f : {0.0f, 0.0f, 0.0f, 0.785397f, 10.0f, 10000.0f, 0.0f}) w.f32(f);
    for (const Geometry& g : geometries) WriteGeometry(w, g);
    // end of the scene (a record the reader skips)
    ChunkHead(w, kSceneEnd, kChunkHeadSize, "");
    return w.buffer();
}

}  // namespace scngen
