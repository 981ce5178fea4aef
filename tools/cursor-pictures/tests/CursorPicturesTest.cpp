// The committed cursors are what the tool draws today, byte for byte; each reads back as a
// 32 x 32 cursor with its hot spot, the busy cursor as an animation whose frames change;
// and the busy cursor shipped in the install data's Content folder is found the way the
// pages look for it and loads as an animated cursor.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "platform/io/UserFolders.h"
#include "platform/win/Cursor.h"
#include "platform/win/CursorFile.h"
#include "tools/cursor-pictures/CursorPictures.h"

namespace {

using cursor_pictures::kBusyFrames;
using cursor_pictures::kCursorSide;

std::vector<uint8_t> Read(const std::string& path) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(platform::io::ReadFileBytes(path, bytes)) << path;
    return bytes;
}

std::string Committed(const char* name) { return std::string(QV_COMMITTED_CURSORS) + "/" + name; }

TEST(CursorPictures, CommittedFilesAreWhatTheToolDraws) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("cursors"));
    const std::string cmd = std::string(QV_CURSOR_PICTURES_PATH) + " " + dir.path();
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    for (const auto& p : cursor_pictures::AllCursorPictures()) {
        const auto drawn = Read(dir.file(p.file));
        EXPECT_FALSE(drawn.empty()) << p.file;
        EXPECT_TRUE(drawn == Read(Committed(p.file))) << p.file << " is out of date: run cursor-pictures data/cursors";
    }
}

TEST(CursorPictures, EachIsACursorWithItsHotSpot) {
    struct Case {
        const char* file;
        size_t frames;
        platform::win::POINT hot;
        bool hotOnInk;  // the hot spot lies on a drawn pixel (a ring's middle does not)
    } const cases[] = {
        {"cursor5992.cur", 1, {15, 15}, true},  // move: the arrows' crossing
        {"cursor5993.cur", 1, {16, 16}, false},  // rotate: the ring's middle
        {"cursor5994.cur", 1, {12, 12}, true},  // zoom: the lens's middle
        {"cursor5997.cur", 1, {13, 4}, true},   // hand: the finger tip
        {"waiting.ani", size_t(kBusyFrames), {16, 16}, false},
    };
    ASSERT_EQ(std::size(cases), cursor_pictures::AllCursorPictures().size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        platform::win::CursorFileImage img;
        std::string why;
        ASSERT_TRUE(platform::win::ReadCursorFile(Read(Committed(c.file)), img, &why)) << why;
        EXPECT_TRUE(img.isCursor);
        ASSERT_EQ(img.frames.size(), c.frames);
        for (size_t i = 0; i < img.frames.size(); ++i) {
            const auto& f = img.frames[i];
            EXPECT_EQ(f.image->width(), kCursorSide);
            EXPECT_EQ(f.image->height(), kCursorSide);
            EXPECT_EQ(f.hotSpot, c.hot);
            if (c.hotOnInk) {
                EXPECT_EQ(f.image->at(c.hot.x, c.hot.y) >> 24, 0xFFu);
            }
            EXPECT_EQ(f.image->at(0, 0) >> 24, 0u) << "a corner shows what lies under the cursor";
            if (i > 0) {
                EXPECT_NE(f.image->pixels(), img.frames[i - 1].image->pixels()) << "frame " << i << " repeats";
            }
        }
    }
}

TEST(CursorPictures, TheShippedBusyCursorLoadsAsAnAnimation) {
    const std::string file = platform::io::FindInFolder(QV_STAGED_CONTENT, "Waiting.ANI");
    ASSERT_FALSE(file.empty()) << "no waiting.ani in " << QV_STAGED_CONTENT;
    std::string error;
    const platform::win::HCURSOR cursor = platform::win::LoadCursorFromFile(file, &error);
    ASSERT_NE(cursor, nullptr) << error;
    const auto shape = platform::win::GetCursorShape(cursor);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->image.frames.size(), size_t(kBusyFrames));
    EXPECT_EQ(shape->image.sequence.size(), size_t(kBusyFrames));
    EXPECT_EQ(shape->image.jiffies, std::vector<uint32_t>(kBusyFrames, cursor_pictures::kBusyJiffies));
    EXPECT_TRUE(platform::win::DestroyCursor(cursor));
}

}  // namespace
