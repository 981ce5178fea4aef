/*
 * Exercises PackExe, ExportFrame and PackCAB against a private temporary install of dummy players,
 * a seed head, a model and a script. Success tests build a package and read it back through
 * packagetest::CheckPackage, or through SplitEntries, which cuts the package into per-entry
 * cabinets for cabextract to open. Failure tests check that the call returns false with a message,
 * that no output file appears, and that none of the known working files remain in the temp folder.
 * FrameInputs gives each ExportFrame test a baseline that it then adjusts.
 */
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "exportcontrol/package/PackageMethods.h"
#include "exportcontrol/package/tests/PackageChecker.h"
#include "platform/io/FileIO.h"
#include "platform/io/IniFile.h"
#include "platform/io/TempDir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Serves as the script copier: it reads the whole source and then writes it atomically, returning
// false if either step fails.
bool CopyBytes(const std::string& from, const std::string& to) {
    Bytes b;
    return platform::io::ReadFileBytes(from, b) && platform::io::WriteFileAtomically(to, b);
}

class PackageMethodsTest : public ::testing::Test {
protected:
    // Every test starts with install, tmp, a model whose name holds a blank and a script, all
    // under a fresh private folder.
    void SetUp() override {
        ASSERT_TRUE(dir_.Create("pkgmethods-"));
        install_ = dir_.file("install");
        temp_ = dir_.file("tmp");
        ASSERT_EQ(mkdir(install_.c_str(), 0700), 0);
        ASSERT_EQ(mkdir(temp_.c_str(), 0700), 0);
        // The seed is the package head; its 2048-byte size is later passed to CheckPackage as the
        // length of the head.
        seed_ = Bytes(2048, 0xCC);
        Put(install_ + "/unfurler.exe", seed_);
        Put(install_ + "/postplayer.exe", Bytes(5000, 'p'));
        Put(install_ + "/stillplayer.exe", Bytes(6000, 's'));
        model_ = dir_.file("Hello model.tjm");
        script_ = dir_.file("greeting.tps");
        Put(model_, Bytes(1000, 'm'));
        Put(script_, Bytes(500, 't'));
    }
    void Put(const std::string& path, const Bytes& b) { ASSERT_TRUE(platform::io::WriteFileAtomically(path, b)); }
    // Checks only the five working names a build may leave in the temp folder; any other stray
    // file goes unnoticed.
    bool TempIsEmpty() {
        Bytes ignored;
        for (const char* n : {"text.pok", "tempcab.cab", "_qvpk1224.tps", "_qvzopk.tps", "_qvzopk.ini"})
            if (platform::io::ReadFileBytes(temp_ + "/" + n, ignored)) return false;
        return true;
    }

    // A frame package of the fixture's install, model and script with the layout `content`.
    exportcontrol::ExportFrameInputs FrameInputs(const std::string& content) const {
        exportcontrol::ExportFrameInputs in;
        in.installFolder = install_;
        in.model = model_;
        in.script = script_;
        in.tempFolder = temp_;
        in.copyScript = CopyBytes;
        in.contentName = content;
        return in;
    }
    // Defined below the tests; it needs dir_ because the Python script runs inside that folder.
    std::vector<std::string> SplitEntries(const std::string& package);

    platform::io::PrivateTempDir dir_;
    std::string install_, temp_, model_, script_;
    Bytes seed_;
};

