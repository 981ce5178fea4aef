/*
 * Covers CPackageWriter, which builds a body file via Open, entry adds and the launch name and
 * arguments, then AttachToSeed joins a seed head to that body and a trailer to give the output.
 * Outputs are checked by packagetest::CheckPackage against their source files. Other tests check
 * length and character limits on the texts, that refused calls leave the body unchanged, and that
 * neither the seed nor an older output is overwritten on failure. CabinetTest covers the naming
 * rule and WriteCabinet's stored date, attributes and refusals.
 */
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "exportcontrol/package/Cabinet.h"
#include "exportcontrol/package/PackageWriter.h"
#include "exportcontrol/package/tests/PackageChecker.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"

namespace {

using exportcontrol::CPackageWriter;
using packagetest::CheckPackage;

// A linear congruential step with bits 16 to 23 of each state gives repeatable bytes, so different
// seeds give distinct contents that are hard to compress.
std::vector<uint8_t> Pattern(size_t n, uint32_t seed) {
    std::vector<uint8_t> v(n);
    for (auto& b : v) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 16);
    }
    return v;
}

void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(platform::io::WriteFileAtomically(path, bytes)) << path;
}

void SetLocalTime(const std::string& path, int year, int month, int day, int hour, int minute, int second) {
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // A value of -1 lets mktime work out daylight saving, so the stamp is the wall-clock time
    // given in the local zone.
    t.tm_isdst = -1;
    // The access and modification times are both set to the same instant.
    const struct timespec when[2] = {{mktime(&t), 0}, {mktime(&t), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), when, 0), 0);
}

class PackageWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.Create("pkgtest-"));
        seed_ = dir_.file("unfurler.exe");
        Write(seed_, Pattern(3000, 1));
        player_ = dir_.file("postplayer.exe");
        Write(player_, Pattern(20000, 2));
        model_ = dir_.file("Hello model.tjm");
        Write(model_, std::vector<uint8_t>(70000, 7));  // compresses: more than one MSZIP block
        script_ = dir_.file("_qvpk1224.tps");
        Write(script_, Pattern(500, 3));
        // A fixed local date lets the checker compare the stored DOS stamp with a known write
        // time.
        SetLocalTime(model_, 2004, 1, 1, 12, 0, 0);
        ASSERT_EQ(chmod(script_.c_str(), 0444), 0);  // read-only travels as the read-only attribute
    }
    void TearDown() override { chmod(script_.c_str(), 0644); }

    platform::io::PrivateTempDir dir_;
    std::string seed_, player_, model_, script_;
};

TEST_F(PackageWriterTest, ThreeCabinetEntriesMakeTheLayoutThatTheCheckerAccepts) {
    CPackageWriter writer;
    const std::string body = dir_.file("text.pok"), output = dir_.file("talk.exe");
    ASSERT_TRUE(writer.Open(body, dir_.path())) << writer.error();
    // Entries are added in launch order: the player, then the model, then the script.
    for (const auto& source : {player_, model_, script_}) ASSERT_TRUE(writer.AddCabinetEntry(source)) << writer.error();
    ASSERT_TRUE(writer.SetLaunchName("postplayer.exe"));
    ASSERT_TRUE(writer.SetLaunchArgs("\"Hello model.tjm\" \"_qvpk1224.tps\""));
    // The true flag removes the body file once it is attached, as checked below.
    ASSERT_TRUE(writer.AttachToSeed(output, seed_, true)) << writer.error();
    writer.Close();

    const auto checked = CheckPackage(output, 3000,
                                      {{"postplayer.exe", player_}, {"Hello model.tjm", model_}, {"_qvpk1224.tps", script_}},
                                      dir_.path());
    for (const auto& p : checked.problems) ADD_FAILURE() << p;
    EXPECT_EQ(checked.launchName, "postplayer.exe");
    EXPECT_EQ(checked.launchArgs, "\"Hello model.tjm\" \"_qvpk1224.tps\"");
    struct stat st {};
    ASSERT_EQ(stat(output.c_str(), &st), 0);
    // The output must be executable by its owner, and neither the body nor a ".partial" sibling
    // may remain.
    EXPECT_TRUE(st.st_mode & S_IXUSR);
    EXPECT_NE(stat(body.c_str(), &st), 0) << "the body file is deleted";
    EXPECT_NE(stat((output + ".partial").c_str(), &st), 0);
}

