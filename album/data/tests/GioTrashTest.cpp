// The desktop trash through GIO, with the user's data folder in a temporary folder. A
// program of its own: GIO reads XDG_DATA_HOME once per process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "album/data/FileOperation.h"
#include "album/data/GioTrash.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"

namespace fs = std::filesystem;

namespace {

// The data folder of every test here, set before GIO first reads it. It does not exist yet:
// the trash is made on first use.
class DataFolder : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_TRUE(temp.Create("album-gio-"));
        data = temp.file("data/share");
        setenv("XDG_DATA_HOME", data.c_str(), 1);
    }
    void TearDown() override { temp.Remove(); }
    platform::io::PrivateTempDir temp;
    std::string data;
};

DataFolder* const g_data = static_cast<DataFolder*>(::testing::AddGlobalTestEnvironment(new DataFolder));

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(GioTrash, FilesGoToTrashFilesWithTheirTrashInfo) {
    platform::io::PrivateTempDir& temp = g_data->temp;
    const std::string& data = g_data->data;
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

// A name too long for its trash record to be named after it (the record's name adds
// ".trashinfo") is shortened in its folder first: deleted and replaced items of the longest
// names go to the trash like any other, each under a name of its own, and a replacing paste
// leaves no staging folder behind.
TEST(GioTrash, TheLongestNamesGoToTheTrashShortened) {
    platform::io::PrivateTempDir& temp = g_data->temp;
    const std::string files = g_data->data + "/Trash/files", info = g_data->data + "/Trash/info";
    fs::create_directories(temp.file("long/cat"));
    fs::create_directories(temp.file("long/other"));
    album::GioTrash trash;
    album::CFileOperation op(trash);
    size_t trashed = fs::exists(files) ? Names(files).size() : 0;
    for (const size_t length : {246u, 250u, 255u}) {
        SCOPED_TRACE(length);
        const std::string name = std::string(length - 4, 'm') + ".tjm";
        const std::string deleted = temp.file("long/cat/" + name), over = temp.file("long/other/" + name);
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(platform::io::WriteFileAtomically(deleted, std::vector<uint8_t>{'o', 'l', 'd'}));
            ASSERT_TRUE(platform::io::WriteFileAtomically(over, std::vector<uint8_t>{'n', 'e', 'w'}));
            const album::FileOpResult replaced = op.CopyReplacing(over, deleted);
            ASSERT_TRUE(replaced.ok()) << replaced.error;
            EXPECT_EQ(Names(temp.file("long/cat")), std::vector<std::string>{name}) << "no staging folder is left";
            const album::FileOpResult removed = op.MoveToTrash({deleted});
            ASSERT_TRUE(removed.ok()) << removed.error;
            EXPECT_FALSE(fs::exists(deleted));
            trashed += 2;
            ASSERT_EQ(Names(files).size(), trashed);
        }
    }
    for (const std::string& entry : Names(files)) {
        EXPECT_LE(entry.size() + 10, 255u) << entry;
        EXPECT_TRUE(fs::is_regular_file(info + "/" + entry + ".trashinfo")) << entry;
    }
}

// A file that a paste replaces is set aside in the paste's hidden staging folder before it
// goes to the trash; its trash record names its place in the category with its whole name
// (also when the trash holds it under a shortened one), so that Restore puts it back there.
TEST(GioTrash, AReplacedFileIsRestoredToItsPlaceInTheCategory) {
    platform::io::PrivateTempDir& temp = g_data->temp;
    const std::string info = g_data->data + "/Trash/info";
    fs::create_directories(temp.file("restore/cat"));
    fs::create_directories(temp.file("restore/other"));
    album::GioTrash trash;
    album::CFileOperation op(trash);
    auto records = [&] {
        std::vector<std::string> names;
        if (fs::exists(info)) names = Names(info);
        return names;
    };
    // The Path of a record, its %XX escapes undone.
    auto restorePath = [&](const std::string& record) {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(platform::io::ReadFileBytes(info + "/" + record, bytes));
        const std::string text(bytes.begin(), bytes.end());
        const size_t at = text.find("\nPath=");
        if (at == std::string::npos) return std::string("(no Path)");
        const std::string value = text.substr(at + 6, text.find('\n', at + 6) - at - 6);
        std::string out;
        for (size_t i = 0; i < value.size(); ++i) {
            if (value[i] == '%' && i + 2 < value.size()) {
                out += char(std::stoi(value.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                out += value[i];
            }
        }
        return out;
    };
    for (const size_t length : {9u, 246u, 255u}) {
        SCOPED_TRACE(length);
        const std::string name = std::string(length - 4, 'r') + ".tjm";
        const std::string target = temp.file("restore/cat/" + name), source = temp.file("restore/other/" + name);
        ASSERT_TRUE(platform::io::WriteFileAtomically(target, std::vector<uint8_t>{'o', 'l', 'd'}));
        ASSERT_TRUE(platform::io::WriteFileAtomically(source, std::vector<uint8_t>{'n', 'e', 'w'}));
        const std::vector<std::string> before = records();
        const album::FileOpResult replaced = op.CopyReplacing(source, target);
        ASSERT_TRUE(replaced.ok()) << replaced.error;
        std::vector<std::string> added;
        for (const std::string& r : records())
            if (std::find(before.begin(), before.end(), r) == before.end()) added.push_back(r);
        ASSERT_EQ(added.size(), 1u);
        EXPECT_EQ(restorePath(added[0]), fs::absolute(target).lexically_normal().string());
    }
}
