// skingen: descriptions, the cells it lays out, reproducible output and the shipped skins.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <utility>

#include "panel/content/Content.h"
#include "panel/content/ControlMapping.h"
#include "panel/draw/CellTable.h"
#include "panel/draw/TextBlock.h"
#include "platform/io/FileIO.h"
#include "platform/io/TempDir.h"
#include "platform/io/UserFolders.h"
#include "platform/win/Dialog.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"
#include "tools/skingen/SkinBuilder.h"
#include "tools/skingen/SkinDescription.h"

namespace {

using namespace skingen;
using namespace platform::win;

TEST(SkinDescription, BadDescriptionsSayWhatAndWhere) {
    const std::string head = "skin t\nsize 50 40\n";
    struct Case {
        std::string text;
        const char* message;
    } cases[] = {
        {head + "child A wobble 0 0 5 5\n", "line 3: unknown look \"wobble\""},
        {head + "child A button 0 0 5\n", "line 3: child needs NAME LOOK X Y W H"},
        {head + "child A button 40 0 20 5\n", "line 3: child \"A\" reaches outside the background"},
        {head + "child _A button 0 0 5 5\n", "line 3: image children (_) are made by skingen itself"},
        {head + "child A button 0 0 5 5\nchild A frame 0 0 5 5\n", "line 4: child \"A\" named twice"},
        {head + "child A anim 0 0 0 5 5\n", "line 3: anim needs a frame count"},
        {head + "child A button 0 0 5 5 fill=nocolour\n", "line 3: no colour named \"nocolour\""},
        {head + "child A button 0 0 5 5 \"x\" \"y\"\n", "line 3: one label per child"},
        {head + "child A button 0 0 5 5 tile\n", "line 3: only frames can be tiles (A)"},
        {head + "colour back 12345\n", "line 3: colour needs a name and six hex digits"},
        {head + "background wavy\n", "line 3: background is rounded R"},
        {head + "columns 5\n", "line 3: columns needs a number from 1 to 4"},
        {"size 10 10\n", "line 0: the skin has no name"},
        {"skin Big\n", "line 1: skin names are lower-case"},
        {head + "child A button 0 0 5 5 \"open\n", "line 3: unterminated quote"},
    };
    for (const Case& c : cases) {
        SkinDescription d;
        std::string error;
        EXPECT_FALSE(ParseSkinDescription(c.text, d, &error)) << c.text;
        // rfind with position 0 can only match at the start, so it returns 0 exactly when the
        // error begins with the message; otherwise it returns npos.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }
}

// SetUp gives each test a fresh private folder as the data root and answers every message box with
// 1 while recording its text in `boxes`. TearDown removes the responder and clears the data root,
// so later tests see neither.
class SkinFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.Create("skingen-"));
        platform::io::SetDataRoot(dir.path());
        SetMessageBoxResponder([this](const MessageBoxRecord& r) {
            boxes.push_back(r.text);
            return 1;
        });
    }
    void TearDown() override {
        SetMessageBoxResponder(nullptr);
        platform::io::SetDataRoot({});
    }
    // Runs the built tool through the shell with its stderr discarded and returns only the exit
    // status, so a test can check 0 for success and 1 for a failed step.
    int Skingen(const std::string& desc, const std::string& out) {
        const int raw = std::system((std::string(QV_SKINGEN_PATH) + " " + desc + " " + out + " 2>/dev/null").c_str());
        return WEXITSTATUS(raw);
    }
    // Parses, builds and writes the skin into the folder; false at the first step that fails,
    // with its reason in `error`.
    bool Make(const std::string& desc, SkinFiles& files, std::string& error) {
        SkinDescription d;
        // The && chain stops at the first false, so BuildSkin never sees a description that failed
        // to parse, and nothing is written when the build fails.
        return ParseSkinDescription(desc, d, &error) && BuildSkin(d, files, &error) &&
               WriteSkin(files, dir.path(), &error);
    }
    platform::io::PrivateTempDir dir;
    std::vector<std::string> boxes;
};

