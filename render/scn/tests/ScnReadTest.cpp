/*
 * Tests the scene reader end to end: bytes or files into an SCNSCENE, the lines it prints, and
 * geometry into per-material shapes. They also cover texture lookup with its shared pool, the
 * search list read from scnread.ini, the refusal of broken input, deep copies and shared reads.
 * Scene bytes come from the scntest helpers, and printed lines are caught by a Capture and
 * compared as whole lines. Each test runs in the ScnRead fixture, which moves into a fresh folder
 * so relative texture and ini lookups see only the files the test writes, and which resets the
 * pool and search list before and after. ExpectSameScene checks that a copied or shared result
 * equals a fresh read and owns its own arrays.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "ScnTestFiles.h"
#include "platform/diag/Diagnostics.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "render/RKShape.h"
#include "render/RKTexture.h"
#include "render/scn/DefaultSceneBytes.h"
#include "render/scn/ScnRead.h"

namespace {

using platform::diag::Capture;
using scntest::GeometrySpec;
using scntest::MaterialSpec;

// A whole-line match: text must equal a captured line, trailing newlines included.
bool Contains(const Capture& cap, const std::string& text) {
    const auto t = cap.texts();
    return std::find(t.begin(), t.end(), text) != t.end();
}

// Counts exact matches, so a test can check that a message is printed once and not repeated.
int CountOf(const Capture& cap, const std::string& text) {
    const auto t = cap.texts();
    return int(std::count(t.begin(), t.end(), text));
}

// Frees shapes last to first, then the array. Resetting m leaves a zero count and a null array, so
// a second FreeMesh on it frees nothing.
void FreeMesh(ShowMesh& m) {
    for (int i = m.shapeCount - 1; i >= 0; --i) rkFreeShape(m.shapes[i]);
    delete[] m.shapes;
    m = ShowMesh{};
}

// Compares two scenes field by field, every array element included, and checks that they
// share no array.
void ExpectSameScene(const SCNSCENE& a, const SCNSCENE& b) {
    // A zero length counts as equal without calling memcmp, so empty arrays that may be null
    // compare equal.
    const auto same = [](const void* x, const void* y, size_t n) { return n == 0 || std::memcmp(x, y, n) == 0; };
    // Passes when x is null, as an empty array may be; otherwise the two pointers must differ, so
    // the second scene holds arrays of its own.
    const auto apart = [](const void* x, const void* y) { return x == nullptr || x != y; };
    ASSERT_EQ(a.geometryCount, b.geometryCount);
    ASSERT_EQ(a.pointSetCount, b.pointSetCount);
    ASSERT_EQ(a.cameraCount, b.cameraCount);
    ASSERT_EQ(a.lightCount, b.lightCount);
    ASSERT_EQ(a.record10Count, b.record10Count);
    ASSERT_EQ(a.record11Count, b.record11Count);
    EXPECT_EQ(a.reserved, b.reserved);
    for (int i = 0; i < a.geometryCount; ++i) {
        SCOPED_TRACE("geometry " + std::to_string(i));
        const SCNGEOM &x = a.geometries[i], &y = b.geometries[i];
        EXPECT_TRUE(same(&x.head, &y.head, sizeof x.head));
        EXPECT_TRUE(same(x.objectName, y.objectName, sizeof x.objectName));
        ASSERT_EQ(x.materialCount, y.materialCount);
        ASSERT_EQ(x.vertexCount, y.vertexCount);
        ASSERT_EQ(x.faceCount, y.faceCount);
        ASSERT_EQ(x.groupCount, y.groupCount);
        EXPECT_TRUE(same(x.materials, y.materials, sizeof(SCNMATERIAL) * size_t(x.materialCount)));
        EXPECT_TRUE(same(x.vertices, y.vertices, sizeof(SCNVERTEX) * size_t(x.vertexCount)));
        EXPECT_TRUE(same(x.faces, y.faces, sizeof(SCNFACE) * size_t(x.faceCount)));
        EXPECT_TRUE(apart(x.materials, y.materials) && apart(x.vertices, y.vertices) && apart(x.faces, y.faces) &&
                    apart(x.groups, y.groups));
        for (int k = 0; k < x.groupCount; ++k) {
            const SCNGROUP &gx = x.groups[k], &gy = y.groups[k];
            EXPECT_TRUE(same(gx.name, gy.name, sizeof gx.name));
            ASSERT_EQ(gx.memberCount, gy.memberCount);
            EXPECT_EQ(gx.reserved, gy.reserved);
            EXPECT_TRUE(same(gx.flags, gy.flags, sizeof(int32_t) * size_t(gx.memberCount)));
            EXPECT_TRUE(same(gx.weights, gy.weights, sizeof(float) * size_t(gx.memberCount)));
            EXPECT_TRUE(apart(gx.flags, gy.flags) && apart(gx.weights, gy.weights));
        }
    }
    for (int i = 0; i < a.pointSetCount; ++i) {
        SCOPED_TRACE("point set " + std::to_string(i));
        const SCNPOINTSET &x = a.pointSets[i], &y = b.pointSets[i];
        EXPECT_TRUE(same(&x.head, &y.head, sizeof x.head));
        ASSERT_EQ(x.pointCount, y.pointCount);
        ASSERT_EQ(x.vertexCount, y.vertexCount);
        // Point sets are compared as raw bytes, 12 per point and 44 per vertex, the sizes
        // SceneOfEveryKind writes.
        EXPECT_TRUE(same(x.points, y.points, 12 * size_t(x.pointCount)));
        EXPECT_TRUE(same(x.vertices, y.vertices, 44 * size_t(x.vertexCount)));
        EXPECT_TRUE(apart(x.points, y.points) && apart(x.vertices, y.vertices));
    }
    EXPECT_TRUE(same(a.cameras, b.cameras, sizeof(SCNCAMERA) * size_t(a.cameraCount)));
    EXPECT_TRUE(same(a.lights, b.lights, sizeof(SCNLIGHT) * size_t(a.lightCount)));
    EXPECT_TRUE(same(a.records10, b.records10, sizeof(SCNRECORD10) * size_t(a.record10Count)));
    EXPECT_TRUE(same(a.records11, b.records11, sizeof(SCNRECORD11) * size_t(a.record11Count)));
    EXPECT_TRUE(apart(a.geometries, b.geometries) && apart(a.pointSets, b.pointSets) && apart(a.cameras, b.cameras) &&
                apart(a.lights, b.lights) && apart(a.records10, b.records10) && apart(a.records11, b.records11));
}

// A scene with a chunk of every kind the reader keeps, each with something in it.
std::vector<uint8_t> SceneOfEveryKind() {
    // The last field of each face is its material index, so both materials get a face; only the
    // first material names a texture.
    GeometrySpec g;
    g.materials = {MaterialSpec{"skin", {"tex", "skin.bmp"}, {}}, MaterialSpec{}};
    g.vertexCount = 5;
    g.faces = {{0, 1, 2, 0}, {2, 3, 4, 1}};
    g.groupCount = 3;
    platform::io::ByteWriter points;
    // A type 2 chunk of 180 bytes: counts of 2 points and 1 vertex, then the two 12-byte points as
    // six floats, then one 44-byte vertex.
    scntest::Head(points, 2, 112 + 2 * 12 + 44, "points");
    points.i32(2);
    points.i32(1);
    for (int i = 0; i < 6; ++i) points.f32(float(i) + 0.5f);
    for (int i = 0; i < 44; ++i) points.u8(uint8_t(i * 3));
    // Fills every byte from offset 104 to the end with the low byte of its offset, so each record
    // has contents that a copy must reproduce.
    auto record = [](uint32_t type, const std::string& name, size_t size) {
        auto chunk = scntest::Chunk(type, name, size);
        for (size_t i = 104; i < chunk.size(); ++i) chunk[i] = uint8_t(i);
        return chunk;
    };
    return scntest::Scene({scntest::Geometry(g), points.buffer(), record(3, "Camera01", 132),
                           record(4, "Spot01", 120), record(10, "ten", 216), record(11, "eleven", 1140),
                           scntest::Geometry({})});
}

// Runs each test in a fresh private folder as the current folder, with an empty pool and
// the default search list.
class ScnRead : public ::testing::Test {
protected:
    // The old folder is saved before the move. scnReadIni runs after it, so it reads the fresh
    // folder, which holds no ini, and the default list results.
    void SetUp() override {
        ASSERT_TRUE(dir_.Create("scnread-"));
        char buf[PATH_MAX];
        ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
        oldCwd_ = buf;
        ASSERT_EQ(chdir(dir_.path().c_str()), 0);
        scnFreeTextures();
        scnReadIni();
    }
    // Returning to the old folder before scnReadIni rereads the list there, so a list loaded from
    // a test's own scnread.ini does not carry over.
    void TearDown() override {
        scnFreeTextures();
        scnFreeScene(&scene_);
        EXPECT_EQ(chdir(oldCwd_.c_str()), 0);
        scnReadIni();
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(platform::io::WriteFileAtomically(dir_.file(name), bytes));
    }
    std::string Path(const std::string& name) const { return dir_.file(name); }

    platform::io::PrivateTempDir dir_;
    std::string oldCwd_;
    // Freed in TearDown, so a test may leave a scene in it; tests that read into it twice free it
    // in between.
    SCNSCENE scene_{};
};

TEST_F(ScnRead, NameWithoutDotGetsTheExtension) {
    Write("face.scn", scntest::Scene({scntest::Geometry({})}));
    Write("other.dat", scntest::Scene({scntest::Geometry({}), scntest::Geometry({})}));
    // A name with no dot gets .scn appended; a name that already has an extension is read as
    // given.
    EXPECT_EQ(scnRead(Path("face").c_str(), &scene_), 1);
    EXPECT_EQ(scene_.geometryCount, 1);
    scnFreeScene(&scene_);
    EXPECT_EQ(scnRead(Path("other.dat").c_str(), &scene_), 1);
    EXPECT_EQ(scene_.geometryCount, 2);
    scnFreeScene(&scene_);
    // a dot in a folder name does not count
    ASSERT_EQ(mkdir(Path("a.b").c_str(), 0700), 0);
    Write("a.b/face.scn", scntest::Scene({scntest::Geometry({})}));
    EXPECT_EQ(scnRead(Path("a.b/face").c_str(), &scene_), 1);
    Capture cap;
    EXPECT_EQ(scnRead(Path("missing").c_str(), &scene_), 0);
    EXPECT_EQ(cap.texts().size(), 1u);  // the system's reason
}

TEST_F(ScnRead, LowerCaseMagicIsRefused) {
    Capture cap;
    // Scene's third argument sets the magic, here in lower case; the reader compares it
    // case-sensitively and refuses the file with one message.
    EXPECT_EQ(scnReadBytes(scntest::Scene({scntest::Geometry({})}, -1, "scn"), &scene_), 0);
    EXPECT_EQ(cap.texts(), (std::vector<std::string>{"Invalid SCN file\n"}));
}

TEST_F(ScnRead, UnsupportedChunkIsReportedOnceAndSkipped) {
    Capture cap;
    GeometrySpec after;
    after.name = "after";
    // The type 20 chunk is skipped by its size, so the geometry, camera and light after it are
    // still read.
    ASSERT_EQ(scnReadBytes(scntest::Scene({scntest::Geometry({}), scntest::Chunk(20, "end", 180),
                                           scntest::Geometry(after), scntest::Chunk(3, "Camera01", 132),
                                           scntest::Chunk(4, "Spot01", 120)}),
                           &scene_),
              1);
    EXPECT_EQ(CountOf(cap, "Got unsupported chunk : 20\n"), 1);
    ASSERT_EQ(scene_.geometryCount, 2);
    EXPECT_STREQ(scene_.geometries[1].head.name, "after");
    EXPECT_EQ(scene_.cameraCount, 1);
    EXPECT_EQ(scene_.lightCount, 1);
    // Cameras keep their raw bytes; the chunk name appears 8 bytes into them.
    EXPECT_STREQ(reinterpret_cast<const char*>(scene_.cameras[0].bytes + 8), "Camera01");
}

TEST_F(ScnRead, GeometryMessagesAndGroups) {
    GeometrySpec g;
    g.groupCount = 2;
    g.materials = {MaterialSpec{}};
    Capture cap;
    ASSERT_EQ(scnReadBytes(scntest::Scene({scntest::Geometry(g)}), &scene_), 1);
    // The expected lines fix the order: mesh start, vertex total, face total, group total, then
    // each group name numbered from 1.
    EXPECT_EQ(cap.texts(), (std::vector<std::string>{
                               "scnLoadGeomChunk: Chunk mesh start\n\n", "scnLoadGeomChunk: Total 3 vertices read\n\n",
                               "scnLoadGeomChunk: Total 1 faces read\n\n", "scnLoadGeomChunk: total 2 named group\n\n",
                               "group (1), name = group0\n\n", "group (2), name = group1\n\n"}));
    const SCNGEOM& geo = scene_.geometries[0];
    ASSERT_EQ(geo.groupCount, 2);
    EXPECT_EQ(geo.groups[1].memberCount, 3);
    EXPECT_EQ(geo.groups[1].flags[1], 1);
    EXPECT_EQ(geo.vertices[2].y, 4.0f);
    EXPECT_EQ(geo.vertices[2].colour, 0x11223300u);
}

TEST_F(ScnRead, GeometryWithoutMaterialsGetsTheDefaultMaterialAndOneShape) {
    ASSERT_EQ(scnReadBytes(scntest::Scene({scntest::Geometry({})}), &scene_), 1);
    const SCNGEOM& g = scene_.geometries[0];
    // With no stored materials the reader adds one default material, so the faces still have a
    // material 0 to build a shape from.
    ASSERT_EQ(g.materialCount, 1);
    EXPECT_STREQ(g.materials[0].name, "default_mat");
    EXPECT_EQ(g.materials[0].ambient[0], 0.2f);
    EXPECT_EQ(g.materials[0].diffuse[2], 0.8f);
    EXPECT_EQ(g.materials[0].specular[1], 0.8f);
    EXPECT_EQ(g.materials[0].power, 30.0f);
    ShowMesh mesh{};
    ASSERT_EQ(scnBuildShapes(&g, &mesh), 1);
    ASSERT_EQ(mesh.shapeCount, 1);
    RKShape* s = mesh.shapes[0];
    EXPECT_EQ(s->primitiveType, RK_TRIANGLE_LIST);
    EXPECT_EQ(s->lightingMode, RK_LIGHTING_LIT);
    EXPECT_TRUE(s->flags & RK_SHAPE_INDEXED);
    EXPECT_TRUE(s->flags & RK_SHAPE_OWN_MATERIAL);
    EXPECT_EQ(s->material.power, 30.0f);
    EXPECT_EQ(s->material.diffuse[3], 1.0f);
    EXPECT_EQ(s->vertexCount, 3);
    EXPECT_EQ(s->indexCount, 3);
    EXPECT_EQ(s->vertices[1].color, 0xFF112233u);
    EXPECT_EQ(s->vertices[1].u2, 0.25f);
    EXPECT_EQ(s->vertices[1].v2, 0.75f);
    // Each shape's user field points back at its SCNMATERIAL and the mesh points at the geometry,
    // so the scene must outlive the mesh.
    EXPECT_EQ(s->user, &g.materials[0]);
    EXPECT_EQ(s->texture, nullptr);
    EXPECT_EQ(mesh.geometry, &g);
    FreeMesh(mesh);
    // A null geometry or a null mesh is refused with 0.
    EXPECT_EQ(scnBuildShapes(nullptr, &mesh), 0);
    EXPECT_EQ(scnBuildShapes(&g, nullptr), 0);
}

TEST_F(ScnRead, ShapesPerMaterialShareTheVerticesAndDropBadFaces) {
    GeometrySpec g;
    g.materials = {MaterialSpec{}, MaterialSpec{}};
    g.vertexCount = 4;
    // Each face is three vertex indices and a material index. The indices 500 and -1 are out of
    // range and are reported. Material 7 does not exist, and that face is dropped without a
    // message. That leaves {3,2,1} for material 0 and {0,1,2} for material 1.
    g.faces = {{0, 1, 2, 1}, {0, 2, 500, 0}, {3, 2, 1, 0}, {-1, 0, 1, 1}, {1, 2, 3, 7}};
    ASSERT_EQ(scnReadBytes(scntest::Scene({scntest::Geometry(g)}), &scene_), 1);
    Capture cap;
    ShowMesh mesh{};
    ASSERT_EQ(scnBuildShapes(&scene_.geometries[0], &mesh), 1);
    EXPECT_EQ(cap.texts(), (std::vector<std::string>{"Invalid vertex index : 500\n\n", "Invalid vertex index : -1\n\n"}));
    // One shape per material, in material order, all over one shared array holding the geometry's
    // four vertices.
    ASSERT_EQ(mesh.shapeCount, 2);
    EXPECT_EQ(mesh.shapes[0]->indexCount, 3);  // {3, 2, 1}
    EXPECT_EQ(mesh.shapes[0]->indices[0], 3);
    EXPECT_EQ(mesh.shapes[1]->indexCount, 3);  // {0, 1, 2}
    EXPECT_EQ(mesh.shapes[1]->vertices, mesh.shapes[0]->vertices);
    EXPECT_EQ(mesh.shapes[1]->vertexCount, 4);
    EXPECT_FALSE(mesh.shapes[1]->flags & RK_SHAPE_OWNS_VERTICES);
    EXPECT_NE(mesh.shapes[0]->id, mesh.shapes[1]->id);
    FreeMesh(mesh);
}

TEST_F(ScnRead, MaterialsWithOnePathShareOneTextureAndTheLookupIsForgiving) {
    Write("Skin.BMP", scntest::Bmp(4, 2, 200, 100, 50));
    GeometrySpec g;
    // a stored network path with backslashes, and the same file named in another case
    g.materials = {MaterialSpec{"a", {"Map #1", "\\\\server\\maps\\skin.tga"}, {}},
                   MaterialSpec{"b", {"Map #1", "\\\\server\\maps\\skin.bmp"}, {"Map #2", "skin.bmp"}}};
    ASSERT_EQ(scnReadBytes(scntest::Scene({scntest::Geometry(g)}), &scene_), 1);
    ShowMesh mesh{};
    // Lookup goes by file name in the search folders: the folder part is dropped, case is ignored
    // and .tga is tried as .bmp, so both map1 paths find Skin.BMP.
    ASSERT_EQ(scnBuildShapes(&scene_.geometries[0], &mesh), 1);
    ASSERT_NE(mesh.shapes[0]->texture, nullptr);
    EXPECT_EQ(mesh.shapes[0]->texture, mesh.shapes[1]->texture);  // same path once renamed
    // The renamed extension is written back into the material's stored path, with the folder part
    // unchanged.
    EXPECT_STREQ(scene_.geometries[0].materials[0].map1.path, "\\\\server\\maps\\skin.bmp");
    ASSERT_NE(mesh.shapes[1]->texture2, nullptr);
    // map2's path differs as text even though it names the same file, and it gets its own pool
    // entry, which gives 2.
    EXPECT_EQ(scnTexturePoolCount(), 2);
    const RKTexture* t = mesh.shapes[0]->texture;
    EXPECT_EQ(t->width, 4);
    EXPECT_EQ(t->height, 2);
    EXPECT_EQ(t->pixels[0], 50);  // stored B, G, R
    EXPECT_EQ(t->pixels[2], 200);
    FreeMesh(mesh);
    scnFreeTextures();
    EXPECT_EQ(scnTexturePoolCount(), 0);
}

TEST_F(ScnRead, PoolHoldsAHundredAndTwentyEightTextures) {
    GeometrySpec g;
    // kScnTexturePoolSize + 1 files and materials, so only the last one finds the pool full. That
    // gives one message, the pool stays at its size, and that material's shape gets no texture.
    for (int i = 0; i <= kScnTexturePoolSize; ++i) {
        const std::string name = "t" + std::to_string(i) + ".bmp";
        Write(name, scntest::Bmp(1, 1, uint8_t(i), 0, 0));
        g.materials.push_back(MaterialSpec{"m", {"Map #1", "maps\\" + name}, {}});
    }
    ASSERT_EQ(scnReadBytes(scntest::Scene({scntest::Geometry(g)}), &scene_), 1);
    Capture cap;
    ShowMesh mesh{};
    ASSERT_EQ(scnBuildShapes(&scene_.geometries[0], &mesh), 1);
    EXPECT_EQ(CountOf(cap, "Texture Pool full, cannot add any more\n"), 1);
    EXPECT_EQ(scnTexturePoolCount(), kScnTexturePoolSize);
    EXPECT_NE(mesh.shapes[kScnTexturePoolSize - 1]->texture, nullptr);
    EXPECT_EQ(mesh.shapes[kScnTexturePoolSize]->texture, nullptr);
    FreeMesh(mesh);
}

TEST_F(ScnRead, LevelFilesBesideAFirstLevelTexture) {
    Write("skin_L1.bmp", scntest::Bmp(2, 2, 10, 10, 10));
    Write("skin_L2.bmp", scntest::Bmp(2, 2, 20, 20, 20));
    Write("skin_L3.bmp", scntest::Bmp(2, 2, 30, 30, 30));
    SCNMAP map{};
    std::strcpy(map.path, "C:\\art\\skin_L1.tga");
    // A path naming an _L1 file brings in the _L2 and _L3 files beside the found file as further
    // levels.
    RKTexture* t = scnGetTexture(&map);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(map.path, "C:\\art\\skin_L1.bmp");
    EXPECT_EQ(t->levelCount, 3);
    EXPECT_EQ(t->pixels[0], 30);  // the renderer keeps the last image loaded

    // a level of another size is reported and left out rather than read past its end
    Write("bark_L1.bmp", scntest::Bmp(4, 4, 1, 1, 1));
    Write("bark_L2.bmp", scntest::Bmp(2, 2, 2, 2, 2));
    SCNMAP bark{};
    std::strcpy(bark.path, "bark_L1.bmp");
    Capture cap;
    RKTexture* b = scnGetTexture(&bark);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->levelCount, 2);
    EXPECT_EQ(b->pixels[0], 1);
    EXPECT_EQ(cap.texts().size(), 1u);
    EXPECT_EQ(cap.texts()[0].rfind("Cannot load ", 0), 0u);
}

TEST_F(ScnRead, MissingAndUnloadableTextures) {
    Write("broken.bmp", {'B', 'M', 1, 2, 3});
    SCNMAP missing{}, broken{};
    std::strcpy(missing.path, "\\\\studio\\faces\\female.bmp");
    std::strcpy(broken.path, "broken.bmp");
    Capture cap;
    // A file that is not found gives null with no message; one that is found but cannot be read
    // gives null and a Cannot load line. Neither enters the pool.
    EXPECT_EQ(scnGetTexture(&missing), nullptr);
    EXPECT_TRUE(cap.texts().empty());
    EXPECT_EQ(scnGetTexture(&broken), nullptr);
    EXPECT_TRUE(Contains(cap, "Cannot load broken.bmp\n\n"));
    EXPECT_EQ(scnTexturePoolCount(), 0);
    EXPECT_EQ(scnGetTexture(nullptr), nullptr);
}

TEST_F(ScnRead, SearchListComesFromTheIniFile) {
    ASSERT_EQ(mkdir(Path("maps").c_str(), 0700), 0);
    Write("maps/wood.bmp", scntest::Bmp(1, 1, 1, 2, 3));
    Write("scnread.ini", {});
    std::string ini = "[Texture]\nPath1=" + Path("none") + "\nPath2=\nPath3=maps\n";
    Write("scnread.ini", std::vector<uint8_t>(ini.begin(), ini.end()));
    scnReadIni();
    // The current folder comes first, then the ini's PathN entries in order. The empty Path2 is
    // left out, while a folder that does not exist is still listed.
    EXPECT_EQ(scnSearchFolders(), (std::vector<std::string>{".", Path("none"), "maps"}));
    SCNMAP map{};
    std::strcpy(map.path, "X:\\old\\wood.bmp");
    // The stored folder is ignored, and wood.bmp is found in maps through the list.
    EXPECT_NE(scnGetTexture(&map), nullptr);
}

// Broken files are refused with a clear message and nothing read beyond what is there.
TEST_F(ScnRead, MalformedScenesAreRefused) {
    // Builds a valid geometry with one material and one group; change then sets one declared count
    // apart from the data actually written.
    auto geometry = [](auto change) {
        GeometrySpec g;
        g.materials = {MaterialSpec{}};
        g.groupCount = 1;
        change(g);
        return scntest::Geometry(g);
    };
    // Overwrites the chunk's 32-bit size, 4 bytes into the chunk.
    auto withSize = [](std::vector<uint8_t> chunk, uint32_t size) {
        std::memcpy(chunk.data() + 4, &size, 4);
        return chunk;
    };
    auto truncated = [](std::vector<uint8_t> bytes, size_t n) {
        bytes.resize(bytes.size() - n);
        return bytes;
    };
    const auto good = scntest::Geometry({});
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    };
    // Each case must be refused with 0, keep no geometry, and print a line starting Invalid SCN
    // file.
    const Case cases[] = {
        {"empty file", {}},
        {"header cut short", {'S', 'C', 'N', 0, 0, 0}},
        {"chunk count beyond the file", scntest::Scene({good}, 2)},
        {"huge chunk count", scntest::Scene({good}, 0xFFFFFFFF)},
        {"chunk size 0", scntest::Scene({withSize(good, 0)})},
        {"chunk size below its head", scntest::Scene({withSize(good, 50)})},
        {"chunk beyond the file", scntest::Scene({withSize(good, uint32_t(good.size() + 1))})},
        {"geometry chunk smaller than its head", scntest::Scene({scntest::Chunk(1, "g", 120)})},
        {"camera chunk smaller than its record", scntest::Scene({scntest::Chunk(3, "c", 110)})},
        {"file cut inside a chunk", truncated(scntest::Scene({good}), 10)},
        {"huge vertex count", scntest::Scene({geometry([](GeometrySpec& g) { g.declaredVertices = INT32_MAX; })})},
        {"negative vertex count", scntest::Scene({geometry([](GeometrySpec& g) { g.declaredVertices = -5; })})},
        {"huge face count", scntest::Scene({geometry([](GeometrySpec& g) { g.declaredFaces = 0x10000000; })})},
        {"huge material count", scntest::Scene({geometry([](GeometrySpec& g) { g.declaredMaterials = 1 << 30; })})},
        {"huge group count", scntest::Scene({geometry([](GeometrySpec& g) { g.declaredGroups = INT32_MAX; })})},
        {"negative group count", scntest::Scene({geometry([](GeometrySpec& g) { g.declaredGroups = -1; })})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Capture cap;
        SCNSCENE s{};
        EXPECT_EQ(scnReadBytes(c.file, &s), 0);
        EXPECT_EQ(s.geometryCount, 0);
        EXPECT_EQ(s.geometries, nullptr);
        bool said = false;
        for (const auto& t : cap.texts()) said |= t.rfind("Invalid SCN file", 0) == 0;
        EXPECT_TRUE(said) << cap.joined();
        scnFreeScene(&s);
    }
    // a group whose members run past the chunk ends the read; a huge group member count too
    GeometrySpec g;
    g.groupCount = 1;
    auto bytes = scntest::Geometry(g);
    const int32_t huge = INT32_MAX;
    std::memcpy(bytes.data() + bytes.size() - 3 * 8 - 16, &huge, 4);
    Capture cap;
    EXPECT_EQ(scnReadBytes(scntest::Scene({bytes}), &scene_), 0);
    // The read stops partway, after the group's name is printed, so that line is expected even
    // though the scene is refused.
    EXPECT_TRUE(Contains(cap, "group (1), name = group0\n\n"));
}

TEST_F(ScnRead, NamesEndInsideTheirFields) {
    GeometrySpec g;
    // Names longer than their fields are cut to the field less its terminator: 31 characters for
    // names and 127 for map paths.
    g.name = std::string(40, 'n');
    g.materials = {MaterialSpec{std::string(40, 'm'), {std::string(40, 'x'), std::string(200, 'p')}, {}}};
    ASSERT_EQ(scnReadBytes(scntest::Scene({scntest::Geometry(g)}), &scene_), 1);
    EXPECT_EQ(std::string(scene_.geometries[0].head.name), std::string(31, 'n'));
    EXPECT_EQ(std::string(scene_.geometries[0].materials[0].name), std::string(31, 'm'));
    EXPECT_EQ(std::string(scene_.geometries[0].materials[0].map1.path), std::string(127, 'p'));
}

TEST_F(ScnRead, TheDefaultSceneLoads) {
    Capture cap;
    const auto bytes = render::DefaultSceneBytes();
    ASSERT_EQ(scnReadBytes(bytes, &scene_), 1);
    EXPECT_EQ(CountOf(cap, "Got unsupported chunk : 20\n"), 1);
    // 48 geometries, one camera and one light; the single type 20 chunk is reported and skipped.
    EXPECT_EQ(scene_.geometryCount, 48);
    EXPECT_EQ(scene_.cameraCount, 1);
    EXPECT_EQ(scene_.lightCount, 1);
    const SCNGEOM* normal = nullptr;
    for (int i = 0; i < scene_.geometryCount; ++i)
        if (std::string(scene_.geometries[i].head.name) == "normal") normal = &scene_.geometries[i];
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(normal->groupCount, 18);
    ShowMesh mesh{};
    ASSERT_EQ(scnBuildShapes(normal, &mesh), 1);
    ASSERT_EQ(mesh.shapeCount, 2);
    EXPECT_EQ(mesh.shapes[0]->vertexCount, 114);
    EXPECT_EQ(mesh.shapes[0]->indexCount, 188 * 3);
    EXPECT_EQ(mesh.shapes[1]->indexCount, 0);
    // the empty shape holds no vertices, so growing the first shape's array leaves nothing behind
    EXPECT_EQ(mesh.shapes[1]->vertices, nullptr);
    EXPECT_EQ(mesh.shapes[1]->vertexCount, 0);
    const RKVertex extra = mesh.shapes[0]->vertices[0];
    // 28 more vertices take the first shape from 114 to 142, so its array has to grow.
    for (int i = 0; i < 28; ++i) rkAddVertex(mesh.shapes[0], extra);
    EXPECT_EQ(mesh.shapes[0]->vertexCount, 142);
    EXPECT_EQ(mesh.shapes[0]->texture, nullptr);  // "female.bmp" is not found at run time
    FreeMesh(mesh);
}

TEST_F(ScnRead, ACopiedSceneIsTheSceneReadAnew) {
    const std::vector<std::vector<uint8_t>> files = {
        SceneOfEveryKind(),
        std::vector<uint8_t>(render::DefaultSceneBytes().begin(), render::DefaultSceneBytes().end())};
    for (const auto& bytes : files) {
        SCNSCENE copy{}, again{};
        ASSERT_EQ(scnReadBytes(bytes, &scene_), 1);
        // After the comparison the original is freed and the same bytes are read again, so the
        // copy must hold everything itself and still equal a fresh read.
        ASSERT_EQ(scnCopyScene(&scene_, &copy), 1);
        ExpectSameScene(scene_, copy);
        // the copy lives on without the scene it came from
        scnFreeScene(&scene_);
        ASSERT_EQ(scnReadBytes(bytes, &again), 1);
        ExpectSameScene(again, copy);
        scnFreeScene(&again);
        scnFreeScene(&copy);
    }
    SCNSCENE empty{}, copy{};
    // An empty scene copies to an empty scene; a null source gives 0.
    ASSERT_EQ(scnCopyScene(&empty, &copy), 1);
    ExpectSameScene(empty, copy);
    EXPECT_EQ(scnCopyScene(nullptr, &copy), 0);
}

// The shared read answers the same bytes with a copy of what it read and the lines it
// printed then; other bytes are read in full, and a refused scene is not kept.
TEST_F(ScnRead, SharedReadsAreReadsAnew) {
    const std::vector<uint8_t> every = SceneOfEveryKind(), one = scntest::Scene({scntest::Geometry({})});
    const std::vector<uint8_t> broken = scntest::Scene({scntest::Geometry({})}, 5);
    const auto anew = [&](const std::vector<uint8_t>& bytes, std::vector<std::string>& lines, SCNSCENE& scene) {
        Capture cap;
        const int ok = scnReadBytes(bytes, &scene);
        lines = cap.texts();
        return ok;
    };
    // The order covers several cases. The same bytes twice in a row are answered from the kept
    // scene. Other bytes replace it, refused bytes must not be kept, and the way back to earlier
    // bytes is checked too.
    for (const auto* bytes : {&every, &every, &one, &broken, &one, &every, &every}) {
        SCNSCENE read{}, shared{};
        std::vector<std::string> readLines;
        const int ok = anew(*bytes, readLines, read);
        Capture cap;
        // The shared read must return what a fresh read returns, print the same lines and give an
        // equal scene.
        EXPECT_EQ(scnReadBytesShared(*bytes, &shared), ok);
        EXPECT_EQ(cap.texts(), readLines);
        ExpectSameScene(read, shared);
        // what the caller does to its scene stays in its scene
        if (shared.geometryCount) shared.geometries[0].vertices[0].x = 99;
        scnFreeScene(&read);
        scnFreeScene(&shared);
    }
    // equal bytes in another buffer are the same scene
    std::vector<uint8_t> same = every;
    SCNSCENE read{};
    std::vector<std::string> readLines;
    ASSERT_EQ(anew(every, readLines, read), 1);
    Capture cap;
    // The match goes by content rather than by buffer address, and the printed lines are replayed
    // as well.
    ASSERT_EQ(scnReadBytesShared(same, &scene_), 1);
    EXPECT_EQ(cap.texts(), readLines);
    ExpectSameScene(read, scene_);
    scnFreeScene(&read);
}

}  // namespace
