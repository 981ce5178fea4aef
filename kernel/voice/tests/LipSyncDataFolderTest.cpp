// Where the kernel looks for the lip-sync engine's data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kernel/voice/LipSyncDataFolder.h"
#include "lipsync/core/CoreDataFiles.h"
#include "platform/io/TempDir.h"
#include "platform/io/UserFolders.h"

namespace {

// The user's copy first, then the install folder's (either matched without case); with
// neither, the install folder's path, so that the error names where it was looked for.
TEST(LipSyncDataFolder, UserCopyThenInstallFolder) {
    platform::io::PrivateTempDir root;
    ASSERT_TRUE(root.Create("qv-lipsync-folder-"));
    platform::io::SetDataRoot(root.path());
    const std::string install = root.file("share/talkinghead");
    struct Case {
        const char* make;  // folder made before the lookup (cumulative)
        std::string expected;
    };
    for (const Case& c : {Case{nullptr, install + "/OsculaData"},
                          Case{"share/talkinghead/osculadata", install + "/osculadata"},
                          Case{"data/OsculaData", root.file("data/OsculaData")}}) {
        if (c.make) std::filesystem::create_directories(root.file(c.make));
        EXPECT_EQ(kernel::LipSyncDataFolder(), c.expected) << (c.make ? c.make : "nothing");
    }
    platform::io::SetDataRoot({});
}

// A user folder that holds only the voice editor's speed file does not hide the install
// folder's engine data.
TEST(LipSyncDataFolder, UserFolderWithoutTheEngineFilesGivesWay) {
    platform::io::PrivateTempDir root;
    ASSERT_TRUE(root.Create("qv-lipsync-folder-"));
    platform::io::SetDataRoot(root.path());
    const std::string install = root.file("share/talkinghead/OsculaData");
    std::filesystem::create_directories(install);
    for (const char* name : {lipsync::CoreDataFiles::kDictionary, lipsync::CoreDataFiles::kTextModel,
                             lipsync::CoreDataFiles::kWeights16Backward, lipsync::CoreDataFiles::kWeights16Forward,
                             lipsync::CoreDataFiles::kWeights8Backward, lipsync::CoreDataFiles::kWeights8Forward})
        std::ofstream(install + "/" + name) << "x";
    std::filesystem::create_directories(root.file("data/OsculaData"));
    std::ofstream(root.file("data/OsculaData/ParlamoPer.bin")) << "1234";
    EXPECT_EQ(kernel::LipSyncDataFolder(), install);
    platform::io::SetDataRoot({});
}

}  // namespace