// The description has two children, so three records show that skingen adds one record of its own:
// an image child named "_00" after the described ones, holding B's pressed cell. B has 1 frame
// because `disabled` adds a cell; $S keeps its 3 anim frames.
TEST_F(SkinFolder, CellsAsThePanelReadsThem) {
    const std::string desc =
        "skin t\nsize 60 40\nbackground rounded 4\ncolour hover 00ff00\ncolour pressed 0000ff\ncolour disabled 777777\n"
        "child B button 4 4 20 10 disabled\nchild $S anim 3 30 4 10 10\n";
    SkinFiles files;
    std::string error;
    ASSERT_TRUE(Make(desc, files, error)) << error;
    const auto& recs = files.content.records;
    ASSERT_EQ(recs.size(), 3u);
    // The record name is a fixed-size character field, so only its first three characters are
    // compared.
    EXPECT_STREQ(std::string(recs[2].name, 3).c_str(), "_00");
    EXPECT_EQ(recs[0].frames, 1);
    EXPECT_EQ(recs[1].frames, 3);
    // Load it and read the cells the panel shows: hover, disabled and the pressed image child.
    panel::CContent content;
    HWND hwnd = content.Create(nullptr, 0, 0, WS_POPUP, dir.path().c_str(), "t.cnt", dir.path().c_str(), "bmp", 0);
    ASSERT_NE(hwnd, nullptr) << content.lastErrorDetail();
    // Cells of a child are stacked downward from (faceX, faceY), each image.cy tall. Sampling 5
    // pixels in, away from any outline, reads the cell's fill; masking with 0xFFFFFF drops the top
    // byte. For B (20 x 10), cell 1 is read at faceY + 15.
    auto cellPixel = [&](int child, int cell) {
        const panel::CNTCHILD& c = content.m_children[child];
        const Surface* s = BitmapSurface(content.m_face);
        return s->at(c.faceX + 5, c.faceY + cell * c.image.cy + 5) & 0xFFFFFF;
    };
    EXPECT_EQ(cellPixel(0, panel::HoverCell(1, -1)), 0x00FF00u);
    EXPECT_EQ(cellPixel(0, panel::DisabledCell(1, -1)), 0x777777u);
    // Child 2 is the generated image child, and its only cell holds the pressed colour.
    EXPECT_EQ(cellPixel(2, 0), 0x0000FFu);
    // The window region leaves out the rounded corners; the key colour sits at (0, 0).
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    GetWindowRgn(hwnd, rgn);
    EXPECT_FALSE(PtInRegion(rgn, 0, 0));
    EXPECT_FALSE(PtInRegion(rgn, 59, 39));
    EXPECT_TRUE(PtInRegion(rgn, 30, 20));
    DeleteObject(rgn);
}

TEST_F(SkinFolder, CellsInRowsForPanelsInColumnMode) {
    // Two buttons side by side on one shelf: each one's cells in rows of two, read by a panel
    // in column mode 2 (cell k at column k % 2, row k / 2).
    const std::string desc =
        "skin t\nsize 80 40\ncolumns 2\ncolour hover 00ff00\ncolour pressed 0000ff\ncolour disabled 777777\n"
        "child A button 4 4 20 10 disabled\nchild B button 30 4 20 10 disabled\n";
    SkinFiles files;
    std::string error;
    ASSERT_TRUE(Make(desc, files, error)) << error;
    panel::CContent content;
    ASSERT_NE(content.Create(nullptr, 0, 0, WS_POPUP, dir.path().c_str(), "t.cnt", dir.path().c_str(), "bmp", 0),
              nullptr)
        << content.lastErrorDetail();
    // Column mode 2 matches `columns 2` in the description, so the panel reads the cells in the
    // same layout that cellPixel assumes.
    content.SetColumn(2);
    const Surface* s = BitmapSurface(content.m_face);
    auto cellPixel = [&](int child, int cell) {
        const panel::CNTCHILD& c = content.m_children[child];
        // Cell k sits at column k % 2 and row k / 2. For example, cell 3 of a 20 x 10 button is
        // read at faceX + 20 + 5, faceY + 10 + 5.
        return s->at(c.faceX + (cell % 2) * c.image.cx + 5, c.faceY + (cell / 2) * c.image.cy + 5) & 0xFFFFFF;
    };
    for (int child : {0, 1}) {
        EXPECT_EQ(cellPixel(child, panel::HoverCell(1, -1)), 0x00FF00u) << child;
        EXPECT_EQ(cellPixel(child, panel::DisabledCell(1, -1)), 0x777777u) << child;
    }
}

