// The editor's texts: its own table, a resource bundle over it with the "*" and empty
// fallbacks, and the bundle given back when the last editor that took it goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "EditorTestUtil.h"
#include "platform/io/FileIO.h"
#include "voxbench/EditorBitmaps.h"
#include "voxbench/EditorStrings.h"
#include "voxbench/Progress.h"

namespace {
using namespace voxtest;

// A [Strings] header is put before the given lines. The returned folder lets a test add files
// beside resources.txt.
std::string MakeBundle(const DataRoot& root, const std::string& strings) {
    const std::string folder = root.path() + "/share/talkinghead/VoxBenchRes";
    std::filesystem::create_directories(folder);
    const std::string text = "[Strings]\n" + strings;
    EXPECT_TRUE(platform::io::WriteFileAtomically(folder + "/resources.txt",
                                                  std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())));
    return folder;
}

// An editor alone takes no bundle when none exists. An id missing from the own table gives an
// empty string.
TEST(VoxBenchResources, OwnTableWithoutABundle) {
    DataRoot root;
    CWaveEditor editor;
    EXPECT_EQ("Parlamo", voxbench::LoadResString(1));
    EXPECT_EQ("Insufficient memory !", voxbench::LoadResString(10));
    EXPECT_EQ("Unsupported wave format, sample rate must be between 8K to 48K.", voxbench::LoadResString(58));
    EXPECT_EQ("", voxbench::LoadResString(9999));
    EXPECT_EQ("", voxbench::ResourceBundleFolder());
}

// The bundle is taken while any editor exists. The inner editor's end leaves it in place, and only
// the outer one's end hands it back, after which id 1 reads from the own table again.
TEST(VoxBenchResources, BundleTextsWithTheirFallbacks) {
    DataRoot root;
    MakeBundle(root, "1=Sprecher\n10=*\n24=\n25=Nicht gespeichert\n");
    struct Case {
        int id;
        const char* text;
    } cases[] = {
        {1, "Sprecher"},                      // the bundle's
        {10, "Insufficient memory !"},       // "*": the own table's
        {24, "Cannot open this file !"},     // empty: the own table's
        {25, "Nicht gespeichert"},
        {58, "Unsupported wave format, sample rate must be between 8K to 48K."},  // missing
    };
    {
        CWaveEditor editor;
        for (const Case& c : cases) EXPECT_EQ(c.text, voxbench::LoadResString(c.id)) << c.id;
        {
            CWaveEditor second;
            EXPECT_FALSE(voxbench::ResourceBundleFolder().empty());
        }
        EXPECT_FALSE(voxbench::ResourceBundleFolder().empty()) << "the first editor still holds it";
    }
    EXPECT_EQ("", voxbench::ResourceBundleFolder()) << "the last editor gave it back";
    EXPECT_EQ("Parlamo", voxbench::LoadResString(1));
}

// The missing file makes LoadTPS return 1. The single message box takes its caption from string 1
// of the bundle.
TEST(VoxBenchResources, TheTitleIsTheCaptionOfEveryMessage) {
    DataRoot root;
    MakeBundle(root, "1=Sprecher\n");
    MessageBoxes boxes;
    CWaveEditor editor;
    editor.ApplyWindow(nullptr);
    EXPECT_EQ(1, editor.LoadTPS(root.file("missing.tps").c_str()));
    ASSERT_EQ(1u, boxes.captions.size());
    EXPECT_EQ("Sprecher", boxes.captions[0]);
    EXPECT_EQ("Cannot open this file !", boxes.texts[0]);
}

// Without a bundle, id 104 gives the built-in copy, which matches the file in the source tree. An
// unknown id gives an empty result, and the reason mentions it. With a bundle, its [Bitmaps] entry
// wins even though the file name differs in case, and a listed file that is missing gives an empty
// result.
TEST(VoxBenchResources, BitmapsFromTheBundleOverTheBuiltInCopies) {
    DataRoot root;
    std::vector<uint8_t> committed;
    ASSERT_TRUE(platform::io::ReadFileBytes(std::string(std::getenv("QV_SOURCE_DIR")) + "/data/voxbench/bitmap104.bmp",
                                            committed));
    const auto builtin = voxbench::BuiltinBitmap(104);
    EXPECT_TRUE(std::equal(builtin.begin(), builtin.end(), committed.begin(), committed.end()));
    std::string why;
    EXPECT_TRUE(voxbench::LoadEditorBitmap(104) == committed) << "no bundle: the built-in copy";
    EXPECT_TRUE(voxbench::LoadEditorBitmap(7, &why).empty());
    EXPECT_NE(why.find("bitmap 7"), std::string::npos) << why;

    const std::string folder = MakeBundle(root, "1=Sprecher\n[Bitmaps]\n104=Faces.BMP\n105=missing.bmp\n");
    const std::vector<uint8_t> own = {'B', 'M', 1, 2, 3};
    ASSERT_TRUE(platform::io::WriteFileAtomically(folder + "/faces.bmp", own));
    CWaveEditor editor;
    EXPECT_TRUE(voxbench::LoadEditorBitmap(104) == own) << "the bundle's file, found without regard to case";
    EXPECT_TRUE(voxbench::LoadEditorBitmap(105).empty()) << "a missing file is no bitmap";
}

// 1764000 bytes of 16-bit stereo at 44100 Hz is 10 s, since 176400 bytes make 1 s. Elapsed text
// counts whole seconds, so 1500 ms reads as 1 second, and 2 or more takes the plural. The bar
// position reaches 95 at 64000 ms against an estimate of 20000 ms.
TEST(VoxBenchProgress, RangesTextsAndTheAnalysisEstimate) {
    DataRoot root;
    const WAVEFORMATEX stereo = platform::wave::MakePcmFormat(44100, 16, 2);
    EXPECT_EQ(430, voxbench::ProgressRange(1, 1764000, stereo));
    EXPECT_EQ(430, voxbench::ProgressRange(2, 1764000, stereo));
    EXPECT_EQ(100, voxbench::ProgressRange(0, 1764000, stereo));
    EXPECT_EQ(6, voxbench::ProgressTextNumber(1));
    EXPECT_EQ(57, voxbench::ProgressTextNumber(2));
    EXPECT_EQ("spent 1 second...", voxbench::ElapsedText(1500));
    EXPECT_EQ("spent 2 seconds...", voxbench::ElapsedText(2000));
    EXPECT_EQ(20000u, voxbench::AnalysisEstimateMs(163840, 2000));
    EXPECT_EQ(30, voxbench::AnalysisBarPosition(20000, 20000));
    EXPECT_EQ(95, voxbench::AnalysisBarPosition(64000, 20000));
    EXPECT_EQ(94, voxbench::AnalysisBarPosition(63000, 20000));
}

}  // namespace
