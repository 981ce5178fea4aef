/*
 * Tests SelectFrameItem. One test walks a table of refused item texts, each with its expected
 * message, and checks that the settings keep their earlier values. The other takes a valid frame
 * and checks every copied field and the defaults of empty fields. Item builds the text as 14
 * fields joined by "||", with field 13 the frame's folder.
 */
#include "FrameFixture.h"

#include "modules/messenger/settings/FrameSelection.h"

#include "platform/io/TempDir.h"

#include <gtest/gtest.h>

#include <functional>

using namespace messenger::settings;

namespace {

struct Item {
    // Fields by number: 0 thumbnail, 1 name, 2 layout, 3 region, 4 mask, 5 image type, 6 to 8 font
    // face, size and style, 9 background, 10 foreground, 11 transparency, 12 link. Field 13 is
    // left for each test to set.
    std::string fields[14] = {"/x/f1_s.jpg", "Gold", "f1.cnt", "f1.rgn", "f1_m.jpg", ".jpg", "Times",
                              "20", "1", "255", "0", "0", "", ""};
    std::string Text(size_t count = 14) const {
        std::string t;
        // Fewer than 14 fields drop the last ones, and more add "extra" fields. For example,
        // Text(13) drops the folder and Text(15) ends "||<folder>||extra".
        for (size_t i = 0; i < count; ++i) t += (i ? "||" : "") + (i < 14 ? fields[i] : std::string("extra"));
        return t;
    }
};

}  // namespace

TEST(FrameSelection, RefusalsInOrder) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("frameselect-"));
    frametest::MakeProgramFolder(dir.path());
    // Gives "nomask" an f1 without "_m.jpg" for the mask case below.
    frametest::MakeFrame(dir.path(), "nomask", "f1", "_m.jpg");
    const std::string folder = dir.file("frame/classic/");
    struct Case {
        const char* what;
        std::function<void(Item&)> change;
        size_t count;
        int message;
    } cases[] = {
        {"13 fields", [](Item&) {}, 13, kFrameTextError},
        {"15 fields", [](Item&) {}, 15, kFrameTextError},
        {"no folder", [](Item& i) { i.fields[13] = ""; }, 14, kFramePathError},
        {"missing folder", [&](Item& i) { i.fields[13] = dir.file("frame/gone/"); }, 14, kFramePathError},
        {"missing folder before a bad layout",
         [&](Item& i) { i.fields[13] = dir.file("frame/gone/"), i.fields[2] = "../f1.cnt"; }, 14, kFramePathError},
        {"empty folder", [&](Item& i) { i.fields[13] = dir.file("frame/"); }, 14, kFramePathError},
        {"no layout", [](Item& i) { i.fields[2] = ""; }, 14, kFrameLayoutError},
        {"missing layout", [](Item& i) { i.fields[2] = "gone.cnt"; }, 14, kFrameLayoutError},
        {"layout outside", [](Item& i) { i.fields[2] = "../classic/f1.cnt"; }, 14, kFrameLayoutError},
        {"layout absolute", [](Item& i) { i.fields[2] = "/etc/passwd"; }, 14, kFrameLayoutError},
        {"layout before region", [](Item& i) { i.fields[2] = "gone.cnt", i.fields[3] = ""; }, 14, kFrameLayoutError},
        {"missing region", [](Item& i) { i.fields[3] = "gone.rgn"; }, 14, kFrameRegionError},
        {"region outside", [](Item& i) { i.fields[3] = "..\\f1.rgn"; }, 14, kFrameRegionError},
        {"region before mask", [](Item& i) { i.fields[3] = "", i.fields[4] = ""; }, 14, kFrameRegionError},
        {"no mask", [](Item& i) { i.fields[4] = ""; }, 14, kFrameMaskError},
        {"mask of a frame without one", [&](Item& i) { i.fields[13] = dir.file("frame/nomask/"); }, 14,
         kFrameMaskError},
    };
    for (const Case& c : cases) {
        Item item;
        // Each case starts from the valid classic folder, so only its own change is at fault.
        item.fields[13] = folder;
        c.change(item);
        FrameSettings s;
        // These marker values must survive each refusal, showing that nothing is taken over from a
        // refused text.
        s.frameName = "old";
        s.layoutPath = "/old/old.cnt";
        EXPECT_EQ(SelectFrameItem(item.Text(c.count), s), c.message) << c.what;
        EXPECT_EQ(s.frameName, "old") << c.what;
        EXPECT_EQ(s.layoutPath, "/old/old.cnt") << c.what;
    }
    FrameSettings s;
    // An empty text and one with no separators are both refused as not being frame item text.
    EXPECT_EQ(SelectFrameItem("", s), kFrameTextError);
    EXPECT_EQ(SelectFrameItem("just a name", s), kFrameTextError);
}

TEST(FrameSelection, ChosenFrameAndFieldDefaults) {
    platform::io::PrivateTempDir dir;
    ASSERT_TRUE(dir.Create("frameselect-"));
    frametest::MakeProgramFolder(dir.path());
    Item item;
    item.fields[13] = dir.file("frame/classic/");
    FrameSettings s;
    FrameChoice choice;
    // `choice` receives the thumbnail and folder exactly as the text gives them.
    ASSERT_EQ(SelectFrameItem(item.Text(), s, &choice), 0);
    EXPECT_EQ(s.frameName, "Gold");
    EXPECT_EQ(s.layoutPath, dir.file("frame/classic/f1.cnt"));
    EXPECT_EQ(s.regionPath, dir.file("frame/classic/f1.rgn"));
    EXPECT_EQ(s.maskPath, dir.file("frame/classic/f1_m.jpg"));
    EXPECT_EQ(s.fontName, "Times");
    // The size, style, colours and transparency come from fields 7 to 11 ("20", "1", "255", "0",
    // "0").
    EXPECT_EQ(s.fontSize, 20);
    EXPECT_EQ(s.fontStyle, 1);
    EXPECT_EQ(s.background, 255);
    EXPECT_EQ(s.foreground, 0);
    EXPECT_EQ(s.transparent, 0);
    EXPECT_EQ(choice.thumbnail, "/x/f1_s.jpg");
    EXPECT_EQ(choice.folder, dir.file("frame/classic/"));
    // Empty fields 5 to 11 take their defaults; names are found without regard to case.
    for (int i = 5; i <= 11; ++i) item.fields[i] = "";
    // An upper-case name still finds the file, and the stored path keeps the file's own lower-case
    // name.
    item.fields[2] = "F1.CNT";
    // Reusing `s` from the first selection shows that the defaults overwrite its values: Times
    // becomes Arial, 20 becomes 12, and foreground 0 becomes 65536.
    ASSERT_EQ(SelectFrameItem(item.Text(), s), 0);
    EXPECT_EQ(s.layoutPath, dir.file("frame/classic/f1.cnt"));
    EXPECT_EQ(s.imageType, ".jpg");
    EXPECT_EQ(s.fontName, "Arial");
    EXPECT_EQ(s.fontSize, 12);
    EXPECT_EQ(s.fontStyle, 0);
    EXPECT_EQ(s.background, 0);
    EXPECT_EQ(s.foreground, 65536);
    EXPECT_EQ(s.transparent, 1);
}