// The three option orders must give the same layout: `disabled` before or after `lit` changes
// nothing. The frame count decides where face set 1 starts.
TEST_F(SkinFolder, LitButtonsHaveASecondFaceSet) {
    // With a disabled cell each face set has one more cell: the lit set comes after it.
    for (const char* options : {"lit", "lit disabled", "disabled lit"}) {
        SCOPED_TRACE(options);
        const std::string desc = std::string("skin t\nsize 60 40\ncolour hover 00ff00\ncolour lit ffaa00\n"
                                             "colour disabled 777777\nchild B button 4 4 20 10 ") + options + "\n";
        SkinFiles files;
        std::string error;
        ASSERT_TRUE(Make(desc, files, error)) << error;
        // Only the disabled cell raises the frame count, from 0 to 1; `lit` adds a face set, not a
        // frame.
        const int frames = std::string(options) == "lit" ? 0 : 1;
        EXPECT_EQ(files.content.records[0].frames, frames);
        panel::CContent content;
        ASSERT_NE(content.Create(nullptr, 0, 0, WS_POPUP, dir.path().c_str(), "t.cnt", dir.path().c_str(), "bmp", 0),
                  nullptr)
            << content.lastErrorDetail();
        const panel::CNTCHILD& c = content.m_children[0];
        const Surface* s = BitmapSurface(content.m_face);
        ASSERT_NE(s, nullptr);
        auto cellPixel = [&](int cell) {
            const int y = c.faceY + cell * c.image.cy + 5;
            // A cell below the face bitmap yields 0xDEAD instead of a read past its height, so a
            // missing cell fails the comparison cleanly.
            return y < s->height() ? s->at(c.faceX + 5, y) & 0xFFFFFF : 0xDEADu;
        };
        // Face set 0: hover; face set 1: lit normal and lit hover; both sets' disabled cells.
        EXPECT_EQ(cellPixel(panel::HoverCell(frames, 0)), 0x00FF00u);
        EXPECT_EQ(cellPixel(panel::NormalCell(frames, 1)), 0xFFAA00u);
        EXPECT_EQ(cellPixel(panel::HoverCell(frames, 1)), 0xFFAA00u);
        if (frames) {
            EXPECT_EQ(cellPixel(panel::DisabledCell(frames, 0)), 0x777777u);
            EXPECT_EQ(cellPixel(panel::DisabledCell(frames, 1)), 0x777777u);
        }
    }
    std::string error;
    // `lit` is refused on a panel and together with `own`, since both would claim face set 1.
    for (const char* bad : {"child #P panel 4 4 20 10 lit\n", "child B button 4 4 20 10 lit own\n"}) {
        SkinDescription no;
        EXPECT_FALSE(ParseSkinDescription(std::string("skin t\nsize 60 40\n") + bad, no, &error)) << bad;
    }
}

// lit=COLOUR: the second face set's normal cell in that colour and its hover cell as a
// plain hover, so that the second face looks like any other enabled button.
TEST_F(SkinFolder, LitButtonsInAColourOfTheirOwn) {
    const struct {
        const char* options;
        int frames;
    } cases[] = {{"lit=face", 0}, {"disabled lit=face", 1}, {"lit=face disabled", 1}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.options);
        const std::string desc = std::string("skin t\nsize 60 40\ncolour face 112233\ncolour hover 00ff00\n"
                                             "colour lit ffaa00\ncolour disabled 777777\nchild B button 4 4 20 10 ") +
                                 k.options + "\n";
        SkinFiles files;
        std::string error;
        ASSERT_TRUE(Make(desc, files, error)) << error;
        EXPECT_EQ(files.content.records[0].frames, k.frames);
        panel::CContent content;
        ASSERT_NE(content.Create(nullptr, 0, 0, WS_POPUP, dir.path().c_str(), "t.cnt", dir.path().c_str(), "bmp", 0),
                  nullptr)
            << content.lastErrorDetail();
        const panel::CNTCHILD& c = content.m_children[0];
        const Surface* s = BitmapSurface(content.m_face);
        ASSERT_NE(s, nullptr);
        auto cellPixel = [&](int cell) {
            const int y = c.faceY + cell * c.image.cy + 5;
            return y < s->height() ? s->at(c.faceX + 5, y) & 0xFFFFFF : 0xDEADu;
        };
        EXPECT_EQ(cellPixel(panel::NormalCell(k.frames, 1)), 0x112233u);
        EXPECT_EQ(cellPixel(panel::HoverCell(k.frames, 1)), 0x00FF00u);
        if (k.frames) {
            EXPECT_EQ(cellPixel(panel::DisabledCell(k.frames, 1)), 0x777777u);
        }
    }
    std::string error;
    // Refused: an unknown palette name, lit=COLOUR on a panel, and `own` before lit=COLOUR. The
    // earlier test checked the other order, `lit own`.
    for (const char* bad : {"child B button 4 4 20 10 lit=nosuch\n", "child #P panel 4 4 20 10 lit=face\n",
                            "child B button 4 4 20 10 own lit=face\n"}) {
        SkinDescription no;
        EXPECT_FALSE(ParseSkinDescription(std::string("skin t\nsize 60 40\ncolour face 112233\n") + bad, no, &error))
            << bad;
    }
}