// PackExe should store the player, the model and the script copy, and quote every launch argument
// because the model name holds a blank.
TEST_F(PackageMethodsTest, PackExeQuotesEachFileName) {
    exportcontrol::PackExeInputs in{install_, model_, script_, temp_, CopyBytes};
    std::string error;
    ASSERT_TRUE(exportcontrol::PackExe(in, dir_.file("talk.exe"), &error)) << error;
    // This file has the script's 500 bytes but is freshly written, so it gives the expected
    // content of the copy the packer stores as _qvpk1224.tps.
    Put(dir_.file("expected.tps"), Bytes(500, 't'));
    const auto checked = packagetest::CheckPackage(dir_.file("talk.exe"), seed_.size(),
                                                   {{"postplayer.exe", install_ + "/postplayer.exe"},
                                                    {"Hello model.tjm", model_},
                                                    {"_qvpk1224.tps", dir_.file("expected.tps")}},
                                                   dir_.path());
    for (const auto& p : checked.problems) {
        if (p.find("stored date") == std::string::npos) ADD_FAILURE() << p;  // the copy is made at build time
    }
    EXPECT_EQ(checked.launchName, "postplayer.exe");
    // Each name is quoted separately; "Hello model.tjm" unquoted would split into two arguments.
    EXPECT_EQ(checked.launchArgs, "\"Hello model.tjm\" \"_qvpk1224.tps\"");
    EXPECT_TRUE(TempIsEmpty());
}

