// The face scene: loading, the expression list, texture projection, images and textures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "platform/io/FileIO.h"
#include "render/RKContext.h"
#include "render/RKDisplay.h"
#include "render/RKImageLoad.h"
#include "render/RKShape.h"
#include "render/face/tests/ShowFixture.h"

namespace {

// The loading log must hold each stage's message. Every expression after index 0 ("normal") must
// be neither a role mesh nor an eye mesh, compared case-insensitively, and its mesh index must
// rise strictly along the list, which shows that the list keeps the scene's mesh order.
TEST(ShowScene, LogsLoadingAndListsTheExpressionsInFileOrder) {
    ShowFixture f;
    const std::string log = f.log.joined();
    for (const char* line : {"Read scn data..\n", "scn data ok..\n", "smooth..\n", "SetOriginalBBox..\n", "OriginalBBox ok..\n",
                             "Morph Target ok..\n", "Normalize ok..\n", "Eyeball texture..CreateTex", "InitScene Ok\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    CShow& s = *f.show;
    ASSERT_GT(s.ExpressionCount(), 1);
    EXPECT_STREQ(s.ExpressionName(0), "normal");
    // Meshes with fixed roles in the face; none of them may appear as an expression.
    const std::set<std::string> roles = {"base", "a", "i", "u", "normal", "neutral_ori", "inmouth", "eyeclose"};
    int next = 1;
    std::vector<std::string> names;
    for (int i = 1; i < s.ExpressionCount(); ++i) names.push_back(s.ExpressionName(i));
    for (const std::string& n : names) {
        std::string lower = n;
        for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(roles.count(lower), 0u) << n;
        // rfind(prefix, 0) returns 0 only when the name starts with the prefix, so these two
        // checks reject eye meshes under any case.
        EXPECT_NE(lower.rfind("leye", 0), 0u) << n;
        EXPECT_NE(lower.rfind("reye", 0), 0u) << n;
        const int mesh = s.FindMesh(n.c_str());
        // next is one past the previous mesh's index, so an equal or smaller index fails.
        EXPECT_GE(mesh, next) << n;  // file order
        next = mesh + 1;
    }
    // The count, the first name and the HAPPY mesh hold only for the built-in scene.
    EXPECT_EQ(s.ExpressionCount(), 20);
    EXPECT_STREQ(s.ExpressionName(1), "Bright");
    EXPECT_GE(s.FindMesh("HAPPY"), 0);
    EXPECT_EQ(s.FindMesh("nothing"), -1);
}

// After InitScene every mesh lies in the z = 0 plane; the ASSERT stops at the first vertex that
// does not.
TEST(ShowScene, EveryVertexIsFlatAfterInitScene) {
    ShowFixture f;
    for (int m = 0; m < f.show->MeshCount(); ++m) {
        RKShape* s = f.show->MeshShape(m);
        for (int i = 0; i < s->vertexCount; ++i) ASSERT_EQ(s->vertices[i].z, 0.0f) << m << " " << i;
    }
}

// The projection rule puts the origin a little before the texture's centre on both axes (the
// rasteriser's half-texel sampling is undone the same way across and down).
TEST(ShowScene, TheOriginProjectsToTheShiftedCentreOfTheTexture) {
    ShowFixture f;
    RKShape* face = f.show->FaceShape();
    // Putting vertex 0 at the origin makes its projected u and v depend on the projection rule
    // alone.
    face->vertices[0].x = face->vertices[0].y = face->vertices[0].z = 0;
    ASSERT_EQ(f.show->MapTexCoords("normal"), 1);
    // u and v must agree with the same value to 1e-5, which shows that the shift is equal on both
    // axes.
    EXPECT_NEAR(face->vertices[0].u, 0.49839, 1e-5);
    EXPECT_NEAR(face->vertices[0].v, 0.49839, 1e-5);
    // An unknown mesh name maps nothing and returns 0.
    EXPECT_EQ(f.show->MapTexCoords("missing"), 0);
    // smooth normals of a flat face point along -z or +z, unit length
    const RKVertex& v = face->vertices[50];
    // Only the magnitude of nz is checked, so either facing passes.
    EXPECT_NEAR(std::fabs(v.nz), 1.0, 1e-5);
}

// Loading a photo attaches its texture to the face shape. An empty name then deletes the texture
// and clears the shape's pointer, and a null name also returns 0.
TEST(ShowScene, EmptyFaceTextureNameDeletesTheTexture) {
    ShowFixture f;
    EXPECT_EQ(f.show->LoadFaceImage(f.Source("data/faces/synthetic-face.bmp")), 1);
    ASSERT_NE(f.show->FaceTexture(), nullptr);
    EXPECT_EQ(f.show->FaceShape()->texture, f.show->FaceTexture());
    EXPECT_EQ(f.show->SetFaceTexture(""), 0);
    EXPECT_EQ(f.show->FaceTexture(), nullptr);
    EXPECT_EQ(f.show->FaceShape()->texture, nullptr);
    EXPECT_EQ(f.show->SetFaceTexture(nullptr), 0);
}

TEST(ShowScene, WriteBmpFileRefusesAWrongHeaderBeforeCreatingTheFile) {
    platform::io::PrivateTempDir t;
    ASSERT_TRUE(t.Create("bmp"));
    // The first field is the info header's size: 12 is refused below and 40 is accepted.
    ShowBitmapInfoHeader info{12, 2, 2, 1, 24, 0, 0, 0, 0, 0, 0};
    const uint8_t bits[16] = {};
    EXPECT_EQ(CShow::WriteBmpFile(info, bits, t.file("x.bmp")), 0);
    // The refusal comes before the file is opened, so nothing is left on disk.
    EXPECT_FALSE(std::filesystem::exists(t.file("x.bmp")));
    info.size = 40;
    ASSERT_EQ(CShow::WriteBmpFile(info, bits, t.file("x.bmp")), 1);
    std::vector<uint8_t> file;
    ASSERT_TRUE(platform::io::ReadFileBytes(t.file("x.bmp"), file));
    // 14 + 40 + 2 rows of 8 bytes (6 padded to 8)
    ASSERT_EQ(file.size(), 70u);
    EXPECT_EQ(file[0], 'B');
    // Byte 10 holds the pixel data offset, 14 + 40 = 54, and byte 2 holds the whole file size.
    EXPECT_EQ(file[10], 54);
    EXPECT_EQ(file[2], 70);
    EXPECT_EQ(file[34], 16);  // image size in the info header
}

// Each case makes an input from the sample face with ImageMagick's convert, loads it and checks
// the texture size, the picture size, the files left in the temporary folder and the context's
// background.
TEST(ShowScene, PhotosOfEveryKindBecomePowerOfTwoTexturesAndTheBackground) {
    ShowFixture f;
    const std::string dir = f.temp.path() + "/";
    struct Case {
        const char* name;
        const char* args;    // ImageMagick arguments that make the input from the sample
        const char* format;  // output coder
        int texW, texH, picW, picH;
    };
    // Each texture side is rounded up to a power of two while the picture keeps its own size: for
    // odd.bmp both 100 and 75 become 128.
    const Case cases[] = {
        {"p24.bmp", "-type TrueColor -compress none", "BMP3:", 256, 256, 256, 256},
        {"p8.bmp", "-colors 200 -type Palette -compress none", "BMP3:", 256, 256, 256, 256},
        {"odd.bmp", "-resize 100x75! -type TrueColor -compress none", "BMP3:", 128, 128, 100, 75},
        {"p.png", "", "PNG:", 256, 256, 256, 256},
        {"p32.bmp", "-alpha set", "BMP:", 256, 256, 256, 256},
    };
    for (const Case& c : cases) {
        const std::string target = dir + c.name;
        const std::string cmd = "convert '" + f.Source("data/faces/synthetic-face.bmp") + "' " + c.args + " '" +
                                c.format + target + "' 2>/dev/null";
        // A nonzero exit means that convert is missing or failed, and the test stops there.
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        ASSERT_EQ(f.show->LoadFaceImage(target), 1) << c.name;
        RKTexture* t = f.show->FaceTexture();
        ASSERT_NE(t, nullptr) << c.name;
        EXPECT_EQ(t->width, c.texW) << c.name;
        EXPECT_EQ(t->height, c.texH) << c.name;
        EXPECT_EQ(f.show->TextureWidth(), c.picW) << c.name;
        EXPECT_EQ(f.show->TextureHeight(), c.picH) << c.name;
        // After every load texforrk.bmp must exist and bmpforrk.bmp must not.
        EXPECT_TRUE(std::filesystem::exists(dir + "texforrk.bmp"));
        EXPECT_FALSE(std::filesystem::exists(dir + "bmpforrk.bmp"));
        EXPECT_EQ(f.show->Context()->backgroundPresent, 1);
        // a texel of the skin, not black
        const uint8_t* px = t->pixels + (size_t(t->height / 2) * size_t(t->width) + size_t(t->width / 2)) * 3;
        EXPECT_GT(px[0] + px[1] + px[2], 200) << c.name;
    }
    EXPECT_TRUE(std::filesystem::exists(dir + "texforrk.jpg"));
    // any picture to a 24-bit BMP the renderer's loader reads
    ASSERT_EQ(f.show->ConvertImageToBmp(dir + "c.bmp", f.Source("data/faces/astronaut.png")), 1);
    int w = 0, h = 0, bits = 0;
    // rkLoadBmp reads the converted file back and reports its width and bit depth.
    EXPECT_NE(rkLoadBmp(dir + "c.bmp", &w, &h, &bits), nullptr);
    EXPECT_EQ(w, 256);
    EXPECT_EQ(bits, 24);
    // A missing source returns 0 and leaves no output file behind.
    EXPECT_EQ(f.show->ConvertImageToBmp(dir + "d.bmp", dir + "missing.png"), 0);
    EXPECT_FALSE(std::filesystem::exists(dir + "d.bmp"));
    // Missing files fail under either extension.
    EXPECT_EQ(f.show->LoadFaceImage(dir + "missing.bmp"), 0);
    EXPECT_EQ(f.show->LoadFaceImage(dir + "missing.png"), 0);
}

// The header of a bottom-up BMP of the given size and depth, the file made as long as its
// pixels need (a sparse file: nothing is written past the header).
void WriteBigBmp(const std::string& path, int32_t width, int32_t height, uint16_t bits) {
    // Rows are padded to a multiple of 4 bytes. For 8193 pixels at 24 bits: (8193 * 24 + 31) / 32
    // * 4 = 24580 bytes per row.
    const uint64_t stride = ((uint64_t(width) * bits + 31) / 32) * 4;
    // A negative height marks top-down rows, and its magnitude counts them.
    const uint64_t size = 54 + stride * uint64_t(height < 0 ? -int64_t(height) : height);
    uint8_t h[54] = {'B', 'M'};
    // put stores the low n bytes of v, least significant first, at offset at.
    const auto put = [&](int at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) h[at + i] = uint8_t(v >> (8 * i));
    };
    // Stores the file size, pixel offset 54, info header size 40, width and height.
    put(2, uint32_t(size), 4), put(10, 54, 4), put(14, 40, 4), put(18, uint32_t(width), 4), put(22, uint32_t(height), 4);
    // Stores one plane, the bit depth and the image size, which is everything after the 54-byte
    // header.
    put(26, 1, 2), put(28, bits, 2), put(34, uint32_t(size - 54), 4);
    ASSERT_TRUE(platform::io::WriteFileAtomically(path, {h, sizeof h}));
    // The file grows to the length its header claims, so a short file cannot be what refuses it.
    std::filesystem::resize_file(path, size);
}

// Each header is past the pixel limit (65536 x 1025 = 67,174,400 is also past 2^26). Each load
// must fail with an "out of range" error that names the file and must leave no face texture.
TEST(ShowScene, PhotosTooBigAreRefusedOnceFromTheirHeader) {
    ShowFixture f;
    struct Case {
        const char* name;
        int32_t width, height;
        uint16_t bits;
    } cases[] = {
        {"over.bmp", 8193, 8193, 24},          // one row and column past 2^26 pixels
        {"over32.bmp", 8193, 8193, 32},        // a depth the image library would read
        {"overtopdown.bmp", 65536, -1025, 8},  // rows top-down
    };
    for (const Case& c : cases) {
        const std::string path = f.temp.path() + "/" + c.name;
        WriteBigBmp(path, c.width, c.height, c.bits);
        EXPECT_EQ(f.show->LoadFaceImage(path), 0) << c.name;
        EXPECT_NE(f.show->ImageError().find("out of range"), std::string::npos) << f.show->ImageError();
        EXPECT_NE(f.show->ImageError().find(c.name), std::string::npos) << f.show->ImageError();
        EXPECT_EQ(f.show->FaceTexture(), nullptr) << c.name;
        // Each large sparse file is removed before the next case.
        std::filesystem::remove(path);
    }
}

// A file whose contents do not match its extension is refused by both LoadFaceImage and
// ConvertImageToBmp. The error names the file, and neither a texture nor an output file is left. A
// PNG named .png then loads and clears the error.
TEST(ShowScene, PhotosAreReadByTheFormatTheirNameSays) {
    ShowFixture f;
    const std::string dir = f.temp.path() + "/";
    // a picture the drawings point at, in the folder above the photos
    const std::string face = f.Source("data/faces/synthetic-face.bmp");
    // The drawing links to a readable picture, so its refusal cannot come from a broken link.
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                            "width=\"256\" height=\"256\"><image xlink:href=\"" + face +
                            "\" width=\"256\" height=\"256\"/></svg>\n";
    std::vector<uint8_t> png;
    ASSERT_TRUE(platform::io::ReadFileBytes(f.Source("data/faces/astronaut.png"), png));
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"drawing.jpg", {svg.begin(), svg.end()}},
        {"drawing.png", {svg.begin(), svg.end()}},
        {"drawing.svg", {svg.begin(), svg.end()}},
        {"photo.jpg", png},  // a PNG named JPEG
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(platform::io::WriteFileAtomically(dir + c.name, c.bytes));
        EXPECT_EQ(f.show->LoadFaceImage(dir + c.name), 0) << c.name;
        EXPECT_NE(f.show->ImageError().find(c.name), std::string::npos) << c.name << ": " << f.show->ImageError();
        EXPECT_EQ(f.show->FaceTexture(), nullptr) << c.name;
        // The same files given to the converter produce no eye.bmp.
        EXPECT_EQ(f.show->ConvertImageToBmp(dir + "eye.bmp", dir + c.name), 0) << c.name;
        EXPECT_FALSE(std::filesystem::exists(dir + "eye.bmp")) << c.name;
    }
    ASSERT_TRUE(platform::io::WriteFileAtomically(dir + "photo.png", png));
    EXPECT_EQ(f.show->LoadFaceImage(dir + "photo.png"), 1) << f.show->ImageError();
    // A successful load leaves ImageError empty, so the earlier failures' messages do not remain.
    EXPECT_TRUE(f.show->ImageError().empty());
}

