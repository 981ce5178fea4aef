/*
 * Tests Unfurl both in this process and through real self-running packages. LaunchRecorder serves
 * as the launch program or the player, so each run leaves a record of its arguments, working
 * folder and files. PackageBuilder writes packages field by field, and Cabinet makes cabinets with
 * the gcab tool. Each test checks the exit code, the messages, what the program saw, and that the
 * temporary folder is empty afterwards. SetUp gives each test a private work folder holding "tmp",
 * the record file and, once a cabinet is made, "cabsrc".
 */
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

#include "common/PackageRecords.h"
#include "launcher/Unfurl.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A failed read is reported, but the test goes on with empty bytes.
Bytes ReadAll(const std::string& path) {
    Bytes b;
    EXPECT_TRUE(platform::io::ReadFileBytes(path, b)) << path;
    return b;
}

// An ASSERT in a void helper returns only from this helper, so the test itself goes on after a
// failed write.
void WriteAll(const std::string& path, const Bytes& b) { ASSERT_TRUE(platform::io::WriteFileAtomically(path, b)) << path; }

// The same 64-bit FNV-1a sum that LaunchRecorder writes for each file, as 16 hex digits, so a
// recorded line can be matched against the expected bytes.
std::string Hash(const Bytes& b) {
    uint64_t hash = 1469598103934665603ull;
    for (uint8_t c : b) hash = (hash ^ c) * 1099511628211ull;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// The shell's exit status, or -1 when it did not exit normally.
int Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> List(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

// The canonical path, so that a folder reached through a link compares equal; the input itself
// when realpath fails.
std::string RealPath(const std::string& p) {
    char buffer[PATH_MAX];
    return realpath(p.c_str(), buffer) ? buffer : p;
}

struct Entry {
    std::string name;
    uint32_t kind;
    Bytes payload;
    // -1 lets Build compute the total from header plus payload; any other value is written as it
    // stands.
    int64_t totalOverride = -1;
};

// A package made byte by byte, so that every field can be set wrong on purpose.
struct PackageBuilder {
    // 1000 bytes ahead of the entries, and by default the trailer's first-entry offset points just
    // past them. A test can put the unfurler's own program here to make a package that runs.
    Bytes seed = Bytes(1000, 0x90);
    std::vector<Entry> entries;
    std::string launchName = "setup.exe", launchArgs;
    int64_t countOverride = -1, offsetOverride = -1;
    uint32_t magic = kPackageMagic;

    Bytes Build() const {
        Bytes out = seed;
        for (const auto& e : entries) {
            PACKAGEENTRY h{};
            h.totalSize = e.totalOverride >= 0 ? static_cast<uint32_t>(e.totalOverride)
                                               : static_cast<uint32_t>(sizeof h + e.payload.size());
            h.headerSize = sizeof h;
            h.kind = e.kind;
            // A name as long as the field leaves no NUL and so fails the index check; the header
            // is zeroed, so shorter names are terminated.
            std::memcpy(h.name, e.name.data(), std::min(e.name.size(), sizeof h.name));
            const auto* p = reinterpret_cast<const uint8_t*>(&h);
            out.insert(out.end(), p, p + sizeof h);
            out.insert(out.end(), e.payload.begin(), e.payload.end());
        }
        PACKAGETRAILER t{};
        t.magic = magic;
        std::memcpy(t.launchName, launchName.data(), std::min(launchName.size(), sizeof t.launchName));
        std::memcpy(t.launchArgs, launchArgs.data(), std::min(launchArgs.size(), sizeof t.launchArgs));
        // Overrides of -1 keep the count and offset right; any other value is written as it is, to
        // make packages that fail the checks.
        t.entryCount = countOverride >= 0 ? static_cast<uint32_t>(countOverride) : static_cast<uint32_t>(entries.size());
        t.firstEntryOffset = offsetOverride >= 0 ? static_cast<uint32_t>(offsetOverride) : static_cast<uint32_t>(seed.size());
        const auto* p = reinterpret_cast<const uint8_t*>(&t);
        out.insert(out.end(), p, p + sizeof t);
        return out;
    }
};

class UnfurlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(work_.Create("unfurltest-"));
        temp_ = work_.file("tmp");
        ASSERT_EQ(mkdir(temp_.c_str(), 0700), 0);
        record_ = work_.file("record.txt");
        setenv("LAUNCH_RECORD", record_.c_str(), 1);
        // Every launch through the recorder exits 7, which tells its run apart from the launcher's
        // own codes 2, 3 and 127.
        setenv("LAUNCH_EXIT", "7", 1);
        recorder_ = ReadAll(LAUNCH_RECORDER_PATH);
    }

    // A one-file (or more) MSZIP cabinet made by gcab from the given files.
    Bytes Cabinet(const std::vector<std::pair<std::string, Bytes>>& files) {
        const std::string dir = work_.file("cabsrc");
        // The source folder is made anew for each cabinet, so files of an earlier cabinet never go
        // into it.
        Shell("rm -rf '" + dir + "' && mkdir '" + dir + "'");
        std::string names;
        for (const auto& [name, bytes] : files) {
            WriteAll(dir + "/" + name, bytes);
            names += " '" + name + "'";
        }
        EXPECT_EQ(Shell("cd '" + dir + "' && gcab -cz out.cab" + names + " >/dev/null"), 0);
        return ReadAll(dir + "/out.cab");
    }

    // Unfurls in this process; the messages it gave.
    int Unfurl(const PackageBuilder& package, std::vector<std::string>* messages = nullptr) {
        // Always the same path, so each call overwrites the previous package.
        const std::string path = work_.file("package.exe");
        WriteAll(path, package.Build());
        std::vector<std::string> seen;
        // No player and the default limits, so the package's own launch program runs.
        const int rc = launcher::Unfurl(path, temp_, [&](const std::string& m) { seen.push_back(m); });
        if (messages) *messages = seen;
        return rc;
    }

    std::map<std::string, std::vector<std::string>> Record() {
        std::map<std::string, std::vector<std::string>> lines;
        std::ifstream in(record_);
        for (std::string line; std::getline(in, line);) {
            // Lines are grouped by their first word ("arg", "cwd", "file"), and the rest of each
            // line is kept in order; a missing record file gives an empty map.
            const size_t blank = line.find(' ');
            lines[line.substr(0, blank)].push_back(line.substr(blank + 1));
        }
        return lines;
    }

    platform::io::PrivateTempDir work_;
    std::string temp_, record_;
    Bytes recorder_;
};