TEST_F(PackageWriterTest, AnEmptyBodyIsTheSeedAndATrailer) {
    CPackageWriter writer;
    ASSERT_TRUE(writer.Open(dir_.file("text.pok"), dir_.path()));
    // Nothing is added, so the package is the 3000-byte seed followed by only the trailer.
    ASSERT_TRUE(writer.AttachToSeed(dir_.file("empty.exe"), seed_, false));
    writer.Close();
    const auto checked = CheckPackage(dir_.file("empty.exe"), 3000, {}, dir_.path());
    EXPECT_TRUE(checked.problems.empty());
    struct stat st {};
    EXPECT_EQ(stat(dir_.file("text.pok").c_str(), &st), 0) << "kept without the delete flag";
}

// Each case opens a fresh writer on the same body, adds one entry, snapshots the body and then
// makes one failing call; the body bytes must not change.
TEST_F(PackageWriterTest, TextsThatDoNotFitAreRefusedBeforeTheFileChanges) {
    struct Case {
        const char* what;
        std::string launchName, launchArgs, entrySource;
    };
    const std::vector<Case> cases = {
        {"launch name of 264", std::string(260, 'a') + ".exe", "", ""},
        {"launch name with a folder", "sub/post.exe", "", ""},
        {"launch name with a quote", "po\"st.exe", "", ""},
        {"launch name with a tab", "po\tst.exe", "", ""},
        {"empty launch name", "", "", ""},
        {"launch arguments of 264", "p.exe", std::string(264, 'a'), ""},
        {"launch arguments with a line feed", "p.exe", "\"a\"\n\"b\"", ""},
        {"a missing source", "p.exe", "", dir_.file("missing.tjm")},
    };
    for (const auto& c : cases) {
        CPackageWriter writer;
        ASSERT_TRUE(writer.Open(dir_.file("text.pok"), dir_.path()));
        ASSERT_TRUE(writer.AddCabinetEntry(model_));
        std::vector<uint8_t> before;
        ASSERT_TRUE(platform::io::ReadFileBytes(dir_.file("text.pok"), before));
        bool ok = true;
        // A source selects AddCabinetEntry, otherwise non-empty arguments select SetLaunchArgs,
        // and otherwise the launch name is set; this is why the empty-name case reaches
        // SetLaunchName.
        if (!c.entrySource.empty())
            ok = writer.AddCabinetEntry(c.entrySource);
        else if (!c.launchArgs.empty())
            ok = writer.SetLaunchArgs(c.launchArgs);
        else
            ok = writer.SetLaunchName(c.launchName);
        EXPECT_FALSE(ok) << c.what;
        EXPECT_FALSE(writer.error().empty()) << c.what;
        std::vector<uint8_t> after;
        ASSERT_TRUE(platform::io::ReadFileBytes(dir_.file("text.pok"), after));
        EXPECT_EQ(before, after) << c.what;
    }
    // The longest texts that fit are taken.
    CPackageWriter writer;
    ASSERT_TRUE(writer.Open(dir_.file("text.pok"), dir_.path()));
    // Worked limits: 259 characters plus ".exe" is 263 and fits, while 264 is refused; arguments
    // fit at 263 and are refused at 264.
    EXPECT_TRUE(writer.SetLaunchName(std::string(259, 'a') + ".exe"));
    EXPECT_TRUE(writer.SetLaunchArgs(std::string(263, 'a')));
    // An entry name of 275 characters fits and 276 does not, matching a 276-byte name field that
    // keeps room for a terminating zero.
    EXPECT_TRUE(writer.InsertEntry(model_, std::string(275, 'n')));
    EXPECT_FALSE(writer.InsertEntry(model_, std::string(276, 'n')));
}