// Each case fails at a different point, yet all must return false with a message and leave neither
// talk.exe nor temp leftovers.
TEST_F(PackageMethodsTest, PackExeFailuresLeaveNoOutput) {
    const struct {
        const char* what;
        std::string model;
        bool copies;
    } cases[] = {
        {"script not copied", model_, false},
        {"missing model", dir_.file("absent.tjm"), true},
        {"quote in the model name", dir_.file("a\"b.tjm"), true},
    };
    // The file with a quote in its name exists, so that case can fail only because of the quote,
    // not because the model is missing.
    Put(dir_.file("a\"b.tjm"), {1});
    for (const auto& c : cases) {
        // Wrapping CopyBytes in ScriptCopier gives both branches of the conditional one type; the
        // lambda stands for a copy that always fails.
        exportcontrol::PackExeInputs in{install_, c.model, script_, temp_,
                                        c.copies ? exportcontrol::ScriptCopier(CopyBytes)
                                                 : [](const std::string&, const std::string&) { return false; }};
        std::string error;
        EXPECT_FALSE(exportcontrol::PackExe(in, dir_.file("talk.exe"), &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        struct stat st {};
        EXPECT_NE(stat(dir_.file("talk.exe").c_str(), &st), 0) << c.what;
        EXPECT_TRUE(TempIsEmpty()) << c.what;
    }
}

// A missing player or package head is named, and nothing is written.
TEST_F(PackageMethodsTest, AMissingInstallPieceIsNamed) {
    const struct {
        bool frame;  // ExportFrame, else PackExe
        const char* removed;
        std::string message;
    } cases[] = {
        {false, "postplayer.exe", "PackExe: the install folder '" + install_ + "' has no postplayer.exe (the player the package carries)"},
        {false, "unfurler.exe", "PackExe: the install folder '" + install_ + "' has no unfurler.exe (the package's head)"},
        {true, "stillplayer.exe", "ExportFrame: the install folder '" + install_ + "' has no stillplayer.exe (the player the package carries)"},
    };
    for (const auto& c : cases) {
        // The piece is moved aside rather than deleted, so the fixture's install can be restored
        // for the next case.
        const std::string path = install_ + "/" + c.removed, aside = dir_.file("aside");
        ASSERT_EQ(rename(path.c_str(), aside.c_str()), 0) << c.removed;
        std::string error;
        const std::string output = dir_.file("talk.exe");
        const bool made = c.frame ? exportcontrol::ExportFrame(FrameInputs({}), output, &error)
                                  : exportcontrol::PackExe({install_, model_, script_, temp_, CopyBytes}, output, &error);
        EXPECT_FALSE(made) << c.removed;
        // The whole message is compared, including the install path and the role of the piece in
        // parentheses.
        EXPECT_EQ(error, c.message);
        struct stat st {};
        EXPECT_NE(stat(output.c_str(), &st), 0) << c.removed;
        EXPECT_TRUE(TempIsEmpty()) << c.removed;
        // The restore runs even when the expectations above fail; an ASSERT here stops the loop if
        // the install cannot be rebuilt.
        ASSERT_EQ(rename(aside.c_str(), path.c_str()), 0);
    }
}

// The names of the package's entries in order; each entry's cabinet is left beside it as
// "e-<name>".
std::vector<std::string> PackageMethodsTest::SplitEntries(const std::string& package) {
    std::string listing;
    // The script reads the last 804 bytes as the trailer, then takes the entry count and the first
    // entry offset from bytes 796 to 804 as little-endian 32-bit values. For each entry it reads a
    // 32-bit size at the offset and a name from offset+12 up to the first zero byte, within
    // offset+288. It then writes bytes offset+288 to offset+size as the entry's cabinet, prints
    // the name and moves on by size.
    EXPECT_EQ(packagetest::RunCommand("cd '" + dir_.path() + "' && python3 -c \"import struct,sys;d=open('" + package +
                                          "','rb').read();"
                                          "t=d[-804:];n,o=struct.unpack('<II',t[796:804]);\nfor i in range(n):\n"
                                          " s=struct.unpack('<I',d[o:o+4])[0];nm=d[o+12:o+288].split(b'\\\\0')[0].decode();"
                                          "open('e-'+nm,'wb').write(d[o+288:o+s]);print(nm);o+=s\"",
                                      &listing),
              0);
    std::vector<std::string> names;
    // Every print ends in a newline, so each name ends where its newline does and no trailing
    // piece is missed.
    for (size_t at = 0, end; (end = listing.find('\n', at)) != std::string::npos; at = end + 1)
        names.push_back(listing.substr(at, end - at));
    return names;
}

// A panel content header whose image names are padded with blanks.
Bytes ContentFile(const char* first, const char* second) {
    Bytes b(120, 0);
    std::memset(b.data() + 48, ' ', 24);
    std::memcpy(b.data() + 48, first, std::strlen(first));
    std::memcpy(b.data() + 60, second, std::strlen(second));
    return b;
}

// It checks the entry order, the launch switch "/p" for autoPlay, and the keys and values of the
// description ini stored in the _qvzopk.ini cabinet.
TEST_F(PackageMethodsTest, ExportFrameCarriesTheFrameAndItsDescription) {
    const std::string frames = dir_.file("frames");
    ASSERT_EQ(mkdir(frames.c_str(), 0700), 0);
    Put(frames + "/wood.cnt", ContentFile("wood1", "wood2"));
    Put(frames + "/wood1.bmp", {1});
    Put(frames + "/wood2.bmp", {2});
    Put(frames + "/wood.rgn", {3});
    exportcontrol::ExportFrameInputs in = FrameInputs(frames + "/wood.cnt");
    in.regionName = frames + "/wood.rgn";
    in.imageType = "BMP";
    in.fontName = "MS Shell Dlg";
    in.fontSize = 160;
    in.backColor = 0x80000005;
    in.fpScale = 1.5f;
    in.autoPlay = 1;
    std::string error;
    ASSERT_TRUE(exportcontrol::ExportFrame(in, dir_.file("frame.exe"), &error)) << error;
    // The two images are found from the names in wood.cnt plus the BMP image type; the region
    // follows them because regionName is set.
    const std::vector<std::string> names = {"Hello model.tjm", "_qvzopk.tps", "_qvzopk.ini", "stillplayer.exe",
                                            "wood.cnt", "wood1.bmp", "wood2.bmp", "wood.rgn"};
    // No expected entries are passed, so only the layout, the trailer and the launch texts are
    // checked here.
    const auto checked = packagetest::CheckPackage(dir_.file("frame.exe"), seed_.size(), {}, dir_.path());
    EXPECT_EQ(checked.launchName, "stillplayer.exe");
    EXPECT_EQ(checked.launchArgs, "\"/p\" \"_qvzopk.ini\" \"Hello model.tjm\" \"_qvzopk.tps\"");
    // The description, taken out of its cabinet.
    EXPECT_EQ(SplitEntries("frame.exe"), names);
    ASSERT_EQ(packagetest::RunCommand("cd '" + dir_.path() + "' && cabextract -q -d out e-_qvzopk.ini >/dev/null"), 0);
    platform::io::IniFile ini;
    // Inside its cabinet the description is stored as tempcab.cb, not under the entry name.
    ASSERT_TRUE(ini.Load(dir_.path() + "/out/tempcab.cb"));
    // The key order is compared exactly, not just the set of keys.
    EXPECT_EQ(ini.Keys("info"), (std::vector<std::string>{"content", "rgn", "mask", "image", "fontname", "fontsize",
                                                           "fontstyle", "background", "foreground", "transparent", "link",
                                                           "fitframe", "frameangle", "FP_ROTATE", "FP_SCALE",
                                                           "FP_TRANSLATEX", "FP_TRANSLATEY"}));
    EXPECT_EQ(ini.GetString("info", "content"), "wood.cnt");
    EXPECT_EQ(ini.GetString("info", "mask"), "");
    EXPECT_EQ(ini.GetString("info", "image"), "BMP");
    // The colour is compared with its value as a long.
    EXPECT_EQ(ini.GetString("info", "background"), std::to_string(static_cast<long>(0x80000005)));
    // to_string of a float gives six decimals, so 1.5 reads "1.500000".
    EXPECT_EQ(ini.GetString("info", "FP_SCALE"), "1.500000");
    EXPECT_TRUE(TempIsEmpty());

    // Without the switches the arguments are the three names alone.
    in.autoPlay = 0;
    ASSERT_TRUE(exportcontrol::ExportFrame(in, dir_.file("frame.exe"), &error)) << error;
    // autoPlay 0 drops the leading "/p" and leaves the three quoted names.
    EXPECT_EQ(packagetest::CheckPackage(dir_.file("frame.exe"), seed_.size(), {}, dir_.path()).launchArgs,
              "\"_qvzopk.ini\" \"Hello model.tjm\" \"_qvzopk.tps\"");
}

// The layout's texts (the frame's title) live in the ini of the layout's name beside it:
// the package carries that ini when the frame has one, under its own name.
TEST_F(PackageMethodsTest, ExportFrameCarriesTheLayoutTexts) {
    const std::string frames = dir_.file("frames");
    ASSERT_EQ(mkdir(frames.c_str(), 0700), 0);
    Put(frames + "/oval.cnt", ContentFile("oval1", "oval2"));
    Put(frames + "/oval1.jpg", {1});
    Put(frames + "/oval2.jpg", {2});
    const std::string texts = "[FrameInfo]\nctitle_text=With love\n";
    // The same output is built twice, first without and then with oval.ini; the second build
    // overwrites the first, and after it e-oval.ini exists for the extraction below.
    for (const bool withTexts : {false, true}) {
        if (withTexts) Put(frames + "/oval.ini", Bytes(texts.begin(), texts.end()));
        exportcontrol::ExportFrameInputs in = FrameInputs(frames + "/oval.cnt");
        std::string error;
        ASSERT_TRUE(exportcontrol::ExportFrame(in, dir_.file("oval.exe"), &error)) << error;
        std::vector<std::string> names = {"Hello model.tjm", "_qvzopk.tps", "_qvzopk.ini", "stillplayer.exe",
                                          "oval.cnt", "oval1.jpg", "oval2.jpg"};
        if (withTexts) names.push_back("oval.ini");
        EXPECT_EQ(SplitEntries("oval.exe"), names) << withTexts;
    }
    ASSERT_EQ(packagetest::RunCommand("cd '" + dir_.path() + "' && cabextract -q -d texts e-oval.ini >/dev/null"), 0);
    Bytes carried;
    ASSERT_TRUE(platform::io::ReadFileBytes(dir_.path() + "/texts/tempcab.cb", carried));
    // The texts file is carried byte for byte, again named tempcab.cb inside its cabinet.
    EXPECT_EQ(std::string(carried.begin(), carried.end()), texts);
    EXPECT_TRUE(TempIsEmpty());
}

TEST_F(PackageMethodsTest, FrameContentThatCannotBeUsedIsRefusedBeforeAnythingIsWritten) {
    const struct {
        const char* what;
        Bytes content;
    } cases[] = {
        {"71 bytes", Bytes(71, 'a')},
        {"image name with a folder", ContentFile("../x", "b")},
        {"image name with a slash", ContentFile("a/b", "c")},
        {"empty image name", ContentFile("", "c")},
    };
    for (const auto& c : cases) {
        Put(dir_.file("bad.cnt"), c.content);
        exportcontrol::ExportFrameInputs in = FrameInputs(dir_.file("bad.cnt"));
        std::string error;
        EXPECT_FALSE(exportcontrol::ExportFrame(in, dir_.file("frame.exe"), &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        struct stat st {};
        EXPECT_NE(stat(dir_.file("frame.exe").c_str(), &st), 0) << c.what;
        EXPECT_TRUE(TempIsEmpty()) << c.what;
    }
}

// Two entries of one name would make a package the launcher refuses as damaged: the
// build refuses it first, and writes nothing.
TEST_F(PackageMethodsTest, EntriesOfOneNameAreRefusedBeforeAnythingIsWritten) {
    const std::string frames = dir_.file("frames");
    ASSERT_EQ(mkdir(frames.c_str(), 0700), 0);
    const struct {
        const char* what;
        const char* first;
        const char* second;
        const char* region;
    } cases[] = {
        {"both images of one name", "wood1", "wood1", nullptr},
        {"a region named like an image", "wood1", "wood2", "wood1.bmp"},
        {"a region named like the content, in another case", "wood1", "wood2", "WOOD.CNT"},
    };
    for (const auto& c : cases) {
        Put(frames + "/wood.cnt", ContentFile(c.first, c.second));
        Put(frames + "/" + c.first + ".bmp", {1});
        Put(frames + "/" + c.second + ".bmp", {2});
        exportcontrol::ExportFrameInputs in = FrameInputs(frames + "/wood.cnt");
        in.imageType = "BMP";
        if (c.region) {
            // The region lives in its own folder so it does not overwrite the frame files; EEXIST
            // is tolerated because the later cases reuse that folder.
            ASSERT_EQ(mkdir(dir_.file("other").c_str(), 0700) == 0 || errno == EEXIST, true);
            Put(dir_.file(std::string("other/") + c.region), {3});
            in.regionName = dir_.file(std::string("other/") + c.region);
        }
        std::string error;
        EXPECT_FALSE(exportcontrol::ExportFrame(in, dir_.file("frame.exe"), &error)) << c.what;
        EXPECT_NE(error.find("two entries are named"), std::string::npos) << c.what << ": " << error;
        struct stat st {};
        EXPECT_NE(stat(dir_.file("frame.exe").c_str(), &st), 0) << c.what;
        EXPECT_TRUE(TempIsEmpty()) << c.what;
    }
}

// A name inside a cabinet is one plain file name: "." and ".." cannot be extracted.
TEST_F(PackageMethodsTest, PackCabRefusesNamesThatAreNotPlainFileNames) {
    // The empty name and both slash kinds are refused too, each with a message naming a plain file
    // name.
    for (const char* name : {".", "..", "", "a/b", "a\\b"}) {
        std::string error;
        EXPECT_FALSE(exportcontrol::PackCAB(model_, name, dir_.file("x.cab"), &error)) << name;
        EXPECT_NE(error.find("plain file name"), std::string::npos) << name << ": " << error;
        struct stat st {};
        EXPECT_NE(stat(dir_.file("x.cab").c_str(), &st), 0) << name;
    }
}

TEST_F(PackageMethodsTest, PackCabReplacesTheExtension) {
    std::string error;
    // The output is given as x.zip, but the cabinet is expected at x.cab, where gcab must list the
    // inner name.
    ASSERT_TRUE(exportcontrol::PackCAB(model_, "card.mht", dir_.file("x.zip"), &error)) << error;
    std::string listing;
    EXPECT_EQ(packagetest::RunCommand("gcab -l '" + dir_.file("x.cab") + "'", &listing), 0);
    EXPECT_NE(listing.find("card.mht"), std::string::npos);
}

}  // namespace