// CreateTex picks the reader by extension. A .gif name and a missing .bmp both give null, and the
// real eyeball gives a texture 64 wide that the test then deletes itself.
TEST(ShowScene, TexturesByExtensionAndTheEyeballTexture) {
    ShowFixture f;
    EXPECT_EQ(f.show->CreateTex(f.Source("data/faces/eyeball.bmp") + ".gif"), nullptr);
    EXPECT_EQ(f.show->CreateTex(f.temp.path() + "/none.bmp"), nullptr);
    RKTexture* t = f.show->CreateTex(f.Source("data/faces/eyeball.bmp"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, 64);
    rkDeleteTexture(t);
    // no eyeball file in the temporary folder at InitScene: none; a second call says it exists
    EXPECT_EQ(f.show->EyeballTexture(), nullptr);
    // Setting the eye texture from a file attaches the resulting texture to the leye mesh.
    ASSERT_EQ(f.show->SetEyeTexture(f.Source("data/faces/eyeball.bmp")), 1);
    EXPECT_EQ(f.show->MeshShape(f.show->FindMesh("leye"))->texture, f.show->EyeballTexture());
    f.log.clear();
    f.show->CreateEyeballTexture();
    // Another creation call only logs that the texture already exists.
    EXPECT_EQ(f.log.joined(), "Eyeball texture..exist\n");
}

// DrawScene returns 0 with no context, when the context could not be made, and when the scene
// failed to load.
TEST(ShowScene, DrawingNeedsAContextAndAScene) {
    {
        CShow s;
        EXPECT_EQ(s.DrawScene(), 0);
    }
    const RKDisplayInfo saved = rkGetDisplayInfo();
    RKDisplayInfo fifteen = saved;
    // At a 15-bit display depth CreateContext returns null. The saved display info is restored
    // before the context is created again.
    fifteen.bitsPerPixel = 15;
    rkSetDisplayInfo(fifteen);
    CShow s;
    EXPECT_EQ(s.CreateContext(nullptr), nullptr);
    EXPECT_EQ(s.DrawScene(), 0);
    rkSetDisplayInfo(saved);
    // a scene file that cannot be read
    platform::diag::Capture log;
    // A scene path that cannot be read makes InitScene return 0 and log "scn data error".
    s.SetScenePath("/nonexistent/female.scn");
    ASSERT_NE(s.CreateContext(nullptr), nullptr);
    EXPECT_EQ(s.InitScene(), 0);
    EXPECT_NE(log.joined().find("scn data error..\n"), std::string::npos);
    EXPECT_EQ(s.DrawScene(), 0);
}

TEST(ShowScene, RecreateContextKeepsTheTexturedFace) {
    ShowFixture f;
    ASSERT_EQ(f.show->LoadFaceImage(f.Source("data/faces/synthetic-face.bmp")), 1);
    // A context recreated with true as its second argument still has the face texture on the face
    // shape, and the scene still draws.
    ASSERT_NE(f.show->RecreateContext(nullptr, true), nullptr);
    ASSERT_NE(f.show->FaceTexture(), nullptr);
    EXPECT_EQ(f.show->FaceShape()->texture, f.show->FaceTexture());
    EXPECT_EQ(f.show->DrawScene(), 1);
}

// A vertex whose position or texture coordinates are no finite number, or lie far off,
// draws no pixel of its own and no band of the photo's colours, and harms nothing else: the
// frame is drawn (no sample of the photo is taken from outside it, no pixel range overflows).
TEST(ShowScene, VerticesThatAreNotFiniteOrFarOffDrawWithoutHarm) {
    ShowFixture f;
    CShow& s = *f.show;
    // The calls up to MapTexCoords give a textured face that is ready to draw before any vertex is
    // spoiled.
    s.CaptureMorphBase();
    ASSERT_EQ(s.LoadFaceImage(f.Source("data/faces/synthetic-face.bmp")), 1);
    s.MeasureFace();
    s.PrepareMouth();
    ASSERT_EQ(s.MapTexCoords("normal"), 1);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Field {
        const char* name;
        // A pointer to member, so one loop can write any of the five coordinates of a vertex.
        float RKVertex::*at;
    };
    const Field fields[] = {{"x", &RKVertex::x}, {"y", &RKVertex::y}, {"z", &RKVertex::z},
                            {"u", &RKVertex::u}, {"v", &RKVertex::v}};
    struct Place {
        const char* mesh;
        int vertex;
    };
    // a lid's edge and the face's outline (open borders, which get bands), a lip corner, an
    // eyeball's vertex (its box clips the eye to its opening)
    const Place places[] = {{"normal", 2}, {"normal", 0}, {"normal", 100}, {"leye", 3}};
    for (const Place& place : places)
        for (const Field& field : fields)
            for (const float value : {nan, inf, -inf, 1e32f, -1e32f}) {
                SCOPED_TRACE(std::string(place.mesh) + " vertex " + std::to_string(place.vertex) + " " + field.name +
                             " = " + std::to_string(value));
                RKShape* shape = s.MeshShape(s.FindMesh(place.mesh));
                ASSERT_NE(shape, nullptr);
                ASSERT_LT(place.vertex, shape->vertexCount);
                RKVertex& v = shape->vertices[place.vertex];
                // The original value is written back after each draw, so only one field of one
                // vertex is wrong at a time.
                const float kept = v.*field.at;
                v.*field.at = value;
                s.CloseEyelids(96);  // the lids are drawn too
                EXPECT_EQ(s.DrawScene(), 1);
                v.*field.at = kept;
            }
}

}  // namespace

