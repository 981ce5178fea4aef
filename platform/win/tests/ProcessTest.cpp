// Starting programs: arguments reach the program as they are (no shell), the working
// folder, missing programs, and the recorder tests use instead.
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/io/TempDir.h"
#include "platform/win/process/ProcessLauncher.h"

using namespace platform::win;

namespace {

TEST(Process, ArgumentsAreNotReadByAShell) {
    platform::io::PrivateTempDir tmp;
    ASSERT_TRUE(tmp.Create("spawn"));
    std::string odd = "a b; touch hacked $(id) `x` *";
    int pid = 0;
    std::string err;
    ASSERT_TRUE(StartProcess({{"touch", odd}, tmp.path()}, &pid, &err)) << err;
    EXPECT_EQ(WaitProcess(pid), 0);
    EXPECT_EQ(access(tmp.file(odd).c_str(), F_OK), 0);
    EXPECT_NE(access(tmp.file("hacked").c_str(), F_OK), 0);
    ASSERT_TRUE(StartProcess({{"false"}, {}}, &pid, &err));
    EXPECT_EQ(WaitProcess(pid), 1);
    EXPECT_FALSE(StartProcess({{"no-such-program-here"}, {}}, &pid, &err));
    EXPECT_NE(err.find("not found"), std::string::npos);
    EXPECT_FALSE(StartProcess({{}, {}}, &pid, &err));
}

TEST(Process, RecorderTakesTheRequests) {
    auto rec = std::make_unique<RecordingLauncher>();
    RecordingLauncher* r = rec.get();
    SetProcessLauncher(std::move(rec));
    EXPECT_TRUE(OpenDocument("/home/u/Documents/card.tps"));
    EXPECT_TRUE(OpenDocument("-rf name.txt"));
    r->failNext("refused");
    std::string err;
    EXPECT_FALSE(OpenDocument("x", &err));
    EXPECT_EQ(err, "refused");
    EXPECT_FALSE(OpenDocument(""));
    auto reqs = r->requests();
    ASSERT_EQ(reqs.size(), 3u);
    EXPECT_EQ(reqs[0].argv, (std::vector<std::string>{"xdg-open", "/home/u/Documents/card.tps"}));
    EXPECT_EQ(reqs[1].argv, (std::vector<std::string>{"xdg-open", "./-rf name.txt"}));
    SetProcessLauncher(nullptr);
}

}  // namespace