// The profile must hold the line "a1a_face=1" for child "@1a" and no face key for the plain button
// B. On the background, a point inside the radio keeps the `back` colour, while a point inside the
// button shows the `face` colour painted there.
TEST_F(SkinFolder, OwnChildrenKeepTheirPlainLookOffTheBackground) {
    // A radio whose page hides it at times, in a panel of two columns, beside a plain button.
    const std::string desc =
        "skin t\nsize 80 40\ncolumns 2\ncolour back 102030\ncolour face 405060\ncolour hover 00ff00\n"
        "background flat\nchild @1a radio 4 4 20 10 own\nchild B button 40 4 20 10\n";
    SkinFiles files;
    std::string error;
    ASSERT_TRUE(Make(desc, files, error)) << error;
    EXPECT_NE(files.profile.find("\na1a_face=1\n"), std::string::npos) << files.profile;
    EXPECT_EQ(files.profile.find("B_face"), std::string::npos);
    // The background under the own radio is the page's, under the button the button's face.
    EXPECT_EQ(files.background->at(14, 9) & 0xFFFFFF, 0x102030u);
    EXPECT_EQ(files.background->at(50, 9) & 0xFFFFFF, 0x405060u);
    panel::CContent content;
    ASSERT_NE(content.Create(nullptr, 0, 0, WS_POPUP, dir.path().c_str(), "t.cnt", dir.path().c_str(), "bmp", 0),
              nullptr)
        << content.lastErrorDetail();
    content.SetColumn(2);
    // The face set comes from the profile, so the profile is loaded before faceSet is checked. A
    // return of 1 is expected.
    ASSERT_EQ(content.LoadTextFromProfile((dir.path() + "/t.ini").c_str(), "t"), 1);
    const panel::CNTCHILD& c = content.m_children[0];
    EXPECT_EQ(c.faceSet, 1);
    const Surface* s = BitmapSurface(content.m_face);
    auto cellPixel = [&](int cell) {
        return s->at(c.faceX + (cell % 2) * c.image.cx + 5, c.faceY + (cell / 2) * c.image.cy + 5) & 0xFFFFFF;
    };
    // Face set 1 of the own radio holds its plain look: the `face` colour in the normal cell and
    // the hover colour in the hover cell, read in the two-column layout.
    EXPECT_EQ(cellPixel(panel::NormalCell(0, 1)), 0x405060u);
    EXPECT_EQ(cellPixel(panel::HoverCell(0, 1)), 0x00FF00u);
    // `own` is refused with `disabled`, with `lit`, and on a frame.
    for (const char* bad : {"child A radio 4 4 20 10 own disabled\n", "child A button 4 4 20 10 lit own\n",
                            "child A frame 4 4 20 10 own\n"}) {
        SkinDescription no;
        EXPECT_FALSE(ParseSkinDescription(std::string("skin t\nsize 60 40\n") + bad, no, &error)) << bad;
    }
}

// F covers x 2..11 and y 2..9, and T covers x 20..29 and y 2..9. F's corner and bottom row show
// the `line` colour of its outline. All of T, corners included, shows only its fill, because
// `tile` leaves the outline off.
TEST(SkinBuilder, TiledFramesHaveNoOutline) {
    const std::string desc =
        "skin t\nsize 40 20\ncolour back 102030\ncolour line 405060\n"
        "child F frame 2 2 10 8 fill=back\nchild T frame 20 2 10 8 fill=back tile\n";
    SkinDescription d;
    std::string error;
    ASSERT_TRUE(ParseSkinDescription(desc, d, &error)) << error;
    SkinFiles files;
    ASSERT_TRUE(BuildSkin(d, files, &error)) << error;
    const struct {
        int x, y;
        uint32_t colour;
    } cases[] = {
        {2, 2, 0x405060u},  // the plain frame's corner: outline
        {6, 9, 0x405060u},  // its bottom edge
        {7, 6, 0x102030u},  // inside
        {20, 2, 0x102030u}, // the tile's corner: fill
        {29, 9, 0x102030u}, // its far corner
    };
    const Surface* bg = files.background.get();
    ASSERT_TRUE(bg);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(bg->at(c.x, c.y) & 0xFFFFFF, c.colour);
    }
}