TEST_F(UnfurlerTest, ThePackageRunsItsLaunchProgramInTheFolderAndLeavesNothing) {
    const Bytes model(50000, 'm'), data = {1, 2, 3, 4}, odd = {9, 9};
    PackageBuilder p;
    // With the unfurler's program as the seed, the package is itself a program that, when run,
    // reads its own file and finds the trailer at its end.
    p.seed = ReadAll(UNFURLER_PATH);
    // The cabinets' inner names are not used: each file is written under its entry's name.
    p.entries = {{"setup.exe", kPackageKindCabinet, Cabinet({{"inner.bin", recorder_}})},
                 {"data.bin", kPackageKindFile, data},
                 {"Hello model.tjm", kPackageKindCabinet, Cabinet({{"tempcab.cb", model}})},
                 {"odd.bin", 2, odd}};
    p.launchName = "SETUP.EXE";  // found without regard to case
    p.launchArgs = "\"Hello model.tjm\" a.dll";
    // A folder name with a space, so the "/m" argument has to keep the space.
    const std::string folder = work_.file("Mail folder");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string package = folder + "/talk.exe";
    WriteAll(package, p.Build());
    ASSERT_EQ(chmod(package.c_str(), 0755), 0);

    // Without DISPLAY no window opens, and TMPDIR puts the run's own temporary folder under temp_;
    // the exit status 7 comes from the recorder.
    EXPECT_EQ(Shell("env -u DISPLAY TMPDIR='" + temp_ + "' '" + package + "' 2>/dev/null"), 7);
    auto record = Record();
    // The program, the two stored arguments (the quoted one kept whole) and the "/m" folder.
    ASSERT_EQ(record["arg"].size(), 4u);
    const std::string& program = record["arg"][0];
    // Unpacked into the program's own temporary folder in TMPDIR.
    const std::string extracted = program.substr(0, program.rfind('/'));
    const std::string own = extracted.substr(0, extracted.rfind('/'));
    EXPECT_EQ(RealPath(own.substr(0, own.rfind('/'))), RealPath(temp_));
    EXPECT_EQ(own.substr(own.rfind('/') + 1, 6), platform::io::kProcessTempPrefix);
    EXPECT_EQ(extracted.substr(extracted.rfind('/') + 1, 4), "_pok");
    EXPECT_EQ(program.substr(program.rfind('/') + 1), "setup.exe");
    EXPECT_EQ(record["arg"][1], "Hello model.tjm");
    EXPECT_EQ(record["arg"][2], "a.dll");
    EXPECT_EQ(record["arg"][3], "/m" + RealPath(folder) + "/");
    EXPECT_EQ(record["cwd"], std::vector<std::string>{RealPath(extracted)});
    const auto files = record["file"];
    ASSERT_EQ(files.size(), 4u);
    auto file = [&](const std::string& name) {
        for (const auto& f : files)
            if (f.rfind(name + " ", 0) == 0) return f;
        return std::string();
    };
    EXPECT_NE(file("Hello model.tjm").find(Hash(model)), std::string::npos);
    EXPECT_NE(file("data.bin").find(Hash(data)), std::string::npos);
    EXPECT_NE(file("odd.bin").find(Hash(odd)), std::string::npos) << "kinds other than 1 are bytes";
    // The extracted launch program kept its owner-write bit, so it was made 0700.
    EXPECT_NE(file("setup.exe").find(" 700 "), std::string::npos) << file("setup.exe");
    // Nothing is left under temp_, not even the run's own temporary folder.
    EXPECT_TRUE(List(temp_).empty());
}

