/*
 * Checks that two shared libraries, each built with its own copy of the engine, keep separate
 * started states, and that each finds the folder it was loaded from. The first test interleaves
 * startups and shutdowns of both engines to show that one engine's state never changes the
 * other's. The second test writes a data folder beside the libraries and starts both engines from
 * it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "lipsync/ResultCodes.h"
#include "lipsync/network/EnergyNetwork.h"
#include "platform/io/TempDir.h"

extern "C" {
int EngineA_Startup(const char*);
int EngineA_Shutdown();
int EngineA_StartupBeside();
int EngineA_Folder(char*, int);
int EngineB_Startup(const char*);
int EngineB_Shutdown();
int EngineB_StartupBeside();
int EngineB_Folder(char*, int);
}

TEST(TwoLibraries, EachKeepsItsOwnEngine) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("lipsync-two-"));
    std::string data = dir.file("OsculaData");
    ASSERT_TRUE(lipsync::WriteEnergyDataFolder(data, 4));
    EXPECT_EQ(EngineA_Startup(data.c_str()), 0);
    EXPECT_EQ(EngineB_Startup(data.c_str()), 0);  // its own started flag
    // Starting an engine that is already started answers kMurmexGeneralError instead of starting
    // it again.
    EXPECT_EQ(EngineA_Startup(data.c_str()), lipsync::kMurmexGeneralError);
    EXPECT_EQ(EngineB_Shutdown(), 0);
    EXPECT_EQ(EngineA_Startup(data.c_str()), lipsync::kMurmexGeneralError);  // A is still started
    EXPECT_EQ(EngineB_Startup(data.c_str()), 0);
    EXPECT_EQ(EngineA_Shutdown(), 0);
    EXPECT_EQ(EngineB_Shutdown(), 0);
}

TEST(TwoLibraries, DataFolderBesideTheLibrary) {
    char a[4096], b[4096];
    // Folder answers -1 when the path and its terminating zero do not fit in the given length.
    ASSERT_EQ(EngineA_Folder(a, sizeof a), 0);
    ASSERT_EQ(EngineB_Folder(b, sizeof b), 0);
    EXPECT_STREQ(a, b);  // both libraries lie in one folder
    std::string folder = a;
    struct stat st{};
    // Shows that the reported folder is the one holding engine A's library, not the working
    // directory.
    ASSERT_EQ(::stat((folder + "/liblipsync_engine_a.so").c_str(), &st), 0) << folder;
    // An "OsculaData" folder there (exact case) is found and used.
    std::string data = folder + "/OsculaData";
    ASSERT_TRUE(lipsync::WriteEnergyDataFolder(data, 4));
    // StartupBeside answers -1 when it finds no data folder, so a 0 here means it found the one
    // just written.
    EXPECT_EQ(EngineA_StartupBeside(), 0);
    EXPECT_EQ(EngineB_StartupBeside(), 0);
    EXPECT_EQ(EngineA_Shutdown(), 0);
    EXPECT_EQ(EngineB_Shutdown(), 0);
}