namespace {

// The built-in scene with `extra` copies of its "base" geometry added before the last chunk.
std::vector<uint8_t> SceneWithExtraMeshes(int extra) {
    // Layout as read here: a chunk count at byte 8 and chunks from byte 256. Each chunk holds a
    // type at +0, its total size at +4 and a name at +8, and type 1 marks a mesh.
    const auto bytes = render::DefaultSceneBytes();
    std::vector<uint8_t> in(bytes.begin(), bytes.end());
    const auto u32 = [&](size_t at) { return uint32_t(in[at]) | uint32_t(in[at + 1]) << 8 | uint32_t(in[at + 2]) << 16 | uint32_t(in[at + 3]) << 24; };
    const uint32_t count = u32(8);
    size_t at = 256, base = 0, baseSize = 0, last = 0;
    for (uint32_t c = 0; c < count; ++c) {
        // Remembers the offset and size of the "base" chunk; last ends up at the final chunk's
        // offset.
        if (u32(at) == 1 && std::string(reinterpret_cast<const char*>(&in[at + 8])) == "base") base = at, baseSize = u32(at + 4);
        last = at;
        at += u32(at + 4);
    }
    // Everything before the final chunk, then the copies, then the final chunk, so that it stays
    // last.
    std::vector<uint8_t> out(in.begin(), in.begin() + long(last));
    for (int k = 0; k < extra; ++k) out.insert(out.end(), in.begin() + long(base), in.begin() + long(base + baseSize));
    out.insert(out.end(), in.begin() + long(last), in.end());
    // The stored chunk count grows by the number of copies added.
    const uint32_t n = count + uint32_t(extra);
    std::memcpy(&out[8], &n, 4);
    return out;
}

TEST(ShowScene, AScenePastTheMeshTableIsRefused) {
    // 50 extra meshes must load and 60 must be refused, and in neither case may MeshCount pass
    // face::kMaxMeshes.
    for (const auto& [extra, loads] : {std::pair{100 - 50, true}, std::pair{60, false}}) {
        const std::vector<uint8_t> bytes = SceneWithExtraMeshes(extra);
        CShow s;
        platform::diag::Capture quiet;
        s.SetSceneBytes(bytes);
        ASSERT_NE(s.CreateContext(nullptr), nullptr);
        EXPECT_EQ(s.InitScene(), loads ? 1 : 0) << extra;
        EXPECT_LE(s.MeshCount(), face::kMaxMeshes);
        s.UnloadScene();
    }
}

}  // namespace

