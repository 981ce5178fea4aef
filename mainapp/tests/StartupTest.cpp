// Start-up decisions of the main program: the command line (switch, options, files), the machine's
// minimum, and the face events of "welcomes.txt".
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "mainapp/InstanceGate.h"
#include "mainapp/MainOptions.h"
#include "mainapp/RequirementCheck.h"
#include "mainapp/WelcomeFaceEvents.h"
#include "platform/io/TempDir.h"

using namespace mainapp;

namespace {

// The command line as one table: "/f" and "-f" only as words of their own; every other word
// that is no option is a model or a script to open (a path holding "/f" among them).
TEST(MainCommandLine, SwitchesOptionsAndFiles) {
    // Real files are made in a private temporary folder so that the file cases name paths that
    // exist, as std::filesystem::canonical requires.
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("qv-args-"));
    std::filesystem::create_directories(dir.file("films"));
    // There are three files: a model, a script whose extension "TPS" is upper case, and a text
    // file that is neither and is refused with "neither a model".
    for (const char* name : {"films/face.tjm", "films/f.TPS", "notes.txt"}) std::ofstream(dir.file(name)) << "x";
    // The inputs are already canonical, so the expected model and script equal them whether or not
    // the parser resolves paths itself.
    const std::string model = std::filesystem::canonical(dir.file("films/face.tjm")).string(),
                      script = std::filesystem::canonical(dir.file("films/f.TPS")).string();
    struct Case {
        std::vector<std::string> args;
        bool ok;
        bool fileManager, trace;
        std::string capture, ready;
        int at;
        std::string model, script, error;
    };
    // Each row gives the arguments, whether parsing succeeds, and the expected fields; "at" is
    // 1000 wherever "--at" is absent, and for failing rows only the error fragment is checked.
    const Case cases[] = {
        {{}, true, false, false, "", "", 1000, "", "", ""},
        {{"/f"}, true, true, false, "", "", 1000, "", "", ""},
        {{"-f"}, true, true, false, "", "", 1000, "", "", ""},
        {{"/f", "--trace"}, true, true, true, "", "", 1000, "", "", ""},
        {{"--capture", "/tmp/f.png", "--at", "250"}, true, false, false, "/tmp/f.png", "", 250, "", "", ""},
        {{"--ready", "/run/f", "/f"}, true, true, false, "", "/run/f", 1000, "", "", ""},
        // A path with "/f" in it is a file, never the switch.
        {{model}, true, false, false, "", "", 1000, model, "", ""},
        {{script, "/f"}, true, true, false, "", "", 1000, "", script, ""},
        {{model, script}, true, false, false, "", "", 1000, model, script, ""},
        {{"/F"}, false, false, false, "", "", 1000, "", "", "no such file"},
        {{"/fx"}, false, false, false, "", "", 1000, "", "", "no such file"},
        {{dir.file("films/gone.tps")}, false, false, false, "", "", 1000, "", "", "no such file"},
        {{dir.file("films")}, false, false, false, "", "", 1000, "", "", "no such file"},
        {{dir.file("notes.txt")}, false, false, false, "", "", 1000, "", "", "neither a model"},
        {{"--at"}, false, false, false, "", "", 1000, "", "", "needs a value"},
        {{"--at", "soon"}, false, false, false, "", "", 1000, "", "", "milliseconds"},
        {{"--at", "-5"}, false, false, false, "", "", 1000, "", "", "milliseconds"},
        {{"--bogus"}, false, false, false, "", "", 1000, "", "", "unknown option"},
    };
    for (const Case& c : cases) {
        // The program name goes in argv[0], as a real command line has it; the arguments are
        // copied so that data() yields the writable char* that argv holds.
        std::vector<char*> argv{const_cast<char*>("QVZOMain")};
        std::vector<std::string> copy = c.args;
        for (std::string& a : copy) argv.push_back(a.data());
        MainOptions o;
        std::string error;
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
        ASSERT_EQ(ParseMainOptions(int(argv.size()), argv.data(), &o, &error), c.ok) << error;
        // A failed parse is matched on a fragment of its message only, so the rest of the wording
        // may change.
        if (!c.ok) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(o.openFileManager, c.fileManager);
        EXPECT_EQ(o.trace, c.trace);
        EXPECT_EQ(o.capture, c.capture);
        EXPECT_EQ(o.ready, c.ready);
        EXPECT_EQ(o.captureAtMs, c.at);
        EXPECT_EQ(o.model, c.model);
        EXPECT_EQ(o.script, c.script);
    }
}

