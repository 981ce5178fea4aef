// The frame package's [info] section: good values, and every value that must be refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "tools/stillplayer/FramePackageInfo.h"

namespace stillplayer {
namespace {

namespace fs = std::filesystem;

// Each test gets a folder of its own under the system temporary folder, named with the process id,
// holding the three files kGood names. Beside it is an "outside" folder with evil.cnt, so the
// escaping names in the refusal cases point at a file that really exists and must be refused for
// their form, not for being absent.
class FramePackageInfoTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("stillplayer-info-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        // The contents are a single byte; the tests check only the paths the reader resolves, not
        // what the files hold.
        for (const char* name : {"f1.cnt", "f1.rgn", "f1_m.jpg"}) std::ofstream(folder_ / name) << "x";
        fs::create_directories(folder_.parent_path() / "outside");
        std::ofstream(folder_.parent_path() / "outside" / "evil.cnt") << "x";
    }
    void TearDown() override {
        fs::remove_all(folder_);
        fs::remove_all(folder_.parent_path() / "outside");
    }
    // Every call overwrites the same .ini inside folder_, so the names in the text resolve against
    // that folder and each case reads the text it was just given.
    std::string Write(const std::string& text) {
        const std::string path = (folder_ / "_qvzopk.ini").string();
        std::ofstream(path) << text;
        return path;
    }
    fs::path folder_;
};

// A complete valid section: rgn is given in upper case while the file on disk is f1.rgn, link is
// left empty, and the FP_ values include a negative one and fractional ones.
const char* const kGood =
    "[info]\ncontent=f1.cnt\nrgn=F1.RGN\nmask=f1_m.jpg\nimage=jpg\nfontname=DejaVu Sans\nfontsize=140\nfontstyle=1\n"
    "background=255\nforeground=65536\ntransparent=0\nlink=\nfitframe=0\nframeangle=0\nFP_ROTATE=10.500000\n"
    "FP_SCALE=1.500000\nFP_TRANSLATEX=-4.000000\nFP_TRANSLATEY=6.250000\n";

TEST_F(FramePackageInfoTest, ReadsTheFrameFromItsOwnFolder) {
    FramePackageInfo info;
    std::string why;
    ASSERT_TRUE(ReadFramePackageInfo(Write(kGood), info, &why)) << why;
    EXPECT_EQ(info.player.content, (folder_ / "f1.cnt").string());
    EXPECT_EQ(info.player.region, (folder_ / "f1.rgn").string());  // found without regard to case
    EXPECT_EQ(info.player.mask, (folder_ / "f1_m.jpg").string());
    // image=jpg comes back as an extension with its dot.
    EXPECT_EQ(info.player.imageType, ".jpg");
    EXPECT_EQ(info.player.fontName, "DejaVu Sans");
    EXPECT_EQ(info.player.fontSize, 140);
    EXPECT_EQ(info.player.fontStyle, 1);
    EXPECT_EQ(info.player.background, 255);
    EXPECT_EQ(info.player.foreground, 65536);
    EXPECT_EQ(info.player.transparent, 0);
    EXPECT_FLOAT_EQ(info.edit.rotate, 10.5f);
    EXPECT_FLOAT_EQ(info.edit.scale, 1.5f);
    EXPECT_FLOAT_EQ(info.edit.translateX, -4);
    EXPECT_FLOAT_EQ(info.edit.translateY, 6.25f);
}

TEST_F(FramePackageInfoTest, RefusesWhatCannotBeUsed) {
    struct Case {
        const char* what;
        const char* replace;  // a line of kGood's to change ("key=" prefix)
        const char* with;
        const char* reason;   // a part of the error
    } const cases[] = {
        {"a parent folder", "content=", "content=../outside/evil.cnt", "not a plain file name"},
        {"a sub-folder", "rgn=", "rgn=sub/f1.rgn", "not a plain file name"},
        {"a backslash path", "mask=", "mask=..\\\\outside\\\\evil.cnt", "not a plain file name"},
        {"an absolute path", "content=", "content=/etc/passwd", "not a plain file name"},
        {"a dot-dot name", "content=", "content=..", "not a plain file name"},
        {"a missing file", "mask=", "mask=f2_m.jpg", "missing"},
        {"no layout", "content=", "content=", "no frame layout"},
        {"a size with letters", "fontsize=", "fontsize=12px", "fontsize"},
        {"an over-long number", "background=", "background=99999999999", "background"},
        {"a scale that is not a number", "FP_SCALE=", "FP_SCALE=abc", "FP_SCALE"},
        {"an endless translation", "FP_TRANSLATEX=", "FP_TRANSLATEX=inf", "FP_TRANSLATEX"},
        {"no [info] section", "[info]", "[other]", "no [info] section"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = kGood;
        const size_t at = text.find(c.replace);
        ASSERT_NE(at, std::string::npos);
        // Replaces the whole line from the key up to, but not including, its newline:
        // "fontsize=140" becomes "fontsize=12px", and in the last case the header "[info]" becomes
        // "[other]".
        text.replace(at, text.find('\n', at) - at, c.with);
        FramePackageInfo info;
        std::string why;
        EXPECT_FALSE(ReadFramePackageInfo(Write(text), info, &why));
        // The reason need only appear somewhere in the message.
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
    FramePackageInfo info;
    std::string why;
    // A package file that was never written is refused with a message of its own.
    EXPECT_FALSE(ReadFramePackageInfo((folder_ / "missing.ini").string(), info, &why));
    EXPECT_NE(why.find("no such file"), std::string::npos) << why;
}

}  // namespace
}  // namespace stillplayer