// A package run killed while its program runs leaves the unpacked package in the run's own
// temporary folder, which the next program's sweep removes.
TEST_F(UnfurlerTest, WhatAKilledRunUnpackedGoesWithTheNextSweep) {
    PackageBuilder p;
    p.seed = ReadAll(UNFURLER_PATH);
    // The program notes its process and sleeps.
    const std::string running = work_.file("running");
    // The pid goes into a ".new" file that is then renamed, so the reader never sees a partly
    // written number; exec keeps that pid for sleep.
    const std::string script = "#!/bin/sh\necho $$ > '" + running + ".new' && mv '" + running + ".new' '" + running +
                               "'\nexec sleep 60\n";
    p.entries = {{"setup.exe", kPackageKindFile, Bytes(script.begin(), script.end())},
                 {"model.tjm", kPackageKindFile, Bytes(100000, 'm')}};
    p.launchName = "setup.exe";
    const std::string package = work_.file("talk.exe");
    WriteAll(package, p.Build());
    ASSERT_EQ(chmod(package.c_str(), 0755), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        // Its own process group, so that kill(-pid) below reaches the unfurler and the program it
        // started alike.
        setpgid(0, 0);
        setenv("TMPDIR", temp_.c_str(), 1);
        unsetenv("DISPLAY");
        execl(package.c_str(), package.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    pid_t program = 0;
    for (int i = 0; i < 1000 && program <= 0; ++i) {
        usleep(10000);
        // Polls for up to 10 seconds; until the file exists, program stays 0.
        std::ifstream(running) >> program;
    }
    kill(-pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_GT(program, 0) << "the package's program did not run";
    for (int i = 0; i < 500 && kill(program, 0) == 0; ++i) usleep(10000);  // (gone with its run)
    ASSERT_FALSE(List(temp_).empty());
    // The run's process is gone, so the sweep removes exactly its one folder.
    EXPECT_EQ(platform::io::SweepDeadTempDirs(temp_, platform::io::kProcessTempPrefix), 1);
    EXPECT_TRUE(List(temp_).empty());
}

TEST_F(UnfurlerTest, TheLastOfTwoProgramsOfTheLaunchNameRuns) {
    PackageBuilder p;
    // The first "setup.exe" is written under its own name, and the second is renamed "setup0.exe";
    // as the later match, the second is the one that runs.
    p.entries = {{"setup.exe", kPackageKindFile, Bytes{'n', 'o'}}, {"setup.exe", kPackageKindCabinet, Cabinet({{"x", recorder_}})}};
    EXPECT_EQ(Unfurl(p), 7);
    auto record = Record();
    ASSERT_FALSE(record["arg"].empty());
    EXPECT_EQ(record["arg"][0].substr(record["arg"][0].rfind('/') + 1), "setup0.exe");
    EXPECT_EQ(record["arg"].back().substr(0, 2), "/m");
    // Both copies are in the folder.
    EXPECT_EQ(record["file"].size(), 2u);
    EXPECT_TRUE(List(temp_).empty());
}

// Played by the desktop's package player: our own player for the launch name runs in the
// package's folder, never the program the package carries; an unknown name runs nothing.
TEST_F(UnfurlerTest, APlayerChoiceRunsOurProgramInsteadOfTheCarriedOne) {
    struct Case {
        const char* launchName;
        int exitCode;
    };
    // PostPlayer.exe matches the player without regard to case, while setup.exe has no player and
    // runs nothing.
    for (const Case& c : {Case{"PostPlayer.exe", 7}, Case{"setup.exe", launcher::kExitCannotLaunch}}) {
        SCOPED_TRACE(c.launchName);
        std::remove(record_.c_str());
        PackageBuilder p;
        p.entries = {{c.launchName, kPackageKindCabinet, Cabinet({{"x", recorder_}})}, {"m.tjm", kPackageKindFile, {1, 2}}};
        p.launchName = c.launchName;
        p.launchArgs = "m.tjm";
        std::vector<std::string> asked, messages;
        const std::string path = work_.file("package.exe");
        WriteAll(path, p.Build());
        const int rc = launcher::Unfurl(
            path, temp_, [&](const std::string& m) { messages.push_back(m); },
            [&](const std::string& name) -> std::string {
                asked.push_back(name);
                // Only postplayer.exe, in any case, maps to a program, which is the recorder.
                return ::strcasecmp(name.c_str(), "postplayer.exe") == 0 ? LAUNCH_RECORDER_PATH : "";
            });
        EXPECT_EQ(rc, c.exitCode);
        // The player is asked once, with the stored launch name in its stored case.
        EXPECT_EQ(asked, std::vector<std::string>{c.launchName});
        auto record = Record();
        if (c.exitCode == 7) {
            // The recorder runs as the player and gets "--" and the one stored file name, with no
            // "/m" argument.
            ASSERT_EQ(record["arg"].size(), 3u);
            EXPECT_EQ(record["arg"][0], LAUNCH_RECORDER_PATH);
            EXPECT_EQ(record["arg"][1], "--");
            EXPECT_EQ(record["arg"][2], "m.tjm");
            EXPECT_EQ(record["cwd"][0].substr(record["cwd"][0].rfind('/') + 1, 4), "_pok");
            for (const auto& f : record["file"])
                if (f.rfind(c.launchName, 0) == 0) {
                    EXPECT_NE(f.find(" 600 "), std::string::npos) << "the carried copy stays unrunnable: " << f;
                }
            EXPECT_TRUE(messages.empty());
        } else {
            // A missing record file means the recorder never ran.
            EXPECT_TRUE(record.empty()) << "nothing ran";
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_NE(messages[0].find("not a player"), std::string::npos) << messages[0];
        }
        EXPECT_TRUE(List(temp_).empty());
    }
}

// Our player takes its options from its own command line only: of what the package stores,
// it gets the play switches, then "--" and names of the package's own files; anything else
// runs nothing and unpacks nothing.
TEST_F(UnfurlerTest, APlayerGetsOnlyThePackagesFileNames) {
    struct Case {
        const char* launchArgs;
        std::vector<std::string> playerArgs;  // empty: refused
        const char* refused;                  // the argument the message names
    };
    // The splitting removes the quotes, and the switches match without regard to case but keep
    // their own case.
    const Case cases[] = {
        {"\"/p\" \"f.ini\" \"m.tjm\" \"s.tps\"", {"/p", "--", "f.ini", "m.tjm", "s.tps"}, ""},
        {"/P /l f.ini m.tjm s.tps", {"/P", "/l", "--", "f.ini", "m.tjm", "s.tps"}, ""},
        {"f.ini m.tjm s.tps --capture victim.txt --at 300", {}, "--capture"},
        {"--data-root /tmp f.ini m.tjm s.tps", {}, "--data-root"},
        {"f.ini /home/user/m.tjm s.tps", {}, "/home/user/m.tjm"},
        {"f.ini ../m.tjm s.tps", {}, "../m.tjm"},
        {"f.ini m.tjm other.tps", {}, "other.tps"},
        {"f.ini m.tjm s.tps /m/tmp/", {}, "/m/tmp/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.launchArgs);
        std::remove(record_.c_str());
        PackageBuilder p;
        p.entries = {{"stillplayer.exe", kPackageKindFile, {1}},
                     {"f.ini", kPackageKindFile, {2}},
                     {"m.tjm", kPackageKindFile, {3}},
                     {"s.tps", kPackageKindFile, {4}}};
        p.launchName = "stillplayer.exe";
        p.launchArgs = c.launchArgs;
        const std::string path = work_.file("package.exe");
        WriteAll(path, p.Build());
        std::vector<std::string> messages;
        const int rc = launcher::Unfurl(
            path, temp_, [&](const std::string& m) { messages.push_back(m); },
            [](const std::string&) -> std::string { return LAUNCH_RECORDER_PATH; });
        auto record = Record();
        if (!c.playerArgs.empty()) {
            EXPECT_EQ(rc, 7);
            ASSERT_FALSE(record["arg"].empty());
            EXPECT_EQ(std::vector<std::string>(record["arg"].begin() + 1, record["arg"].end()), c.playerArgs);
            EXPECT_TRUE(messages.empty());
        } else {
            EXPECT_EQ(rc, launcher::kExitBadPackage);
            EXPECT_TRUE(record.empty()) << "nothing ran";
            ASSERT_EQ(messages.size(), 1u);
            // The message quotes the first refused argument in stored order, such as '--capture'
            // in the third case.
            EXPECT_NE(messages[0].find(std::string("'") + c.refused + "'"), std::string::npos) << messages[0];
        }
        EXPECT_TRUE(List(temp_).empty());
    }
}

// What a package unpacks to is checked from the sizes it states before a byte is written:
// each entry, the whole package and the free space; the message gives the limit.
TEST_F(UnfurlerTest, UnpackingStaysWithinItsLimits) {
    // A cabinet whose one file states 2 GiB - 64 KiB (its CFFILE size field patched).
    Bytes huge = Cabinet({{"z.bin", Bytes(1000, 0)}});
    // Reads a little-endian 32-bit offset from bytes 16 to 19 of the cabinet, then writes
    // 0x7FFF0000 (2147418112) at that offset, low byte first.
    const uint32_t coffFiles = uint32_t(huge[16]) | uint32_t(huge[17]) << 8 | uint32_t(huge[18]) << 16 | uint32_t(huge[19]) << 24;
    for (int i = 0; i < 4; ++i) huge[coffFiles + i] = uint8_t(0x7FFF0000u >> (8 * i));
    // Larger than the stand-in program the package carries.
    const Bytes zeros = Cabinet({{"z.bin", Bytes(1000000, 0)}});
    const auto package = [&](std::vector<Entry> more) {
        PackageBuilder p;
        // Every case carries the recorder as setup.exe, so its size counts toward each package
        // total.
        p.entries = {{"setup.exe", kPackageKindCabinet, Cabinet({{"setup.exe", recorder_}})}};
        p.entries.insert(p.entries.end(), more.begin(), more.end());
        return p;
    };
    const uint64_t kAny = UINT64_MAX;
    struct Case {
        const char* what;
        PackageBuilder package;
        launcher::UnpackLimits limits;
        std::string message;  // empty: it runs
    };
    std::vector<Case> cases;
    // With the default limits, 2147418112 is over the 512 MiB entry limit, which SizeText writes
    // with its MiB.
    cases.push_back({"a cabinet stating 2 GiB", package({{"big.bin", kPackageKindCabinet, huge}}), {},
                     "unpacks to 2147418112 bytes, more than the limit of 536870912 bytes (512 MiB) an entry"});
    cases.push_back({"a cabinet of zeros past the entry limit", package({{"z.bin", kPackageKindCabinet, zeros}}),
                     {999999, kAny}, "'z.bin' unpacks to 1000000 bytes, more than the limit of 999999 bytes an entry"});
    cases.push_back({"a raw entry past the entry limit", package({{"r.bin", kPackageKindFile, Bytes(1000000, 'r')}}),
                     {999999, kAny}, "'r.bin' unpacks to 1000000 bytes"});
    // Each entry of 1000000 bytes passes an entry limit of 1000000, since only more is refused,
    // but together with setup.exe they exceed 1999999.
    cases.push_back({"entries within their limit, a package past its own",
                     package({{"a.bin", kPackageKindCabinet, zeros}, {"b.bin", kPackageKindCabinet, zeros}}),
                     {1000000, 1999999}, "more than the limit of 1999999 bytes a package"});
    {
        std::vector<Entry> many;
        // 255 cabinets plus setup.exe make 256 entries, the most an index takes, stating about 510
        // GiB with no limit to stop them.
        for (int i = 0; i < 255; ++i) many.push_back({"h" + std::to_string(i), kPackageKindCabinet, huge});
        cases.push_back({"more than the free space", package(many), {kAny, kAny}, "bytes free in the temporary folder"});
    }
    // The only case that runs: exit 7 and no message.
    cases.push_back({"within every limit", package({{"z.bin", kPackageKindCabinet, zeros}}), {1000000, kAny}, ""});

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(record_.c_str());
        const std::string path = work_.file("package.exe");
        WriteAll(path, c.package.Build());
        std::vector<std::string> messages;
        const int rc = launcher::Unfurl(path, temp_, [&](const std::string& m) { messages.push_back(m); }, {}, c.limits);
        if (c.message.empty()) {
            EXPECT_EQ(rc, 7);
            EXPECT_TRUE(messages.empty());
        } else {
            EXPECT_EQ(rc, launcher::kExitBadPackage);
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_NE(messages[0].find(c.message), std::string::npos) << messages[0];
            // The refusal comes before extraction, so the recorder never ran.
            EXPECT_TRUE(Record().empty()) << "nothing was unpacked, nothing ran";
        }
        EXPECT_TRUE(List(temp_).empty());
    }
}

TEST_F(UnfurlerTest, UniqueProgramNamesKeepCountingPast32) {
    const std::string dir = work_.file("names");
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    WriteAll(dir + "/Setup.EXE", {});
    WriteAll(dir + "/readme", {});
    EXPECT_EQ(launcher::MakeUniqueExeName(fd, "readme"), "readme") << "only programs get numbers";
    EXPECT_EQ(launcher::MakeUniqueExeName(fd, "new.exe"), "new.exe");
    // An existing "Setup.EXE" gives "Setup0.EXE", with the extension's case kept.
    EXPECT_EQ(launcher::MakeUniqueExeName(fd, "Setup.EXE"), "Setup0.EXE");
    for (int n = 0; n < 40; ++n) WriteAll(dir + "/Setup" + std::to_string(n) + ".EXE", {});
    // With Setup0 to Setup39 present, the count goes on to 40.
    EXPECT_EQ(launcher::MakeUniqueExeName(fd, "Setup.EXE"), "Setup40.EXE");
    close(fd);
}

TEST_F(UnfurlerTest, AProgramThatCannotStartEndsTheRunWithItsFolderRemoved) {
    PackageBuilder p;
    // Three bytes that are not a program. The raw copy is made 0700, and the spawn then fails,
    // which RunAndWait reports as "cannot start".
    p.entries = {{"setup.exe", kPackageKindFile, Bytes{'n', 'o', 't'}}};
    std::vector<std::string> messages;
    EXPECT_EQ(Unfurl(p, &messages), launcher::kExitCannotLaunch);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("cannot start"), std::string::npos);
    EXPECT_TRUE(List(temp_).empty());
}

TEST_F(UnfurlerTest, BadPackagesGiveAMessageAndNoLaunch) {
    const Bytes good = Cabinet({{"setup.exe", recorder_}});
    Bytes twoFiles = Cabinet({{"a", {1}}, {"b", {2}}});
    Bytes corrupt = Cabinet({{"a", Bytes(40000, 'z')}});
    // Eight bytes in the middle of the cabinet are flipped, so it no longer extracts.
    for (size_t i = corrupt.size() / 2; i < corrupt.size() / 2 + 8; ++i) corrupt[i] ^= 0x5A;
    // A header of a cabinet with one folder and no file.
    Bytes noFiles = good;
    noFiles[28] = noFiles[29] = 0;
    // The folder's compression type (after the 36-byte header and two fields) set to 7.
    Bytes unknownCompression = good;
    unknownCompression[42] = 7;
    const auto withSetup = [&](std::vector<Entry> more) {
        PackageBuilder p;
        p.entries = {{"setup.exe", kPackageKindCabinet, good}};
        p.entries.insert(p.entries.end(), more.begin(), more.end());
        return p;
    };
    struct Case {
        const char* what;
        PackageBuilder package;
        int exitCode;
        std::string says = {};  // a part of the message, where the case checks it
    };
    std::vector<Case> cases;
    {
        PackageBuilder p = withSetup({});
        // Any value other than kPackageMagic means there is no trailer.
        p.magic = 0xC11688FE;
        cases.push_back({"wrong magic", p, launcher::kExitMissingData});
    }
    {
        PackageBuilder p = withSetup({});
        // A first-entry offset beyond the start of the trailer, which the index refuses.
        p.offsetOverride = 1000 + 288 + static_cast<int64_t>(good.size()) + 1;
        cases.push_back({"entry 0 past the trailer", p, launcher::kExitBadPackage});
    }
    // A total of 100 bytes, below the size of the entry header.
    cases.push_back({"total smaller than the header", withSetup({{"a.bin", 0, {1, 2}, 100}}), launcher::kExitBadPackage});
    cases.push_back({"entry crossing the trailer", withSetup({{"a.bin", 0, {1, 2}, 288 + 2 + 10}}), launcher::kExitBadPackage});
    {
        PackageBuilder p = withSetup({});
        // One more than the 256 entries an index allows.
        p.countOverride = 257;
        cases.push_back({"count 257", p, launcher::kExitBadPackage});
    }
    {
        PackageBuilder p = withSetup({});
        // Two entries counted but one present, so the second header would begin at the trailer.
        p.countOverride = 2;
        cases.push_back({"count past the entries", p, launcher::kExitBadPackage});
    }
    // Each breaks IsPlainFileName: a folder part, a backslash, an empty name, a dot name or a
    // control character.
    for (const char* name : {"../evil", "sub/x", "a\\b", "", ".", "..", "tab\there"})
        cases.push_back({"bad entry name", withSetup({{name, 0, {1}}}), launcher::kExitBadPackage});
    {
        PackageBuilder p = withSetup({});
        p.launchName = "other.exe";
        cases.push_back({"unknown launch name", p, launcher::kExitBadPackage});
    }
    {
        PackageBuilder p = withSetup({});
        p.launchName = "../setup.exe";
        // Refused as a name before any entry is looked at.
        cases.push_back({"launch name with a folder", p, launcher::kExitBadPackage});
    }
    {
        PackageBuilder p;
        p.entries = {};
        // A package with no entries cannot hold the launch program, so its index is refused.
        cases.push_back({"no entries", p, launcher::kExitBadPackage});
    }
    // CabinetFileSize already refuses these from their headers, before anything is extracted.
    cases.push_back({"cabinet of two files", withSetup({{"two", 1, twoFiles}}), launcher::kExitBadPackage});
    cases.push_back({"cabinet of no file", withSetup({{"none", 1, noFiles}}), launcher::kExitBadPackage});
    cases.push_back({"corrupt MSZIP", withSetup({{"bad", 1, corrupt}}), launcher::kExitBadPackage});
    cases.push_back({"unknown compression", withSetup({{"odd", 1, unknownCompression}}), launcher::kExitBadPackage,
                     "compression type 7 is unknown"});
    // An empty payload has no cabinet header at all.
    cases.push_back({"empty cabinet entry", withSetup({{"empty", 1, {}}}), launcher::kExitBadPackage});
    // The first 60 bytes of a good cabinet, so its headers promise data that is not there.
    cases.push_back({"truncated cabinet", withSetup({{"cut", 1, Bytes(good.begin(), good.begin() + 60)}}), launcher::kExitBadPackage});
    // Neither name ends in ".exe", so the second entry keeps "d.bin" and CopyRaw's exclusive
    // create fails.
    cases.push_back({"a data name twice", withSetup({{"d.bin", 0, {1}}, {"d.bin", 0, {2}}}), launcher::kExitBadPackage});

    for (const auto& c : cases) {
        unlink(record_.c_str());
        std::vector<std::string> messages;
        EXPECT_EQ(Unfurl(c.package, &messages), c.exitCode) << c.what;
        EXPECT_FALSE(messages.empty()) << c.what;
        std::string said;
        for (const std::string& m : messages) said += m + "\n";
        EXPECT_NE(said.find(c.says), std::string::npos) << c.what << ": " << said;
        struct stat st {};
        EXPECT_NE(stat(record_.c_str(), &st), 0) << c.what << ": the launch program ran";
        EXPECT_TRUE(List(temp_).empty()) << c.what;
        EXPECT_EQ(List(work_.path()).size(), 3u) << c.what << ": only tmp, package.exe and cabsrc";
    }

    // Shorter than a trailer.
    const std::string shortFile = work_.file("short.exe");
    // One byte shorter than the 804-byte trailer the index reads.
    WriteAll(shortFile, Bytes(803, 0));
    std::vector<std::string> messages;
    EXPECT_EQ(launcher::Unfurl(shortFile, temp_, [&](const std::string& m) { messages.push_back(m); }),
              launcher::kExitMissingData);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Missing package data"), std::string::npos);
    // A file that cannot be opened also counts as missing data, not as a bad package.
    EXPECT_EQ(launcher::Unfurl(work_.file("absent.exe"), temp_, [](const std::string&) {}), launcher::kExitMissingData);
}

}  // namespace

// The package player's help is the help, on stdout with status 0; no package of that name
// is looked for.
TEST_F(UnfurlerTest, PackagePlayerAnswersItsHelp) {
    for (const char* word : {"--help", "-h"}) {
        const std::string out = work_.file("help.txt"), err = work_.file("help.err");
        // Each spelling of the help runs through the shell, with stdout and stderr in separate
        // files so each can be checked.
        EXPECT_EQ(Shell(std::string("QV_PRESENTER=headless '") + PACKAGEPLAYER_PATH + "' " + word + " >'" + out + "' 2>'" +
                        err + "'"),
                  0)
            << word;
        std::ifstream in(out);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text.rfind("usage: packageplayer PACKAGE\n", 0), 0u) << word << ": " << text;
        EXPECT_EQ(ReadAll(err).size(), 0u) << word;
    }
}
