#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>

#include "kernel/model/TjmWriter.h"
#include "kernel/model/tests/TjmTestModels.h"

namespace {

struct Result {
    int status;
    std::string out;
};

Result RunTool(const std::string& args) {
    const std::string command = std::string(TJMTOOL_PATH) + " " + args + " 2>&1";
    FILE* p = ::popen(command.c_str(), "r");
    Result r{-1, {}};
    if (!p) return r;
    std::array<char, 512> buf{};
    while (std::fgets(buf.data(), int(buf.size()), p)) r.out += buf.data();
    const int s = ::pclose(p);
    r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    return r;
}

}  // namespace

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
    m.meshes[3].resize(3);
    ASSERT_TRUE(tjm::WriteTjmFile(bad, m));
    EXPECT_EQ(0, RunTool("validate " + good).status);
    const Result r = RunTool("validate " + good + " " + bad);
    EXPECT_EQ(1, r.status);
    EXPECT_NE(std::string::npos, r.out.find("bad.tjm: mesh \"inmouth\" has 3 vertices, the scene 4")) << r.out;
    EXPECT_EQ(1, RunTool("info " + bad).status);
    EXPECT_EQ(2, RunTool("make").status);
    EXPECT_EQ(0, RunTool("--help").status);
}

TEST(TjmTool, InfoOnTheSampleModels) {
    const char* root = std::getenv("QV_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    for (const char* name : {"synthetic", "astronaut"}) {
        const Result r = RunTool("info " + std::string(root) + "/data/models/" + name + ".tjm");
        EXPECT_EQ(0, r.status) << r.out;
        for (const char* line : {"tag              \"JM\"", "scene            \"female.scn\"",
                                 "texture type     \"Bmp\" (BMP)", "mesh normal      114 vertices",
                                 "mesh leye        34 vertices", "mesh reye        34 vertices",
                                 "mesh inmouth     4 vertices",
                                 "face texture     BMP 256 x 256, 24 bits, 196608 pixel bytes",
                                 "eyeball texture  BMP 64 x 64, 24 bits, 12288 pixel bytes", "mouth variant    0",
                                 "mouth texture    JPEG "})
            EXPECT_NE(r.out.find(line), std::string::npos) << name << ": " << line << "\n" << r.out;
    }
}

TEST(TjmTool, MakeRefusesMissingArgumentsAndUnreadablePictures) {
    const char* root = std::getenv("QV_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    const std::string faces = std::string(root) + "/data/faces/";
    const std::string out = ::testing::TempDir() + "/made.tjm";
    const std::string good = "--eyes 96.7,113.9,155.7,113.9 --mouth 126.2,179.9 --eye-texture " + faces + "eyeball.bmp";
    EXPECT_EQ(2, RunTool("make " + faces + "synthetic-face.bmp " + out + " --eyes 1,2,3 --mouth 1,2 --eye-texture " +
                         faces + "eyeball.bmp").status);
    EXPECT_EQ(2, RunTool("make " + faces + "synthetic-face.bmp " + out + " --mouth 126.2,179.9").status);
    EXPECT_EQ(1, RunTool("make " + faces + "missing.bmp " + out + " " + good).status);
    // the eyeball texture must be an 8- or 24-bit BMP
    EXPECT_EQ(1, RunTool("make " + faces + "synthetic-face.bmp " + out + " --eyes 96.7,113.9,155.7,113.9 --mouth "
                         "126.2,179.9 --eye-texture " + faces + "astronaut.png").status);
    const Result r = RunTool("make " + faces + "synthetic-face.bmp " + out + " " + good);
    EXPECT_EQ(0, r.status) << r.out;
    EXPECT_EQ(0, RunTool("validate " + out).status);
}
