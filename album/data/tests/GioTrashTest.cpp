// The desktop trash through GIO, with the user's data folder in a temporary folder. A
// program of its own: GIO reads XDG_DATA_HOME once per process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "album/data/FileOperation.h"
#include "album/data/GioTrash.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"

namespace fs = std::filesystem;

TEST(GioTrash, FilesGoToTrashFilesWithTheirTrashInfo) {
    platform::io::PrivateTempDir temp;
    ASSERT_TRUE(temp.Create("album-gio-"));
    // The data folder does not exist yet: the trash is made on first use.
    const std::string data = temp.file("data/share");
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    fs::create_directories(temp.file("cat"));
    const std::string item = temp.file("cat/anna.tjm");
    ASSERT_TRUE(platform::io::WriteFileAtomically(item, std::vector<uint8_t>{'J', 'M'}));

    album::GioTrash trash;
    std::string why;
    ASSERT_TRUE(trash.Available(&why)) << why;
    album::CFileOperation op(trash);
    const album::FileOpResult r = op.MoveToTrash({item});
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_FALSE(fs::exists(item));
    EXPECT_TRUE(fs::is_regular_file(data + "/Trash/files/anna.tjm"));
    const std::string info = data + "/Trash/info/anna.tjm.trashinfo";
    ASSERT_TRUE(fs::is_regular_file(info));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(platform::io::ReadFileBytes(info, bytes));
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("[Trash Info]"), std::string::npos) << text;
    EXPECT_NE(text.find("Path="), std::string::npos) << text;

    // A file that is not there stays a failure with its name.
    const album::FileOpResult missing = op.MoveToTrash({item});
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(missing.failed, (std::vector<std::string>{item}));
}