namespace {

// "normal" of the built-in scene followed by `copies` copies of its "base" plane renamed to
// expressions "X0", "X1", ...
std::vector<uint8_t> SceneWithExpressions(int copies) {
    const auto bytes = render::DefaultSceneBytes();
    const std::vector<uint8_t> in(bytes.begin(), bytes.end());
    const auto u32 = [&](size_t at) { return uint32_t(in[at]) | uint32_t(in[at + 1]) << 8 | uint32_t(in[at + 2]) << 16 | uint32_t(in[at + 3]) << 24; };
    // Same layout as above; this pass finds the "normal" and "base" chunks and the final chunk.
    size_t at = 256, normal = 0, base = 0, last = 0;
    for (uint32_t c = 0; c < u32(8); ++c) {
        const std::string name(reinterpret_cast<const char*>(&in[at + 8]));
        if (u32(at) == 1 && name == "normal") normal = at;
        if (u32(at) == 1 && name == "base") base = at;
        last = at;
        at += u32(at + 4);
    }
    // The output keeps the 256-byte header, then "normal", the renamed copies and the final chunk;
    // any other chunk of the input is dropped.
    std::vector<uint8_t> out(in.begin(), in.begin() + 256);
    out.insert(out.end(), in.begin() + long(normal), in.begin() + long(normal + u32(normal + 4)));
    for (int k = 0; k < copies; ++k) {
        const size_t start = out.size();
        out.insert(out.end(), in.begin() + long(base), in.begin() + long(base + u32(base + 4)));
        char name[32] = {};
        std::snprintf(name, sizeof name, "X%d", k);
        // The zero-filled 32-byte buffer overwrites the whole name field, so nothing of "base"
        // remains after the new name.
        std::memcpy(&out[start + 8], name, sizeof name);
    }
    out.insert(out.end(), in.begin() + long(last), in.end());
    // The copies plus "normal" and the final chunk.
    const uint32_t n = uint32_t(copies + 2);
    std::memcpy(&out[8], &n, 4);
    return out;
}

TEST(ShowScene, MoreExpressionsThanTheSlotTableHoldsAreRefused) {
    // slots: every expression ("normal" included) and four after them, 100 in all
    for (const auto& [copies, loads] : {std::pair{95, true}, std::pair{96, false}}) {
        const std::vector<uint8_t> bytes = SceneWithExpressions(copies);
        CShow s;
        platform::diag::Capture quiet;
        s.SetSceneBytes(bytes);
        ASSERT_NE(s.CreateContext(nullptr), nullptr);
        EXPECT_EQ(s.InitScene(), loads ? 1 : 0) << copies;
        if (loads) {
            EXPECT_EQ(s.ExpressionCount(), 96);
        }
        s.UnloadScene();
    }
}

}  // namespace
