/*
 * Checks path splitting into drive, folder, name and extension, and case-insensitive lookup of
 * files on disk. Each case is compared field by field, with the input printed on failure.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/io/FileIO.h"
#include "platform/io/Paths.h"
#include "platform/io/TempDir.h"

using namespace platform::io;

TEST(Paths, SplitLikeTheWindowsSplitter) {
    struct Case { const char* in; const char *drive, *dir, *name, *ext; };
    // "file.tar.gz" splits at its last dot into "file.tar" and ".gz"; "dir/" ends in a separator,
    // so its name and extension stay empty.
    for (auto c : {Case{"C:\\a\\b.x\\name.ext", "C:", "\\a\\b.x\\", "name", ".ext"},
                   Case{"/tmp/w/frame", "", "/tmp/w/", "frame", ""},
                   Case{"file.tar.gz", "", "", "file.tar", ".gz"},
                   Case{"dir/", "", "dir/", "", ""}}) {
        PathParts p = SplitPath(c.in);
        EXPECT_EQ(p.drive, c.drive) << c.in;
        EXPECT_EQ(p.dir, c.dir) << c.in;
        EXPECT_EQ(p.name, c.name) << c.in;
        EXPECT_EQ(p.ext, c.ext) << c.in;
    }
}

TEST(Paths, CaseInsensitiveLookup) {
    PrivateTempDir d;
    ASSERT_TRUE(d.Create("qvtest-"));
    std::filesystem::create_directory(d.file("Data"));
    std::ofstream(d.file("Data/Face.BMP")) << "x";
    // The query uses backslashes and lower case; the answer is the spelling on disk.
    EXPECT_EQ(FindCaseInsensitive(d.path() + "\\data\\face.bmp"), d.file("Data/Face.BMP"));
    // A name with no match comes back as given.
    EXPECT_EQ(FindCaseInsensitive(d.file("data/none.bmp")), d.file("data/none.bmp"));
}