// The single-instance gate on rendezvous folders of every kind: only a private folder of our
// own lets a copy start; any other is refused with its reason instead of "another copy
// runs". A second copy with nobody's window to hand over to gives up after its wait.
TEST(InstanceGateEdges, RendezvousFoldersAndTheWaitForTheWindow) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("qv-gate-"));
    struct Case {
        const char* what;
        std::function<std::string()> make;  // the folder to use
        bool first, unusable;
        const char* reason;
    };
    const Case cases[] = {
        {"private", [&] { return dir.file("private"); }, true, false, ""},
        {"open to others",
         [&] {
             std::filesystem::create_directory(dir.file("open"));
             // perms::all lets every user read, write and enter the folder, which the gate reports
             // as "open to other users".
             std::filesystem::permissions(dir.file("open"), std::filesystem::perms::all);
             return dir.file("open");
         },
         false, true, "open to other users"},
        {"a file",
         [&] {
             std::ofstream(dir.file("file")) << "x";
             return dir.file("file");
         },
         false, true, "not a folder"},
        {"a link",
         [&] {
             // The target takes the temporary folder's attributes and is then narrowed to its
             // owner, so the folder would pass on its own; only reaching it through the link makes
             // it unusable.
             std::filesystem::create_directory(dir.file("target"), dir.path());
             std::filesystem::permissions(dir.file("target"), std::filesystem::perms::owner_all);
             std::filesystem::create_directory_symlink(dir.file("target"), dir.file("link"));
             return dir.file("link");
         },
         false, true, "symbolic link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::setenv("QV_WIN_RENDEZVOUS", c.make().c_str(), 1);
        InstanceGate gate("gate-test");
        EXPECT_EQ(gate.first(), c.first);
        EXPECT_EQ(gate.unusable(), c.unusable);
        EXPECT_NE(gate.error().find(c.reason), std::string::npos) << gate.error();
        if (c.first) {
            // A second gate on the same folder is the second copy, not an unusable one.
            InstanceGate second("gate-test");
            EXPECT_FALSE(second.first());
            EXPECT_FALSE(second.unusable());
            std::string error;
            // No window exists in this test, so the hand-over waits its 300 milliseconds and fails
            // with "shows no window".
            EXPECT_FALSE(InstanceGate::HandOver(false, "", "", &error, 300));
            EXPECT_NE(error.find("shows no window"), std::string::npos) << error;
        }
    }
    ::unsetenv("QV_WIN_RENDEZVOUS");
}

// The rows place the minimum at 16 bits per pixel and 800 by 600, with width and height each
// checked, as 799x600 and 800x599 fail; a missing MMX is reported even when the display fails too.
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
        // The probe is built from two callbacks that return the case's values.
        MachineProbe probe{[&] { return c.mmx; }, [&] { return c.display; }};
        EXPECT_EQ(FailedRequirement(probe), c.failed)
            << c.mmx << " " << c.display.bitsPerPixel << " " << c.display.width << "x" << c.display.height;
    }
    // A default probe has no callbacks set.
    EXPECT_EQ(FailedRequirement(MachineProbe{}), kStringNoMmx);  // no probe: nothing to trust
}

// Each Write replaces the same welcomes.txt in the fixture's private folder; binary mode keeps
// "\r\n" as written, so line endings in CRLF form are tested.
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
    // Each event takes three lines: name, face and time. With 63 events the file is read, and with
    // 64 it is refused.
    std::string sixtyFour = "64\n";
    for (int i = 0; i < 64; ++i) sixtyFour += "ECARD\n1\n" + std::to_string(i * 10) + "\n";
    std::string sixtyThree = "63\n";
    for (int i = 0; i < 63; ++i) sixtyThree += "ECARD\n1\n" + std::to_string(i * 10) + "\n";
    // A count of zero is accepted, while an empty file, a negative count, a non-numeric face or
    // fewer events than the count are refused.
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
        // A refused file leaves no events behind.
        EXPECT_EQ(e.events().size(), c.count);
    }
    WelcomeFaceEvents e;
    EXPECT_FALSE(e.Read(dir.path() + "/missing.txt"));
    // The name has 18 characters and is kept to its first 15.
    ASSERT_TRUE(e.Read(Write("1\nAVERYLONGCHILDNAME\n3\n50\n")));
    EXPECT_EQ(e.events()[0].name, "AVERYLONGCHILDN");
    EXPECT_EQ(e.events()[0].face, 3);
}

// An event fires once the position passes its time. At 150 only the event at 100 fires, and 200
// does not yet fire the event at 200. OnStopped returns the child of the next unfired event to
// face 0.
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
    // Position 1000 fires the two remaining events, so next() stands at 3, past the last, and
    // OnStopped then has nothing to reset.
    e.OnPosition(1000, record);
    EXPECT_EQ(e.next(), 3u);
    set.clear();
    e.OnStopped(record);  // nothing left
    EXPECT_TRUE(set.empty());
    // Reset starts the list again, so the first event fires anew at 101.
    e.Reset();
    e.OnPosition(101, record);
    EXPECT_EQ(set, (std::vector<std::pair<std::string, int>>{{"ECARD", 1}}));
}

}  // namespace
