/*
 * Builds a self-extracting package from three files, runs it with a recording program as the
 * launched executable, and checks what that program saw. The writer collects cabinet entries, the
 * launch name and arguments, and is attached to the unfurler seed. With TMPDIR set, the run
 * extracts into a private folder. The record file is parsed into "arg" and "file" lines, and the
 * extraction folder must be empty afterwards.
 */
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

#include "exportcontrol/package/PackageWriter.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"

namespace {

// A package from the writer with the real launcher as its seed and a recording launch
// program: the files arrive with their bytes, their stored date and read-only state.
TEST(UnfurlRoundTripTest, FilesArriveWithBytesDatesAndReadOnlyState) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("roundtrip-"));
    // `temp` becomes the TMPDIR of the package run, so whatever is extracted lands there and can
    // be checked for removal.
    const std::string temp = dir.file("tmp"), record = dir.file("record.txt");
    ASSERT_EQ(mkdir(temp.c_str(), 0700), 0);
    std::vector<uint8_t> recorder, model(30000, 'm'), script = {'t', 'p', 's'};
    ASSERT_TRUE(platform::io::ReadFileBytes(LAUNCH_RECORDER_PATH, recorder));
    const std::string player = dir.file("postplayer.exe"), modelPath = dir.file("Hello model.tjm"),
                      scriptPath = dir.file("_qvpk1224.tps");
    ASSERT_TRUE(platform::io::WriteFileAtomically(player, recorder));
    ASSERT_TRUE(platform::io::WriteFileAtomically(modelPath, model));
    ASSERT_TRUE(platform::io::WriteFileAtomically(scriptPath, script));
    struct tm t {};
    // tm_isdst = -1 lets mktime decide daylight saving itself, so `noon` is the local time the
    // stored date must reproduce.
    t.tm_year = 104, t.tm_mon = 0, t.tm_mday = 1, t.tm_hour = 12, t.tm_isdst = -1;
    const time_t noon = mktime(&t);
    const struct timespec times[2] = {{noon, 0}, {noon, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, modelPath.c_str(), times, 0), 0);
    // 0444 has no write bits; the record must show this file as mode 400 after extraction.
    ASSERT_EQ(chmod(scriptPath.c_str(), 0444), 0);

    exportcontrol::CPackageWriter writer;
    ASSERT_TRUE(writer.Open(dir.file("text.pok"), dir.path()));
    for (const auto& source : {player, modelPath, scriptPath}) ASSERT_TRUE(writer.AddCabinetEntry(source)) << writer.error();
    ASSERT_TRUE(writer.SetLaunchName("postplayer.exe"));
    // The arguments are quoted because the model name holds a space; the record shows them
    // unquoted as args 1 and 2.
    ASSERT_TRUE(writer.SetLaunchArgs("\"Hello model.tjm\" \"_qvpk1224.tps\""));
    ASSERT_TRUE(writer.AttachToSeed(dir.file("talk.exe"), UNFURLER_PATH, true)) << writer.error();
    writer.Close();

    // DISPLAY is removed from the environment, and the recorder is told to exit with 0, which the
    // package run must pass on.
    const std::string command = "env -u DISPLAY TMPDIR='" + temp + "' LAUNCH_RECORD='" + record + "' LAUNCH_EXIT=0 '" +
                                dir.file("talk.exe") + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream in(record);
    std::vector<std::string> args, files;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("arg ", 0) == 0) args.push_back(line.substr(4));
        if (line.rfind("file ", 0) == 0) files.push_back(line.substr(5));
    }
    ASSERT_EQ(args.size(), 4u);
    EXPECT_EQ(args[1], "Hello model.tjm");
    EXPECT_EQ(args[2], "_qvpk1224.tps");
    ASSERT_EQ(files.size(), 3u);
    // Sorted by name: "Hello model.tjm", "_qvpk1224.tps", "postplayer.exe".
    EXPECT_EQ(files[0], "Hello model.tjm 30000 600 " + std::to_string(noon) + " " + files[0].substr(files[0].size() - 16));
    EXPECT_EQ(files[1].rfind("_qvpk1224.tps 3 400 ", 0), 0u) << "stored read-only: no write bits: " << files[1];
    EXPECT_EQ(files[2].rfind("postplayer.exe " + std::to_string(recorder.size()) + " 700 ", 0), 0u) << files[2];
    DIR* d = opendir(temp.c_str());
    ASSERT_NE(d, nullptr);
    int left = 0;
    while (dirent* e = readdir(d)) left += e->d_name[0] != '.';
    closedir(d);
    EXPECT_EQ(left, 0) << "the extraction folder is removed";
}

}  // namespace
