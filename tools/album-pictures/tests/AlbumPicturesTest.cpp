// The committed album pictures are what the tool draws today, byte for byte; each has the
// size its users expect, and the thumbnail frames are clear where the thumbnail shows.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "platform/win/Bmp.h"
#include "platform/win/CursorFile.h"
#include "tools/album-pictures/AlbumPictures.h"

namespace {

// A failed read is a non-fatal test failure. The function then returns whatever bytes it holds,
// possibly none, so the comparison that uses them fails as well.
std::vector<uint8_t> Read(const std::string& path) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(platform::io::ReadFileBytes(path, bytes)) << path;
    return bytes;
}

// QV_COMMITTED_PICTURES is a macro naming the folder that holds the checked-in pictures.
std::string Committed(const char* name) { return std::string(QV_COMMITTED_PICTURES) + "/" + name; }

TEST(AlbumPictures, CommittedFilesAreWhatTheToolDraws) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("pictures"));
    // Runs the built tool (QV_ALBUM_PICTURES_PATH) into a private temporary folder. A non-zero
    // exit stops the test before any comparison is made.
    const std::string cmd = std::string(QV_ALBUM_PICTURES_PATH) + " " + dir.path();
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    for (const auto& p : album_pictures::AllAlbumPictures()) {
        const auto drawn = Read(dir.file(p.file));
        EXPECT_FALSE(drawn.empty()) << p.file;
        // The files are compared byte for byte. Any change to the drawing therefore needs the
        // committed files regenerated with the command named in the message.
        EXPECT_TRUE(drawn == Read(Committed(p.file))) << p.file << " is out of date: run album-pictures data/album/pictures";
    }
}

TEST(AlbumPictures, SizesAndTheClearInsideOfFrames) {
    struct Case {
        const char* file;
        int w, h;
        int clearX, clearY;  // a point that must be transparent (bitmaps: none)
        int solidX, solidY;  // and one that must be opaque
    };
    // Bitmap rows carry zero points because the loop skips pixel checks for .bmp files. Icon rows
    // give one point that must have alpha 0 and one that must have alpha 255 in the first frame.
    const Case cases[] = {
        {"bitmap13017.bmp", 16, 15, 0, 0, 0, 0},
        {"bitmap13018.bmp", 75, 75, 0, 0, 0, 0},
        {"bitmap13019.bmp", 75, 75, 0, 0, 0, 0},
        {"bitmap13020.bmp", 75, 75, 0, 0, 0, 0},
        {"bitmap13021.bmp", 75, 75, 0, 0, 0, 0},
        {"bitmap13022.bmp", 132, 74, 0, 0, 0, 0},
        {"bitmap13023.bmp", 75, 75, 0, 0, 0, 0},
        {"icon13022.ico", 153, 95, 8 + 66, 8 + 37, 3, 3},
        {"icon13023.ico", 153, 95, 8 + 131, 8 + 73, 3, 3},
        {"icon13024.ico", 32, 32, 0, 0, 3, 3},
        {"icon13025.ico", 16, 16, 0, 0, 3, 3},
        {"icon13026.ico", 42, 42, 0, 0, 20, 20},
        {"icon13027.ico", 42, 42, 0, 0, 20, 20},
        {"icon13028.ico", 97, 97, 8, 8, 3, 3},
        {"icon14013.ico", 97, 97, 8 + 74, 8 + 74, 3, 3},
    };
    // Keeps this table in step with the tool's list: a picture added without a row here makes this
    // assertion fail.
    ASSERT_EQ(std::size(cases), album_pictures::AllAlbumPictures().size());
    for (const Case& c : cases) {
        const auto bytes = Read(Committed(c.file));
        std::string why;
        if (std::string(c.file).ends_with(".bmp")) {
            platform::win::BmpImage img;
            ASSERT_TRUE(platform::win::ReadBmp(bytes, img, &why)) << c.file << ": " << why;
            EXPECT_EQ(img.pixels->width(), c.w) << c.file;
            EXPECT_EQ(img.pixels->height(), c.h) << c.file;
            continue;
        }
        platform::win::CursorFileImage img;
        ASSERT_TRUE(platform::win::ReadCursorFile(bytes, img, &why)) << c.file << ": " << why;
        // Only the first frame is checked. at(0) throws when the file has no frames, and the test
        // ends with that exception.
        const auto& s = *img.frames.at(0).image;
        EXPECT_EQ(s.width(), c.w) << c.file;
        EXPECT_EQ(s.height(), c.h) << c.file;
        // The top 8 bits of each pixel value are read as its alpha.
        EXPECT_EQ(s.at(c.clearX, c.clearY) >> 24, 0u) << c.file;
        EXPECT_EQ(s.at(c.solidX, c.solidY) >> 24, 0xFFu) << c.file;
    }
}

}  // namespace
