/*
 * Runs the built tjmtool as a child process through the shell and checks its info, validate and
 * make commands by their exit status and by text found in their merged output. Status 0 means
 * success, 1 a refused file, picture or landmark, and 2 wrong usage. Inputs are either models
 * written from SampleModel into the test temp folder or the bundled files under the folder named
 * by QV_SOURCE_DIR. For made models, Texels and IrisColour read the eyeball texture back and judge
 * its iris colour, so eye colour is tested without an exact image to compare against.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>
#include <sys/wait.h>

#include "kernel/model/TjmReader.h"
#include "kernel/model/TjmWriter.h"
#include "platform/io/FileIO.h"
#include "kernel/model/tests/TjmTestModels.h"
#include "platform/image/tests/TestJpeg.h"

namespace {

// status is the tool's exit code, or -1 when it could not be started or did not exit normally; out
// holds stdout and stderr together.
struct Result {
    int status;
    std::string out;
};

// Appending 2>&1 sends error messages into the same pipe, so tests can search refusals in out;
// args reach the shell as written, so each path must be a single shell word.
Result RunTool(const std::string& args) {
    const std::string command = std::string(TJMTOOL_PATH) + " " + args + " 2>&1";
    FILE* p = ::popen(command.c_str(), "r");
    Result r{-1, {}};
    if (!p) return r;
    // fgets takes at most 511 characters at a time, and a longer line arrives in pieces that are
    // appended in order, so out still holds the whole output.
    std::array<char, 512> buf{};
    while (std::fgets(buf.data(), int(buf.size()), p)) r.out += buf.data();
    // pclose waits for the child and gives its wait status; a child ended by a signal maps to -1.
    const int s = ::pclose(p);
    r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    return r;
}

// Channels are 0 to 255; Luma weights them with the Rec. 601 coefficients.
struct Texel {
    int r, g, b;
    double Luma() const { return 0.299 * r + 0.587 * g + 0.114 * b; }
};

// The texels of a 24-bit BMP texture as a model keeps it.
std::vector<Texel> Texels(const tjm::TjmTexture& t) {
    std::vector<Texel> out;
    // Any texture that is not 24-bit gives no texels, which callers then see as a size mismatch.
    if (t.info.bitCount != 24 || t.info.width <= 0 || t.info.height <= 0) return out;
    // Each row is padded to a multiple of 4 bytes: width 5 gives 15 bytes, rounded to 16; width 64
    // gives 192, unchanged.
    const size_t stride = (size_t(t.info.width) * 3 + 3) & ~size_t(3);
    if (t.pixels.size() < stride * size_t(t.info.height)) return out;
    for (int y = 0; y < t.info.height; ++y)
        for (int x = 0; x < t.info.width; ++x) {
            const uint8_t* p = t.pixels.data() + size_t(y) * stride + size_t(x) * 3;
            // The texture stores blue, green, red, so the bytes are read in reverse.
            out.push_back({p[2], p[1], p[0]});
        }
    return out;
}

// The mean colour of an eyeball texture's iris: the coloured texels (the white, shaded or
// not, is grey), the near-black pupil left out.
Texel IrisColour(std::vector<Texel> texels, size_t* count) {
    // texels is a copy, sorted brightest first.
    std::sort(texels.begin(), texels.end(), [](const Texel& a, const Texel& b) { return a.Luma() > b.Luma(); });
    double white = 0;
    // The brightest 30% (at least one) stand for the white: 4096 texels give top 1228, and white
    // is their mean luma.
    const size_t top = std::max<size_t>(1, texels.size() * 3 / 10);
    for (size_t i = 0; i < top && i < texels.size(); ++i) white += texels[i].Luma() / double(top);
    double r = 0, g = 0, b = 0;
    *count = 0;
    for (const Texel& t : texels)
        if (std::max({t.r, t.g, t.b}) - std::min({t.r, t.g, t.b}) > 25 && t.Luma() > 0.12 * white)
            r += t.r, g += t.g, b += t.b, ++*count;
    // With no coloured texel the result is black with count 0, which the caller's count check
    // rejects.
    if (!*count) return {0, 0, 0};
    return {int(r / double(*count)), int(g / double(*count)), int(b / double(*count))};
}

}  // namespace

// The mouth picture is 33 bytes of value 1; info reports it only by kind and size. Each expected
// line is matched as a substring, so its column spacing must match exactly.
TEST(TjmTool, InfoPrintsHeaderCountsAndTextures) {
    const std::string path = ::testing::TempDir() + "/tool.tjm";
    tjm::TjmModel m = tjm::testing::SampleModel();
    m.hasExtension = true, m.mouthVariant = 2, m.mouthTag = true, m.mouthJpeg.assign(33, 1);
    ASSERT_TRUE(tjm::WriteTjmFile(path, m));
    const Result r = RunTool("info " + path);
    EXPECT_EQ(0, r.status) << r.out;
    for (const char* line : {"scene            \"female.scn\"", "volume           80 %", "pitch            120",
                             "mesh normal      114 vertices", "mesh leye        34 vertices",
                             "mesh reye        34 vertices", "mesh inmouth     4 vertices",
                             "face texture     BMP 8 x 6, 24 bits, 144 pixel bytes",
                             "eyeball texture  BMP 4 x 4, 8 bits, 1040 pixel bytes", "mouth variant    2",
                             "mouth texture    JPEG 33 bytes", "voice mode       {A3A2A1A0-A5A4-A7A6-A8A9-AAABACADAEAF}"})
        EXPECT_NE(std::string::npos, r.out.find(line)) << line << "\n" << r.out;
}

TEST(TjmTool, ValidateAndErrors) {
    const std::string good = ::testing::TempDir() + "/good.tjm", bad = ::testing::TempDir() + "/bad.tjm";
    tjm::TjmModel m = tjm::testing::SampleModel();
    ASSERT_TRUE(tjm::WriteTjmFile(good, m));
    // Mesh 3 shrinks to 3 vertices while the scene expects 4, a mismatch validate reports but the
    // writer still writes.
    m.meshes[3].resize(3);
    ASSERT_TRUE(tjm::WriteTjmFile(bad, m));
    EXPECT_EQ(0, RunTool("validate " + good).status);
    // One bad file among good ones makes the whole run return 1, and the message names the bad
    // file.
    const Result r = RunTool("validate " + good + " " + bad);
    EXPECT_EQ(1, r.status);
    EXPECT_NE(std::string::npos, r.out.find("bad.tjm: mesh \"inmouth\" has 3 vertices, the scene 4")) << r.out;
    EXPECT_EQ(1, RunTool("info " + bad).status);
    // No arguments is usage error 2, while --help succeeds.
    EXPECT_EQ(2, RunTool("make").status);
    EXPECT_EQ(0, RunTool("--help").status);
}

// The bundled model with one packed coordinate changed: validate names the file, the mesh,
// the vertex and the coordinate, and fails.
TEST(TjmTool, ValidateRefusesCoordinatesThatAreNotFiniteOrOutOfRange) {
    const char* root = std::getenv("QV_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    std::vector<uint8_t> sample;
    ASSERT_TRUE(platform::io::ReadFileBytes(std::string(root) + "/data/models/astronaut.tjm", sample));
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        size_t at;  // offset of the coordinate in the file
        float value;
        const char* reason;
    };
    // the face mesh's vertices follow the 49-byte header and their count; 44 bytes each
    const size_t face = tjm::kHeaderBytes + 4;
    // face is the offset of the normal mesh's vertex 0; inside a 44-byte vertex x is at 0, y at 4,
    // z at 8, u at 28 and v at 32. In the last case, 114 * 44 passes every normal vertex, 4 skips
    // the leye count, and 32 reaches the v of its vertex 0.
    const Case cases[] = {
        {face + 40 * 44 + 0, nan, "mesh \"normal\" vertex 40: x is nan, not a finite number"},
        {face + 2 * 44 + 4, inf, "mesh \"normal\" vertex 2: y is inf, not a finite number"},
        {face + 113 * 44 + 8, 1e32f, "mesh \"normal\" vertex 113: z is 1e+32, outside -1e+06 to 1e+06"},
        {face + 7 * 44 + 28, -inf, "mesh \"normal\" vertex 7: texture coordinate u is -inf, not a finite number"},
        {face + 114 * 44 + 4 + 32, 1e32f, "mesh \"leye\" vertex 0: texture coordinate v is 1e+32, outside -1024 to 1024"},
    };
    const std::string path = ::testing::TempDir() + "/corrupt.tjm";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        std::vector<uint8_t> bytes = sample;
        // The float is written in host byte order; at throws if the offset lies past the file's
        // end.
        std::memcpy(&bytes.at(c.at), &c.value, 4);
        ASSERT_TRUE(platform::io::WriteFileAtomically(path, bytes));
        const Result r = RunTool("validate " + path);
        EXPECT_EQ(1, r.status) << r.out;
        // Each reason is expected right after the path and ": ".
        EXPECT_NE(r.out.find(path + ": " + c.reason), std::string::npos) << r.out;
    }
}

TEST(TjmTool, InfoOnTheSampleModels) {
    const char* root = std::getenv("QV_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    for (const char* name : {"synthetic", "astronaut"}) {
        const Result r = RunTool("info " + std::string(root) + "/data/models/" + name + ".tjm");
        EXPECT_EQ(0, r.status) << r.out;
        // The newline after 175 keeps a longer number from matching; "JPEG " checks only the kind
        // of mouth texture.
        for (const char* line : {"tag              \"JM\"", "scene            \"female.scn\"",
                                 "texture type     \"Bmp\" (BMP)", "mesh normal      114 vertices",
                                 "mesh leye        34 vertices", "mesh reye        34 vertices",
                                 "mesh inmouth     4 vertices",
                                 "face texture     BMP 256 x 256, 24 bits, 196608 pixel bytes",
                                 "eyeball texture  BMP 64 x 64, 24 bits, 12288 pixel bytes", "mouth variant    1",
                                 "mouth texture    JPEG ", "speed            175\n"})
            EXPECT_NE(r.out.find(line), std::string::npos) << name << ": " << line << "\n" << r.out;
    }
}

TEST(TjmTool, MakeRefusesMissingArgumentsAndUnreadablePictures) {
    const char* root = std::getenv("QV_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    const std::string faces = std::string(root) + "/data/faces/";
    const std::string out = ::testing::TempDir() + "/made.tjm";
    const std::string good = "--eyes 96.7,113.9,155.7,113.9 --mouth 126.2,179.9 --eye-texture " + faces + "eyeball.bmp";
    // Three eye numbers instead of four is a usage error, status 2.
    EXPECT_EQ(2, RunTool("make " + faces + "synthetic-face.bmp " + out + " --eyes 1,2,3 --mouth 1,2 --eye-texture " +
                         faces + "eyeball.bmp").status);
    // Leaving out --eyes is a usage error too.
    EXPECT_EQ(2, RunTool("make " + faces + "synthetic-face.bmp " + out + " --mouth 126.2,179.9").status);
    // A photo that is not there is a refusal, status 1, not a usage error.
    EXPECT_EQ(1, RunTool("make " + faces + "missing.bmp " + out + " " + good).status);
    // the eyeball texture must be an 8- or 24-bit BMP that is there; the refusal says why
    EXPECT_EQ(1, RunTool("make " + faces + "synthetic-face.bmp " + out + " --eyes 96.7,113.9,155.7,113.9 --mouth "
                         "126.2,179.9 --eye-texture " + faces + "astronaut.png").status);
    const Result missing = RunTool("make " + faces + "synthetic-face.bmp " + out +
                                   " --eyes 96.7,113.9,155.7,113.9 --mouth 126.2,179.9 --eye-texture " + faces + "none.bmp");
    EXPECT_EQ(1, missing.status);
    // The refusal names the missing path and carries the system's error text.
    EXPECT_NE(missing.out.find(faces + "none.bmp"), std::string::npos) << missing.out;
    EXPECT_NE(missing.out.find("No such file or directory"), std::string::npos) << missing.out;
    const Result r = RunTool("make " + faces + "synthetic-face.bmp " + out + " " + good);
    EXPECT_EQ(0, r.status) << r.out;
    // A made model must pass validate.
    EXPECT_EQ(0, RunTool("validate " + out).status);
    // A made model speaks at the speech engine's normal rate (words per minute).
    const Result info = RunTool("info " + out);
    EXPECT_NE(info.out.find("speed            175\n"), std::string::npos) << info.out;
}

// A model is never written over one of the pictures it is made from.
TEST(TjmTool, MakeRefusesAnOutputThatIsOneOfItsPictures) {
    const char* root = std::getenv("QV_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    const std::string faces = std::string(root) + "/data/faces/", dir = ::testing::TempDir();
    std::vector<uint8_t> photo, eye;
    ASSERT_TRUE(platform::io::ReadFileBytes(faces + "synthetic-face.bmp", photo));
    ASSERT_TRUE(platform::io::ReadFileBytes(faces + "eyeball.bmp", eye));
    // The pictures are copied into the temp folder, so the cases only ever risk the copies.
    const std::string p = dir + "/photo.bmp", e = dir + "/eye.bmp", m = dir + "/mouth.bmp";
    const std::string marks = " --eyes 96.7,113.9,155.7,113.9 --mouth 126.2,179.9";
    // args makes the output one of the inputs, same is the path the refusal must name, and bytes
    // is what that file must still hold; the mouth texture m holds the photo's bytes.
    const struct {
        std::string args, same;
        const std::vector<uint8_t>& bytes;
    } cases[] = {
        {p + " " + p + " --eye-texture " + e, p, photo},
        {p + " " + e + " --eye-texture " + e, e, eye},
        {p + " " + m + " --eye-texture " + e + " --mouth-texture " + m, m, photo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        // All three files are rewritten each pass, so a case that changed one cannot feed changed
        // bytes to the next.
        ASSERT_TRUE(platform::io::WriteFileAtomically(p, photo));
        ASSERT_TRUE(platform::io::WriteFileAtomically(e, eye));
        ASSERT_TRUE(platform::io::WriteFileAtomically(m, photo));
        const Result r = RunTool("make " + c.args + marks);
        EXPECT_EQ(1, r.status) << r.out;
        EXPECT_NE(r.out.find("is the input '" + c.same + "'"), std::string::npos) << r.out;
        std::vector<uint8_t> after;
        ASSERT_TRUE(platform::io::ReadFileBytes(c.same, after));
        // The input the output names must be left byte for byte as it was.
        EXPECT_EQ(after, c.bytes);
    }
}

// Landmarks the photo cannot have: refused with the reason, no model written.
TEST(TjmTool, MakeRefusesLandmarksOutsideThePhoto) {
    const char* root = std::getenv("QV_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    const std::string photo = std::string(root) + "/data/faces/astronaut.png";
    const std::string out = ::testing::TempDir() + "/outside.tjm";
    struct Case {
        const char* eyes;
        const char* mouth;
        const char* reason;
    };
    // -20 is left of 0; 258 is past the 256-pixel width; inf is not a position; eyes at x 99 and
    // 100 are 1 pixel apart, under 4. For (200, 110) the eye line at x 200 is at 103.5 + 101 * 3 /
    // 59, about 108.6, so the mouth is about 1.4 pixels off it and the tool counts it as on it.
    const Case cases[] = {
        {"-20,103.5,39,106.5", "7,160", "first eye landmark (-20, 103.5) is outside the photo of 256 x 256 pixels"},
        {"99,103.5,258,106.5", "127,160", "second eye landmark (258, 106.5) is outside the photo"},
        {"99,103.5,158,106.5", "127,1e6", "mouth landmark (127, 1e+06) is outside the photo"},
        {"99,103.5,158,inf", "127,160", "second eye landmark (158, inf) is outside the photo"},
        {"99,103.5,100,103.5", "127,160", "the two eye landmarks are less than 4 pixels apart"},
        {"99,103.5,158,106.5", "200,110", "the mouth landmark lies on the line through the eyes"},
    };
    for (const Case& c : cases) {
        const Result r = RunTool("make " + photo + " " + out + " --eyes " + c.eyes + " --mouth " + c.mouth);
        EXPECT_EQ(1, r.status) << c.eyes << " " << c.mouth << ": " << r.out;
        EXPECT_NE(r.out.find(c.reason), std::string::npos) << r.out;
        // out is never made in this test, so any file there was written despite the refusal.
        EXPECT_FALSE(std::filesystem::exists(out)) << c.eyes << " " << c.mouth;
    }
}

// Models made from a photo carry that photo's eyes: brown for the astronaut, green for the
// painted face; the painted blue eyeball only when it is asked for.
TEST(TjmTool, ModelsMadeFromAPhotoHaveThePhotosEyes) {
    const char* root = std::getenv("QV_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    const std::string faces = std::string(root) + "/data/faces/", models = std::string(root) + "/data/models/";
    const std::string made = ::testing::TempDir() + "/eyes.tjm";
    std::vector<uint8_t> painted;
    ASSERT_TRUE(platform::io::ReadFileBytes(faces + "eyeball.bmp", painted));
    ASSERT_GT(painted.size(), 54u);
    // The pixel data is taken to start at byte 54, after the 14-byte file header and 40-byte info
    // header, so it compares with the eyeball pixels a model stores.
    const std::vector<uint8_t> paintedPixels(painted.begin() + 54, painted.end());
    enum class Eyes { Brown, Green, Painted };
    struct Case {
        const char* name;
        std::string make;  // tjmtool arguments that make the model, or empty for a stored model
        std::string model;
        Eyes eyes;
    };
    const std::string astronaut = "make " + faces + "astronaut.png " + made + " --eyes 99,103.5,158,106.5 --mouth 127,160";
    // The first and last cases both write made; the last adds the painted eyeball.
    const Case cases[] = {
        {"made from the astronaut photo", astronaut, made, Eyes::Brown},
        {"the bundled astronaut", "", models + "astronaut.tjm", Eyes::Brown},
        {"the bundled painted face", "", models + "synthetic.tjm", Eyes::Green},
        {"made with the painted eyeball given", astronaut + " --eye-texture " + faces + "eyeball.bmp", made, Eyes::Painted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.make.empty()) {
            const Result r = RunTool(c.make);
            ASSERT_EQ(0, r.status) << r.out;
        }
        tjm::TjmModel m;
        std::string error;
        ASSERT_EQ(tjm::ReadTjmFile(c.model, m, &error), tjm::kStatusOk) << error;
        if (c.eyes == Eyes::Painted) {
            // A given eyeball is kept byte for byte.
            EXPECT_TRUE(m.eyeball.pixels == paintedPixels) << "not the given eyeball";
            continue;
        }
        EXPECT_FALSE(m.eyeball.pixels == paintedPixels) << "the painted eyeball";
        const std::vector<Texel> texels = Texels(m.eyeball);
        // A 64 x 64 24-bit texture is required; anything else gives no texels and fails here.
        ASSERT_EQ(texels.size(), 64u * 64u);
        size_t count = 0;
        const Texel iris = IrisColour(texels, &count);
        // Over 60 coloured texels are required, so a few stray ones cannot pass.
        EXPECT_GT(count, 60u);
        if (c.eyes == Eyes::Brown) {
            // Brown: red exceeds blue by more than 25 and is not below green; green below: green
            // exceeds both red and blue by more than 15.
            EXPECT_GT(iris.r, iris.b + 25) << iris.r << "," << iris.g << "," << iris.b;
            EXPECT_GE(iris.r, iris.g) << iris.r << "," << iris.g << "," << iris.b;
        } else {
            EXPECT_GT(iris.g, iris.r + 15) << iris.r << "," << iris.g << "," << iris.b;
            EXPECT_GT(iris.g, iris.b + 15) << iris.r << "," << iris.g << "," << iris.b;
        }
    }
}

// A refusal names the file it is about once, whatever reader found the fault.
TEST(TjmTool, RefusalsNameTheFileOnce) {
    const std::string dir = ::testing::TempDir();
    const std::string none = dir + "/none.tjm", photo = dir + "/none.png";
    const std::string faces = std::string(std::getenv("QV_SOURCE_DIR")) + "/data/faces/";
    struct Case {
        std::string args, path;
    } cases[] = {
        {"info " + none, none},
        {"validate " + none, none},
        {"make " + photo + " " + dir + "/out.tjm --eyes 96.7,113.9,155.7,113.9 --mouth 126.2,179.9", photo},
        {"make " + faces + "synthetic-face.bmp " + dir + "/out.tjm --eyes 96.7,113.9,155.7,113.9 --mouth 126.2,179.9 "
         "--eye-texture " + dir + "/none.bmp", dir + "/none.bmp"},
    };
    for (const Case& c : cases) {
        const Result r = RunTool(c.args);
        EXPECT_EQ(1, r.status) << c.args;
        const size_t at = r.out.find(c.path);
        EXPECT_NE(at, std::string::npos) << r.out;
        // A second search from just after the first match finds any later mention of the same
        // path.
        EXPECT_EQ(r.out.find(c.path, at + 1), std::string::npos) << "named twice: " << r.out;
    }
}

// A picture of more scans than encoders write (each scan makes the decoder read every block
// of the picture again) is refused with the reason, as a photo, as a mouth picture and in a
// model, before it is decoded; libjpeg's own progression is read.
TEST(TjmTool, PicturesOfTooManyScansAreRefusedWithTheReason) {
    using platform::image::test_jpeg::MakeProgressiveJpeg;
    const std::string dir = ::testing::TempDir(), faces = std::string(std::getenv("QV_SOURCE_DIR")) + "/data/faces/";
    const std::string many = dir + "/many-scans.jpg", few = dir + "/few-scans.jpg", out = dir + "/scans.tjm";
    // The last argument gives the picture of many scans (true) or of few (false), as the cases
    // below expect.
    ASSERT_TRUE(platform::io::WriteFileAtomically(many, MakeProgressiveJpeg(256, 256, JCS_RGB, true)));
    ASSERT_TRUE(platform::io::WriteFileAtomically(few, MakeProgressiveJpeg(256, 256, JCS_RGB, false)));
    const std::string model = dir + "/many-scans-mouth.tjm", marks = " --eyes 99,103.5,158,106.5 --mouth 127,160";
    tjm::TjmModel m = tjm::testing::SampleModel();
    m.hasExtension = m.mouthTag = true;
    // A grayscale mouth picture of many scans goes into a model, for validate to refuse.
    m.mouthJpeg = MakeProgressiveJpeg(64, 64, JCS_GRAYSCALE, true);
    ASSERT_TRUE(tjm::WriteTjmFile(model, m));
    struct Case {
        std::string args;
        const char* reason;  // empty: made
        std::string named;
    } cases[] = {
        {"make " + faces + "astronaut.png " + out + marks + " --mouth-texture " + many, "it has 379 scans", many},
        {"make " + many + " " + out + marks, "it has 379 scans", many},
        {"validate " + model, "the mouth texture is refused: it has 127 scans", model},
        {"make " + faces + "astronaut.png " + out + marks + " --mouth-texture " + few, "", ""},
        {"make " + few + " " + out + marks, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // out is removed before each case, so the existence check reflects that case alone.
        std::filesystem::remove(out);
        const Result r = RunTool(c.args);
        // A case with an empty reason must succeed.
        if (!*c.reason) {
            EXPECT_EQ(0, r.status) << r.out;
            continue;
        }
        EXPECT_EQ(1, r.status) << r.out;
        EXPECT_NE(r.out.find(c.reason), std::string::npos) << r.out;
        // Each refusal must name the file it is about.
        EXPECT_NE(r.out.find(c.named), std::string::npos) << r.out;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}
