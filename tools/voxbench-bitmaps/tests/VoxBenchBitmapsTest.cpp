// The committed built-in bitmaps are what the tool draws today, byte for byte, and the
// expression strip is what the key track can load: 21 different 24-pixel squares, white
// transparent, at most 32 other colours.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "tools/voxbench-bitmaps/ExpressionFaces.h"
#include "tools/voxbench-bitmaps/ToolbarButtons.h"
#include "voxbench/views/ExpressionStrip.h"
#include "voxbench/views/KeyTrackPalette.h"

namespace {

// If the read fails, a non-fatal failure naming the path is recorded, and the vector is still
// returned so callers go on comparing.
std::vector<uint8_t> Read(const std::string& path) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(platform::io::ReadFileBytes(path, bytes)) << path;
    return bytes;
}

// Runs the built tool into a fresh temporary folder and compares each output byte for byte with
// the committed copy; a mismatch means the drawing changed without the committed files being
// regenerated.
TEST(VoxBenchBitmaps, CommittedFilesAreWhatTheToolDraws) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("bitmaps"));
    const std::string cmd = std::string(QV_VOXBENCH_BITMAPS_PATH) + " " + dir.path();
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    for (const char* name : {"bitmap104.bmp", "bitmap106.bmp"}) {
        const auto drawn = Read(dir.file(name));
        EXPECT_FALSE(drawn.empty()) << name;
        EXPECT_TRUE(drawn == Read(std::string(QV_COMMITTED_BITMAPS) + "/" + name))
            << name << " is out of date: run voxbench-bitmaps data/voxbench";
    }
}

// Loads the committed bitmap104 through the key track's own reader, with 0xFFFFFF as the
// transparent colour, and then checks the layout and each face.
TEST(VoxBenchBitmaps, ExpressionStripLoadsAsTwentyOneDifferentFaces) {
    voxbench::views::ViewPalette palette = voxbench::views::BuildKeyTrackPalette();
    voxbench::views::ExpressionStrip strip;
    std::string why;
    ASSERT_TRUE(voxbench::views::ReadExpressionStrip(Read(std::string(QV_COMMITTED_BITMAPS) + "/bitmap104.bmp"), 0xFFFFFF,
                                              strip, palette, &why))
        << why;
    EXPECT_EQ(strip.side(), 24);
    EXPECT_EQ(strip.count(), 21);
    EXPECT_EQ(strip.pixels.width(), 21 * 24);
    EXPECT_LE(strip.colours, 32);
    std::set<std::vector<uint8_t>> faces;
    for (int n = 0; n < strip.count(); ++n) {
        std::vector<uint8_t> face;
        int opaque = 0, corners = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                face.push_back(strip.at(n, x, y));
                // Index 0 is the transparent white after loading, so this counts drawn pixels;
                // more than 200 of 576 rules out a nearly empty square.
                opaque += face.back() != 0;
            }
        // The four corners lie outside the head ellipse and must stay transparent.
        for (auto [x, y] : {std::pair{0, 0}, {23, 0}, {0, 23}, {23, 23}}) corners += strip.at(n, x, y) != 0;
        EXPECT_GT(opaque, 200) << voxbench_bitmaps::ExpressionName(n);
        EXPECT_EQ(corners, 0) << voxbench_bitmaps::ExpressionName(n) << ": the corners show the track";
        faces.insert(face);
    }
    // The set keeps one copy of identical pixel lists, so 21 entries means no two faces are the
    // same.
    EXPECT_EQ(faces.size(), 21u);
}

// Bitmap 106: eight images of four looks in 30-pixel frames; the buttons show 29 columns
// of each frame, and the looks of a button differ from each other.
TEST(VoxBenchBitmaps, ToolbarStripHoldsFourLooksOfEightImages) {
    const voxbench_bitmaps::IndexedPicture p = voxbench_bitmaps::DrawToolbarStrip();
    ASSERT_EQ(p.width(), 960);
    ASSERT_EQ(p.height(), 24);
    // Reads only the 29 shown columns of a frame, in row order.
    auto frame = [&](int image, int look) {
        std::vector<uint8_t> f;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 29; ++x) f.push_back(p.at((look + 4 * image) * 30 + x, y));
        return f;
    };
    for (int image = 1; image < 8; ++image) {
        std::set<std::vector<uint8_t>> looks;
        for (int look = 0; look < 4; ++look) looks.insert(frame(image, look));
        EXPECT_EQ(looks.size(), 4u) << "image " << image;
        // A disabled look is not compared here, but the normal, hover and pressed looks must each
        // differ from the bare back.
        for (int look = 1; look < 4; ++look) EXPECT_NE(frame(image, look), frame(0, 0)) << image << " " << look;
    }
    std::set<std::vector<uint8_t>> normals;
    for (int image = 0; image < 8; ++image) normals.insert(frame(image, 1));
    EXPECT_EQ(normals.size(), 8u) << "every image has its own picture";
    // The back tiles seamlessly: its look 0 is the same in every column.
    for (int x = 1; x < 29; ++x)
        for (int y = 0; y < 24; ++y) ASSERT_EQ(p.at(x, y), p.at(0, y)) << x << "," << y;
}

// An empty argument, two arguments and a folder that does not exist must each end with a nonzero
// status, while --help must return 0.
TEST(VoxBenchBitmaps, RefusesBadUseWithStatusNotZero) {
    const std::string tool = QV_VOXBENCH_BITMAPS_PATH;
    for (const std::string args : {"", "a b", "/nonexistent-folder/x"})
        EXPECT_NE(std::system((tool + " " + args + " 2>/dev/null").c_str()), 0) << args;
    EXPECT_EQ(std::system((tool + " --help >/dev/null").c_str()), 0);
}

}  // namespace