// Two separate runs on the shipped demo description must give identical bytes in all four files.
// The last call writes into a folder that was never created, and the tool must exit with 1.
TEST_F(SkinFolder, TwoRunsGiveTheSameBytes) {
    const std::string out1 = dir.file("one"), out2 = dir.file("two");
    std::filesystem::create_directory(out1);
    std::filesystem::create_directory(out2);
    const std::string desc = std::string(QV_SKINS_DIR) + "/demo.desc";
    ASSERT_EQ(Skingen(desc, out1), 0);
    ASSERT_EQ(Skingen(desc, out2), 0);
    for (const char* name : {"demo.cnt", "demo_bg.bmp", "demo_fc.bmp", "demo.ini"}) {
        std::vector<uint8_t> a, b;
        ASSERT_TRUE(platform::io::ReadFileBytes(out1 + "/" + name, a)) << name;
        ASSERT_TRUE(platform::io::ReadFileBytes(out2 + "/" + name, b)) << name;
        EXPECT_EQ(a, b) << name;
    }
    EXPECT_EQ(Skingen(desc, dir.file("missing")), 1);
}

TEST_F(SkinFolder, ShippedSkinsAreWhatTheirDescriptionsMake) {
    // The pages folder is a sibling of the skins folder. Each skin is rebuilt from its description
    // and compared byte for byte with the files shipped beside that description.
    const std::string skins = QV_SKINS_DIR, pages = skins + "/../createpages";
    const std::pair<std::string, const char*> shippedSkins[] = {
        {skins, "controls"}, {skins, "demo"}, {pages, "tjmpage"}, {pages, "tpspage"}};
    for (const auto& [folder, skin] : shippedSkins) {
        const std::string out = dir.file(skin);
        std::filesystem::create_directory(out);
        ASSERT_EQ(Skingen(folder + "/" + skin + ".desc", out), 0) << skin;
        for (const std::string tail : {".cnt", "_bg.bmp", "_fc.bmp", ".ini"}) {
            std::vector<uint8_t> made, shipped;
            ASSERT_TRUE(platform::io::ReadFileBytes(out + "/" + skin + tail, made));
            ASSERT_TRUE(platform::io::ReadFileBytes(folder + "/" + skin + tail, shipped))
                << skin << tail << " is not shipped";
            EXPECT_EQ(made, shipped) << skin << tail << " differs from what skingen makes";
        }
    }
}

// Preloading the shipped control skin must map every control row code, 0 to kControlSkinRows - 1,
// to a child (index 0 or more) and must raise no message box, which the fixture would have
// recorded in `boxes`. The preload is released explicitly at the end.
TEST_F(SkinFolder, ControlSkinHasEveryRow) {
    panel::CContent content;
    panel::CControlPreload* skin = content.PreloadControlContent(QV_SKINS_DIR, "controls.cnt", QV_SKINS_DIR, "bmp",
                                                                     panel::kNoWindowRegion);
    ASSERT_NE(skin, nullptr) << content.lastErrorDetail();
    for (int code = 0; code < panel::kControlSkinRows; ++code)
        EXPECT_GE(skin->mapping[code].childIndex, 0) << panel::ControlSkinName(code);
    EXPECT_TRUE(boxes.empty());
    panel::CContent::DestroyControlPreload(skin);
}

TEST_F(SkinFolder, DemoPanelHasEveryKind) {
    panel::CContent content;
    ASSERT_NE(content.Create(nullptr, 0, 0, WS_POPUP, QV_SKINS_DIR, "demo.cnt", QV_SKINS_DIR, "bmp",
                                            panel::kNoWindowRegion), nullptr)
        << content.lastErrorDetail();
    std::string kinds;
    // The kind character of each child is collected, and each character of the listed set must
    // appear at least once.
    for (int i = 0; i < content.m_count; ++i) kinds += content.m_children[i].kind();
    for (char k : std::string("%@>|$~*#!_")) EXPECT_NE(kinds.find(k), std::string::npos) << k;
    // After the profile loads, the #INFO child's two-line text must keep its line break and be
    // drawn centred with word breaks.
    EXPECT_EQ(content.LoadTextFromProfile((std::string(QV_SKINS_DIR) + "/demo.ini").c_str(), "demo"), 1);
    const panel::CNTCHILD* info = content.GetChild(content.GetChildByName("#INFO"));
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->text, nullptr);
    EXPECT_STREQ(info->text->text, "Hello\r\nthere");
    EXPECT_EQ(info->text->style.align, DT_CENTER | DT_WORDBREAK) << "a text of two lines is not drawn as one";
}

}  // namespace
