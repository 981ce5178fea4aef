/*
 * Runs a real package end to end: the real launcher and player are linked into a fresh install
 * folder, PackExe bundles the sample model and greeting, and the package runs with no display,
 * silent sound and headless presentation, expected to exit with 0 and leave nothing in the folder
 * given to it through TMPDIR.
 */
#include <cstdlib>
#include <dirent.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "exportcontrol/package/PackageMethods.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"

namespace {

// The real launcher and player: the package plays the bundled greeting headless with the
// silent sound output, ends with status 0 and leaves the temporary folder empty.
TEST(PackExeEndToEndTest, ThePackagePlaysTheGreetingAndLeavesNothing) {
    const char* source = std::getenv("QV_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("packexe-"));
    const std::string install = dir.file("install"), temp = dir.file("tmp"), work = dir.file("work");
    for (const auto& d : {install, temp, work}) ASSERT_EQ(mkdir(d.c_str(), 0700), 0);
    // Symbolic links suffice because the install check follows them; UNFURLER_PATH and
    // POSTPLAYER_PATH must be defined when the test is compiled.
    ASSERT_EQ(symlink(UNFURLER_PATH, (install + "/unfurler.exe").c_str()), 0);
    ASSERT_EQ(symlink(POSTPLAYER_PATH, (install + "/postplayer.exe").c_str()), 0);
    exportcontrol::PackExeInputs in{install, std::string(source) + "/data/models/synthetic.tjm",
                                    std::string(source) + "/data/samples/greeting.tps", work,
                                    [](const std::string& from, const std::string& to) {
                                        std::vector<uint8_t> b;
                                        return platform::io::ReadFileBytes(from, b) &&
                                               platform::io::WriteFileAtomically(to, b);
                                    }};
    std::string error;
    ASSERT_TRUE(exportcontrol::PackExe(in, dir.file("talk.exe"), &error)) << error;
    // TMPDIR points the run at the empty "tmp" folder so anything left after exit can be counted;
    // all output goes to out.txt.
    const std::string command = "env -u DISPLAY QV_AUDIO=null QV_PRESENTER=headless TMPDIR='" + temp + "' '" +
                                dir.file("talk.exe") + "' > '" + dir.file("out.txt") + "' 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    int left = 0;
    DIR* d = opendir(temp.c_str());
    ASSERT_NE(d, nullptr);
    while (dirent* e = readdir(d)) left += std::string(e->d_name) != "." && std::string(e->d_name) != "..";
    closedir(d);
    EXPECT_EQ(left, 0);
}

}  // namespace