TEST_F(PackageWriterTest, APackageNeverReplacesItsSeedAndAFailureLeavesTheOldOutput) {
    CPackageWriter writer;
    ASSERT_TRUE(writer.Open(dir_.file("text.pok"), dir_.path()));
    ASSERT_TRUE(writer.AddCabinetEntry(model_));
    // The output path equals the seed path, so the attach is refused and the seed keeps its 3000
    // original bytes.
    EXPECT_FALSE(writer.AttachToSeed(seed_, seed_, false));
    std::vector<uint8_t> seed;
    ASSERT_TRUE(platform::io::ReadFileBytes(seed_, seed));
    EXPECT_EQ(seed, Pattern(3000, 1));
    Write(dir_.file("old.exe"), {1, 2, 3});
    // The seed is missing, so the attach fails and the existing old.exe keeps its three bytes.
    EXPECT_FALSE(writer.AttachToSeed(dir_.file("old.exe"), dir_.file("no-seed"), false));
    std::vector<uint8_t> old;
    ASSERT_TRUE(platform::io::ReadFileBytes(dir_.file("old.exe"), old));
    EXPECT_EQ(old, (std::vector<uint8_t>{1, 2, 3}));
}

TEST(CabinetTest, TheCabinetNameTakesTheExtensionCab) {
    const struct {
        const char* path;
        const char* cabinet;
    } cases[] = {
        {"/d/x.zip", "/d/x.cab"}, {"/d/x", "/d/x.cab"}, {"/d.v/x", "/d.v/x.cab"},
        {"/d/a.b.c", "/d/a.b.cab"}, {"x.CAB", "x.cab"}, {"/d/.hidden", "/d/.hidden.cab"},
    };
    for (const auto& c : cases) EXPECT_EQ(exportcontrol::CabinetFileName(c.path), c.cabinet) << c.path;
}

TEST(CabinetTest, PackCabWritesACabinetThatGcabListsWithTheStoredStamp) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("cabtest-"));
    const std::string source = dir.file("card.mht");
    Write(source, Pattern(100000, 9));
    // 1971 falls before the 1980 DOS epoch, so the expected date is year 0, month 1, day 1, which
    // is 33, with time 0.
    SetLocalTime(source, 1971, 6, 1, 10, 0, 0);  // before DOS dates begin: stored as 1 January 1980
    std::string written, error;
    // The inner name "Card.mht" differs in case from the source file, and the last argument
    // receives the path actually written, x.cab rather than x.zip.
    ASSERT_TRUE(exportcontrol::WriteCabinet(dir.file("x.zip"), "Card.mht", source, &error, &written)) << error;
    EXPECT_EQ(written, dir.file("x.cab"));
    std::string listing;
    EXPECT_EQ(packagetest::RunCommand("gcab -l '" + written + "'", &listing), 0);
    EXPECT_NE(listing.find("Card.mht"), std::string::npos) << listing;
    EXPECT_EQ(packagetest::RunCommand("cabextract -q -t '" + written + "' >/dev/null 2>&1"), 0);
    std::vector<uint8_t> cab;
    ASSERT_TRUE(platform::io::ReadFileBytes(written, cab));
    packagetest::CabinetFileInfo info;
    ASSERT_TRUE(packagetest::ReadCabinetInfo(cab, info));
    EXPECT_EQ(info.setId, 12345);
    EXPECT_EQ(info.date, (0 << 9) | (1 << 5) | 1);
    EXPECT_EQ(info.time, 0);
    // 0x20 is the DOS archive attribute, expected for a writable source.
    EXPECT_EQ(info.attributes, 0x20);
}

TEST(CabinetTest, MissingOrUnfitSourcesWriteNothing) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("cabtest-"));
    Write(dir.file("a.txt"), {1});
    const struct {
        std::string source, inner;
    } cases[] = {{dir.file("missing"), "a"}, {dir.path(), "a"}, {dir.file("a.txt"), "sub/a"}, {dir.file("a.txt"), ""}};
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(exportcontrol::WriteCabinet(dir.file("out.cab"), c.inner, c.source, &error)) << c.source;
        EXPECT_FALSE(error.empty());
        struct stat st {};
        EXPECT_NE(stat(dir.file("out.cab").c_str(), &st), 0);
    }
}

}  // namespace
