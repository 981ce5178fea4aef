// Start-up decisions of the main program: the "/f" rule, our options, the machine's
// minimum, and the face events of "welcomes.txt".
#include <gtest/gtest.h>

#include <fstream>

#include "mainapp/MainOptions.h"
#include "mainapp/RequirementCheck.h"
#include "mainapp/WelcomeFaceEvents.h"
#include "platform/io/TempDir.h"

using namespace mainapp;

namespace {

TEST(MainCommandLine, TheCharacterAfterTheLastSlashAsksForTheFileManager) {
    struct Case {
        const char* line;
        bool fileManager;
    };
    const Case cases[] = {
        {"", false},          {"/f", true},          {"/F", false},       {"/fx", true},
        {"/x /f", true},      {"/f /x", false},      {"a/b/f", true},     {"f", false},
        {"/", false},         {"/home/u/f.txt", true},
    };
    for (const Case& c : cases) EXPECT_EQ(AsksForFileManager(c.line), c.fileManager) << c.line;
}

TEST(MainCommandLine, OptionsAreTakenOutOfTheCommandLine) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        bool fileManager, trace;
        std::string capture, ready;
        int at;
    };
    const Case cases[] = {
        {{}, true, false, false, "", "", 1000},
        {{"/f"}, true, true, false, "", "", 1000},
        {{"/f", "--trace"}, true, true, true, "", "", 1000},
        // The option's own slashes do not count for the "/f" rule.
        {{"--capture", "/tmp/f.png", "--at", "250"}, true, false, false, "/tmp/f.png", "", 250},
        {{"--ready", "/run/f", "/f"}, true, true, false, "", "/run/f", 1000},
        {{"--at"}, false, false, false, "", "", 1000},
        {{"--at", "soon"}, false, false, false, "", "", 1000},
        {{"--at", "-5"}, false, false, false, "", "", 1000},
        {{"--bogus"}, false, false, false, "", "", 1000},
    };
    for (const Case& c : cases) {
        std::vector<char*> argv{const_cast<char*>("QVZOMain")};
        std::vector<std::string> copy = c.args;
        for (std::string& a : copy) argv.push_back(a.data());
        MainOptions o;
        std::string error;
        ASSERT_EQ(ParseMainOptions(int(argv.size()), argv.data(), &o, &error), c.ok) << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(o.openFileManager, c.fileManager);
        EXPECT_EQ(o.trace, c.trace);
        EXPECT_EQ(o.capture, c.capture);
        EXPECT_EQ(o.ready, c.ready);
        EXPECT_EQ(o.captureAtMs, c.at);
    }
}

TEST(MachineMinimum, ProcessorFirstThenColoursAndSize) {
    struct Case {
        bool mmx;
        DisplayMode display;
        uint32_t failed;
    };
    const Case cases[] = {
        {true, {32, 1024, 768}, 0},  {true, {16, 800, 600}, 0},       {true, {8, 1024, 768}, kStringDisplayMode},
        {true, {24, 640, 480}, kStringDisplayMode}, {true, {24, 800, 599}, kStringDisplayMode},
        {true, {24, 799, 600}, kStringDisplayMode}, {false, {32, 1024, 768}, kStringNoMmx},
        {false, {8, 640, 480}, kStringNoMmx},
    };
    for (const Case& c : cases) {
        MachineProbe probe{[&] { return c.mmx; }, [&] { return c.display; }};
        EXPECT_EQ(FailedRequirement(probe), c.failed)
            << c.mmx << " " << c.display.bitsPerPixel << " " << c.display.width << "x" << c.display.height;
    }
    EXPECT_EQ(FailedRequirement(MachineProbe{}), kStringNoMmx);  // no probe: nothing to trust
}

class FaceEvents : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.Create("qv-welcomes-")); }
    std::string Write(const std::string& text) {
        const std::string path = dir.path() + "/welcomes.txt";
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    platform::io::PrivateTempDir dir;
};

TEST_F(FaceEvents, ReadsTheFileAndRefusesShortOrOverlongOnes) {
    struct Case {
        std::string text;
        bool ok;
        size_t count;
    };
    std::string sixtyFour = "64\n";
    for (int i = 0; i < 64; ++i) sixtyFour += "ECARD\n1\n" + std::to_string(i * 10) + "\n";
    std::string sixtyThree = "63\n";
    for (int i = 0; i < 63; ++i) sixtyThree += "ECARD\n1\n" + std::to_string(i * 10) + "\n";
    const Case cases[] = {
        {"2\r\nECARD\r\n1\r\n100\r\nIMAGE\r\n2\r\n200\r\n", true, 2},
        {"0\n", true, 0},
        {"2\nECARD\n1\n100\n", false, 0},  // short
        {"1\nECARD\none\n100\n", false, 0},
        {"", false, 0},
        {"-1\n", false, 0},
        {sixtyThree, true, 63},
        {sixtyFour, false, 0},
    };
    for (const Case& c : cases) {
        WelcomeFaceEvents e;
        EXPECT_EQ(e.Read(Write(c.text)), c.ok) << c.text.substr(0, 20);
        EXPECT_EQ(e.events().size(), c.count);
    }
    WelcomeFaceEvents e;
    EXPECT_FALSE(e.Read(dir.path() + "/missing.txt"));
    ASSERT_TRUE(e.Read(Write("1\nAVERYLONGCHILDNAME\n3\n50\n")));
    EXPECT_EQ(e.events()[0].name, "AVERYLONGCHILDN");
    EXPECT_EQ(e.events()[0].face, 3);
}

TEST_F(FaceEvents, FacesFollowThePlayersTime) {
    WelcomeFaceEvents e;
    e.SetEvents({{"ECARD", 1, 100}, {"IMAGE", 2, 200}, {"SENDMSG", 3, 300}});
    std::vector<std::pair<std::string, int>> set;
    auto record = [&](const std::string& child, int face) { set.emplace_back(child, face); };
    e.OnPosition(150, record);  // only the first event is due
    EXPECT_EQ(set, (std::vector<std::pair<std::string, int>>{{"ECARD", 1}}));
    e.OnPosition(200, record);  // not below 200 yet
    EXPECT_EQ(set.size(), 1u);
    e.OnStopped(record);  // the next event's child back to face 0
    EXPECT_EQ(set.back(), (std::pair<std::string, int>{"IMAGE", 0}));
    e.OnPosition(1000, record);
    EXPECT_EQ(e.next(), 3u);
    set.clear();
    e.OnStopped(record);  // nothing left
    EXPECT_TRUE(set.empty());
    e.Reset();
    e.OnPosition(101, record);
    EXPECT_EQ(set, (std::vector<std::pair<std::string, int>>{{"ECARD", 1}}));
}

}  // namespace
