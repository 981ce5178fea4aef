// Loading contents into windows and preloads: error codes, children, rings, mapping.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "panel/content/Content.h"
#include "panel/content/ContentFile.h"
#include "panel/content/ControlMapping.h"
#include "panel/region/RegionCache.h"
#include "panel/tests/PanelFixture.h"
#include "platform/io/UserFolders.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"

namespace {

using namespace panel;
using namespace platform::win;
using paneltest::ContentWith;
using paneltest::Rec;

// Fixture that writes the standard bitmaps into the test folder before each test, so every content
// file finds its pictures.
class ContentLoad : public paneltest::PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        paneltest::WriteStandardBitmaps(folder);
    }
    // Uses the test folder both for the .cnt file and for its pictures, with no parent window, at
    // position 0,0.
    HWND Load(CContent& c, const std::string& file = "p.cnt", const char* ext = "bmp", DWORD flags = 0) {
        return c.Create(nullptr, 0, 0, WS_POPUP, folder.path().c_str(), file.c_str(), folder.path().c_str(), ext,
                        flags);
    }
};

// Each case builds one faulty p.cnt. Both Create and PreloadContent must fail with the same code,
// and Create must leave a non-empty detail text.
TEST_F(ContentLoad, EachErrorCodeFromASmallFixture) {
    struct Case {
        const char* what;
        std::function<void(const paneltest::PanelFolder&)> make;
        const char* ext;
        int code;
    } cases[] = {
        {"no file", [](const auto&) {}, "bmp", kCntErrOpen},
        {"bad header", [](const auto& f) { f.WriteText("p.cnt", std::string(40, 'x')); }, "bmp", kCntErrHeader},
        {"bad block",
         [](const auto& f) {
             auto b = EncodeContentFile(ContentWith({}));
             b[37] = 'Z';
             f.WriteBytes("p.cnt", b);
         },
         "bmp", kCntErrBlock},
        {"missing background",
         [](const auto& f) {
             ContentFileImage i = ContentWith({});
             SetNameField(i.background, "none", '\0');
             f.WriteCnt("p.cnt", i);
         },
         "bmp", kCntErrBackground},
        {"gif extension", [](const auto& f) { f.WriteCnt("p.cnt", ContentWith({})); }, "gif", kCntErrBackground},
        {"missing face",
         [](const auto& f) {
             ContentFileImage i = ContentWith({});
             SetNameField(i.face, "noface", '\0');
             f.WriteCnt("p.cnt", i);
         },
         "bmp", kCntErrFace},
        {"all transparent background",
         [](const auto& f) {
             // A bitmap of a single colour; this case expects that colour to leave no window
             // region, hence kCntErrRegion.
             f.WriteBmp("flat.bmp", 8, 8, [](int, int) { return RGB(1, 2, 3); });
             ContentFileImage i = ContentWith({});
             SetNameField(i.background, "flat", '\0');
             f.WriteCnt("p.cnt", i);
         },
         "bmp", kCntErrRegion},
        {"short record",
         [](const auto& f) {
             auto b = EncodeContentFile(ContentWith({Rec("A", 0, 0, 5, 5)}));
             b.pop_back();
             f.WriteBytes("p.cnt", b);
         },
         "bmp", kCntErrChild},
        {"image child past the count",
         [](const auto& f) { f.WriteCnt("p.cnt", ContentWith({Rec("A", 0, 0, 5, 5), Rec("_07", 0, 0, 5, 5)})); },
         "bmp", kCntErrChild},
        {"200,000 children",
         [](const auto& f) {
             f.WriteCnt("p.cnt", ContentWith(std::vector<CNTCHILDREC>(200000, Rec("A", 0, 0, 5, 5))));
         },
         "bmp", kCntErrChild},
    };
    for (const Case& c : cases) {
        // Each case first removes p.cnt, so that "no file" finds none and no case sees the file
        // left by the one before it.
        std::remove(folder.file("p.cnt").c_str());
        c.make(folder);
        CContent content;
        EXPECT_EQ(Load(content, "p.cnt", c.ext), nullptr) << c.what;
        EXPECT_EQ(content.lastError(), c.code) << c.what << ": " << content.lastErrorDetail();
        EXPECT_FALSE(content.lastErrorDetail().empty()) << c.what;
        CContent other;
        EXPECT_EQ(other.PreloadContent(nullptr, folder.path().c_str(), "p.cnt", folder.path().c_str(), c.ext, 0),
                  nullptr)
            << c.what;
        EXPECT_EQ(other.lastError(), c.code) << c.what;
    }
    // Too many children: the box says how many.
    cases[9].make(folder);
    CContent crowded;
    EXPECT_EQ(Load(crowded, "p.cnt", "bmp"), nullptr);
    EXPECT_NE(crowded.lastErrorDetail().find("200000 children, more than the 1024"), std::string::npos)
        << crowded.lastErrorDetail();
    // As many as a panel may have load.
    folder.WriteCnt("p.cnt", ContentWith(std::vector<CNTCHILDREC>(kMaxContentChildren, Rec("A", 0, 0, 5, 5))));
    CContent full;
    EXPECT_NE(Load(full, "p.cnt", "bmp"), nullptr) << full.lastErrorDetail();
    full.Close();
    // Without a window region an all-transparent background loads.
    cases[6].make(folder);
    CContent content;
    EXPECT_NE(Load(content, "p.cnt", "bmp", kNoWindowRegion), nullptr) << content.lastErrorDetail();
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ContentLoad, WindowsOfEachKind) {
    // The first character of each name picks the kind: none for a push button, '!' for a
    // placeholder, '>' for a slider, '_' for an image child, '$' for an animation. A face of -1
    // means no image.
    folder.WriteCnt("p.cnt", ContentWith({
                                 Rec("BTN", 10, 10, 20, 10, 0, 0),       // 0 push button
                                 Rec("!SPACE", 1, 1, 5, 5),              // 1 placeholder
                                 Rec(">THUMB", 40, 5, 6, 6, 0, 20),      // 2 slider thumb
                                 Rec("_00", 10, 10, 20, 10, 10, 0),      // 3 image child of 0
                                 Rec("NOFACE", 50, 50, 10, 10, -1, 0),   // 4 no image window
                                 Rec("$SPIN", 60, 20, 10, 10, 0, 40, 4)  // 5 looping animation
                             }));
    CContent content;
    HWND hwnd = Load(content);
    ASSERT_NE(hwnd, nullptr) << content.lastErrorDetail();
    // The window title is the file name without its extension, and the client size, 100 x 80, is
    // that of the background.
    EXPECT_EQ(GetWindowTextString(hwnd), "p");
    RECT client{};
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, 100);
    EXPECT_EQ(client.bottom, 80);
    ASSERT_EQ(content.m_count, 6);
    const CNTCHILD* c = content.m_children;
    EXPECT_EQ(GetClassNameString(c[0].hResp), kResponseClass);
    EXPECT_EQ(GetWindowTextString(c[0].hResp), "BTN");
    // The image window is titled "img:" plus the child name. Child 3, "_00", targets child 0, so
    // child 0's imageLink is 3.
    EXPECT_EQ(GetWindowTextString(c[0].hImage), "img:BTN");
    EXPECT_EQ(c[0].target, 0);
    EXPECT_EQ(c[0].faceSet, -1);
    EXPECT_EQ(c[0].dblClick, 1);
    EXPECT_EQ(c[0].imageLink, 3);
    // The placeholder gets neither window and no target.
    EXPECT_EQ(c[1].hResp, nullptr);
    EXPECT_EQ(c[1].hImage, nullptr);
    EXPECT_EQ(c[1].target, -1);
    EXPECT_EQ(c[2].control.kind, kCntControlSlider);
    EXPECT_EQ(c[2].dblClick, 0);
    // An image child has only an image window, titled after its target as "img:_BTN", not after
    // its own name.
    EXPECT_EQ(c[3].hResp, nullptr);
    EXPECT_EQ(GetWindowTextString(c[3].hImage), "img:_BTN");
    EXPECT_EQ(c[3].target, 0);
    EXPECT_NE(c[4].hResp, nullptr);
    EXPECT_EQ(c[4].hImage, nullptr);
    EXPECT_EQ(c[5].timerRunning, 1);
    // Index 6 is past the six children and -1 is below zero, and both give nullptr.
    EXPECT_EQ(content.GetChildResponseHWND(6), nullptr);
    EXPECT_EQ(content.GetChildImageHWND(-1), nullptr);
    // The window region leaves out the transparent corner.
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(hwnd, rgn), RGN_ERROR);
    // The point 50,40 lies inside the region, and 95,75, in the transparent corner of the
    // background, lies outside it.
    EXPECT_TRUE(PtInRegion(rgn, 50, 40));
    EXPECT_FALSE(PtInRegion(rgn, 95, 75));
    DeleteObject(rgn);
    // Close gives 1 when it destroys the panel and 0 when there is nothing left to close.
    EXPECT_EQ(content.Close(), 1);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(content.Close(), 0);
}

TEST_F(ContentLoad, SliderSetUpFromTheRectangles) {
    // Each slider gets two rectangles, 30,5,40,6 and 36,5,6,6 here, and the assertions below read
    // the range, position and page step from them.
    const CntRect16 hTrack{30, 5, 40, 6}, hThumb{36, 5, 6, 6};
    const CntRect16 vTrack{80, 10, 6, 50}, vThumb{80, 22, 6, 6};
    folder.WriteCnt("p.cnt", ContentWith({MakeChildRecord(">H", hTrack, hThumb, 0, 0, 0),
                                          MakeChildRecord("|V", vTrack, vThumb, 0, 0, 0),
                                          MakeChildRecord(">SQ", CntRect16{0, 0, 8, 8}, hThumb, 0, 0, 0)}));
    CContent content;
    ASSERT_NE(Load(content), nullptr) << content.lastErrorDetail();
    const CNTCHILD* c = content.m_children;
    // Horizontal: the range is the track width, 40, and the position is the thumb offset, 36 - 30
    // = 6. Vertical: the range is the track height, 50, and the position is 22 - 10 = 12.
    EXPECT_EQ(c[0].rangeHigh, 40);
    EXPECT_EQ(c[0].position, 6);
    EXPECT_EQ(c[0].pageStep, 1);
    EXPECT_EQ(c[1].rangeHigh, 50);
    EXPECT_EQ(c[1].position, 12);
    EXPECT_EQ(c[2].rangeHigh, 8) << "equal sides count as vertical";
    // The thumb's response window lies over its image rectangle, the track's over the track.
    RECT r{};
    // The first slider's response window is 6 wide, the thumb's width; the second's is 50 high,
    // the track's height.
    GetWindowRect(c[0].hResp, &r);
    EXPECT_EQ(r.right - r.left, 6);
    GetWindowRect(c[1].hResp, &r);
    EXPECT_EQ(r.bottom - r.top, 50);
}

// A child's windows end where the panel (its 100 x 80 background) does, however large its
// rectangles: what lies past the panel is never seen and costs nothing.
TEST_F(ContentLoad, ChildWindowsEndWithThePanel) {
    struct Case {
        CntRect16 rect;
        int width, height;  // of both windows
    };
    // Right and bottom edges are cut at 100 x 80: 90+30 leaves 10, and a rectangle starting at x
    // 120 gets width 0. A negative start is not cut: -20,-10,50,40 stays 50 x 40.
    for (const Case& c : {Case{{0, 0, 32767, 32767}, 100, 80}, Case{{6, 6, 20, 20}, 20, 20}, Case{{90, 70, 30, 30}, 10, 10},
                          Case{{-20, -10, 50, 40}, 50, 40}, Case{{120, 10, 5, 5}, 0, 5}}) {
        SCOPED_TRACE(std::to_string(c.rect.x) + "," + std::to_string(c.rect.y) + "," + std::to_string(c.rect.cx) + "," +
                     std::to_string(c.rect.cy));
        folder.WriteCnt("p.cnt", ContentWith({MakeChildRecord("#ico", c.rect, c.rect, 0, 0, 0)}));
        CContent content;
        ASSERT_NE(Load(content), nullptr) << content.lastErrorDetail();
        const CNTCHILD& child = content.m_children[0];
        // Only the windows are cut; the child's image cell keeps the size given in the file.
        EXPECT_EQ(child.image.cx, c.rect.cx) << "the cell keeps the file's size";
        for (HWND w : {child.hResp, child.hImage}) {
            RECT r{};
            GetWindowRect(w, &r);
            EXPECT_EQ(r.right - r.left, c.width);
            EXPECT_EQ(r.bottom - r.top, c.height);
        }
    }
}

TEST_F(ContentLoad, RadioRingsByGroup) {
    // '@' makes a radio child, and the letter after it names the group.
    folder.WriteCnt("p.cnt", ContentWith({Rec("@A1", 0, 0, 5, 5), Rec("@A2", 5, 0, 5, 5), Rec("@B1", 10, 0, 5, 5),
                                          Rec("@A3", 15, 0, 5, 5)}));
    CContent content;
    ASSERT_NE(Load(content), nullptr) << content.lastErrorDetail();
    const CNTCHILD* c = content.m_children;
    // Ring of A: 0 -> 3 -> 1 -> 0; B rings with itself.
    EXPECT_EQ(c[0].ringLink, 3);
    EXPECT_EQ(c[3].ringLink, 1);
    EXPECT_EQ(c[1].ringLink, 0);
    EXPECT_EQ(c[2].ringLink, 2);
}

TEST_F(ContentLoad, NamesFoundWithoutRegardToCase) {
    ContentFileImage image = ContentWith({Rec("Play", 0, 0, 5, 5), Rec("OK", 5, 0, 5, 5)});
    folder.WriteCnt("p.cnt", image);
    CContent content;
    ASSERT_NE(Load(content), nullptr);
    // Lookup ignores case; an unknown name, a null name and a content with no children all give
    // -1.
    EXPECT_EQ(content.GetChildByName("ok"), 1);
    EXPECT_EQ(content.GetChildByName("PLAY"), 0);
    EXPECT_EQ(content.GetChildByName("none"), -1);
    EXPECT_EQ(content.GetChildByName(nullptr), -1);
    CContent empty;
    EXPECT_EQ(empty.GetChildByName("ok"), -1);
}

TEST_F(ContentLoad, JpegPicturesThroughTheImageLibrary) {
    folder.WriteJpg("bg.jpg", 30, 20, RGB(200, 40, 40));
    folder.WriteJpg("face.jpg", 10, 10, RGB(40, 200, 40));
    folder.WriteCnt("p.cnt", ContentWith({Rec("A", 0, 0, 5, 5)}));
    // The extension may carry a leading dot and any case, and kNoWindowRegion skips the region, so
    // only the picture decoding is tested.
    for (const char* ext : {"jpg", ".JPG"}) {
        CContent content;
        ASSERT_NE(Load(content, "p.cnt", ext, kNoWindowRegion), nullptr) << ext << ": " << content.lastErrorDetail();
        BITMAP bm{};
        GetObject(content.m_background, sizeof bm, &bm);
        EXPECT_EQ(bm.bmWidth, 30) << ext;
    }
}

TEST_F(ContentLoad, FilesFoundInTheInstallFolderWithoutRegardToCase) {
    // The data root's install folder holds the skin, spelt in other cases than the names.
    const std::string skins = folder.path() + "/share/talkinghead/Skins";
    // The skin files are moved under share/talkinghead/Skins with case-changed names, while Create
    // asks for "skins", "panel.cnt" and "SKINS".
    std::filesystem::create_directories(skins);
    std::filesystem::rename(folder.file("bg.bmp"), skins + "/BG.Bmp");
    std::filesystem::rename(folder.file("face.bmp"), skins + "/face.BMP");
    folder.WriteCnt("share/talkinghead/Skins/Panel.Cnt", ContentWith({Rec("A", 0, 0, 5, 5)}));
    CContent content;
    ASSERT_NE(content.Create(nullptr, 0, 0, WS_POPUP, "skins", "panel.cnt", "SKINS", ".bmp", 0), nullptr)
        << content.lastErrorDetail();
    // The install's skins get their region caches in the user's cache folder, never beside them.
    EXPECT_FALSE(std::filesystem::exists(skins + "/BG.rgn"));
    EXPECT_FALSE(platform::io::FindInFolder(platform::io::UserFolder(platform::io::UserFolderKind::Cache),
                                            panel::RegionCachePathForUser(skins + "/BG.Bmp"))
                     .empty())
        << "the cache is in the user's cache folder";
    CContent stored;
    // Folder names ending in a backslash and an extension without its dot must also resolve.
    EXPECT_NE(stored.Create(nullptr, 0, 0, WS_POPUP, "skins\\", "PANEL.CNT", "skins\\", "BMP", 0), nullptr)
        << "stored paths with backslashes: " << stored.lastErrorDetail();
    CContent nested;
    // The content name may hold a backslash subfolder, "skins\\panel.cnt", while the window title
    // keeps only "panel".
    HWND hwnd = nested.Create(nullptr, 0, 0, WS_POPUP, (folder.path() + "/share/talkinghead").c_str(),
                              "skins\\panel.cnt", skins.c_str(), "bmp", 0);
    ASSERT_NE(hwnd, nullptr) << nested.lastErrorDetail();
    EXPECT_EQ(GetWindowTextString(hwnd), "panel") << "the window is named after the file alone";
    CContent climbing;
    // A folder leading up with ".." is refused as if the file could not be opened.
    EXPECT_EQ(climbing.Create(nullptr, 0, 0, WS_POPUP, "../skins", "panel.cnt", "skins", "bmp", 0), nullptr);
    EXPECT_EQ(climbing.lastError(), kCntErrOpen);
}

// Makes n 2 x 2 buttons at 0,0 named B0, B1, and so on, so that later tests can rename single
// records.
std::vector<CNTCHILDREC> ManyButtons(int n) {
    std::vector<CNTCHILDREC> r;
    for (int i = 0; i < n; ++i) r.push_back(Rec("B" + std::to_string(i), 0, 0, 2, 2));
    return r;
}

TEST_F(ContentLoad, ImageChildrenMapUnderTheirTargetsName) {
    std::vector<CNTCHILDREC> recs = ManyButtons(20);
    std::memcpy(recs[19].name, "BTNOK\0\0\0\0\0", 10);
    std::memcpy(recs[3].name, "TCLOSE\0\0\0\0", 10);
    recs.push_back(Rec("_19", 0, 0, 2, 2));   // 20 -> "_BTNOK"
    recs.push_back(Rec("_$3", 0, 0, 2, 2));   // 21 -> "_$TCLOSE"
    recs.push_back(Rec("_5", 0, 0, 2, 2));    // 22 one digit
    recs.push_back(Rec("_123", 0, 0, 2, 2));  // 23: loads as 12, maps as 123 (none)
    folder.WriteCnt("p.cnt", ContentWith(recs));
    CContent content;
    ASSERT_NE(Load(content), nullptr) << content.lastErrorDetail();
    // Rows hold a code, a name and a child index that PreprocessMapping fills in; the row with
    // code -1 and a null name ends the table.
    CCntMapping table[] = {{0, "_BTNOK", 0}, {1, "_$TCLOSE", 0}, {2, "BTNOK", -2}, {3, "_B5", -2}, {-1, nullptr, 0}};
    EXPECT_TRUE(content.PreprocessMapping(table, nullptr));
    // An image child maps under '_', its symbol if any, and its target's name. So "_19" maps as
    // "_BTNOK", "_$3" as "_$TCLOSE", and "_5" as "_B5".
    EXPECT_EQ(table[0].childIndex, 20);
    EXPECT_EQ(table[1].childIndex, 21);
    EXPECT_EQ(table[2].childIndex, 19);
    EXPECT_EQ(table[3].childIndex, 22);
    EXPECT_EQ(content.m_children[20].mappingCode, 0);
    // "_123" targets child 12 at load, but it is mapped by all its digits, 123, which is past the
    // count, so no row takes it and mappingCode stays -1.
    EXPECT_EQ(content.m_children[23].mappingCode, -1);
    EXPECT_EQ(content.m_children[23].target, 12);
    EXPECT_EQ(content.m_children[12].imageLink, 23);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ContentLoad, UnmatchedRequiredRowShowsOneBox) {
    folder.WriteCnt("p.cnt", ContentWith({Rec("PLAY", 0, 0, 5, 5), Rec("play", 0, 0, 5, 5)}));
    CContent content;
    ASSERT_NE(Load(content), nullptr);
    // PLAY matches both children without regard to case. STOP and REWIND match none.
    CCntMapping table[] = {{0, "PLAY", 0}, {1, "STOP", 0}, {2, "REWIND", 0}, {-1, nullptr, 0}};
    EXPECT_FALSE(content.PreprocessMapping(table, nullptr));
    EXPECT_EQ(table[0].childIndex, 1) << "a later child of the same name wins";
    EXPECT_EQ(table[1].childIndex, -1);
    // Only one box appears although two rows go unmatched, and it names the row's code and the
    // missing name.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Content error|Failed in mapping content - 1 - STOP !");
}

TEST_F(ContentLoad, ControlSkinBindsWhatItFindsWithoutABox) {
    folder.WriteCnt("skin.cnt", ContentWith({Rec("#LIST", 0, 0, 5, 5), Rec("BTNOK", 0, 0, 5, 5),
                                             Rec("_01", 0, 0, 5, 5)}));
    CContent content;
    CControlPreload* skin =
        content.PreloadControlContent(folder.path().c_str(), "skin.cnt", folder.path().c_str(), "bmp", 0);
    ASSERT_NE(skin, nullptr) << content.lastErrorDetail();
    // The skin's mapping is indexed by the kSkin constants. A row with no matching child gets
    // kMappingOptional, with no box, and the row past the last is kMappingEnd.
    EXPECT_EQ(skin->mapping[kSkinList].childIndex, 0);
    EXPECT_EQ(skin->mapping[kSkinBtnOk].childIndex, 1);
    EXPECT_EQ(skin->mapping[kSkinBtnOkImg].childIndex, 2);
    EXPECT_EQ(skin->mapping[kSkinTitle].childIndex, kMappingOptional);
    EXPECT_EQ(skin->mapping[kControlSkinRows].code, kMappingEnd);
    // A preload makes no child windows but does build the panel region.
    EXPECT_EQ(skin->preload->children[0].hResp, nullptr);
    EXPECT_NE(skin->preload->region, nullptr);
    EXPECT_TRUE(boxes.empty());
    CContent::DestroyControlPreload(skin);
    // LoadControlContent keeps the mapping in m_controlMapping. When a later load fails, it
    // returns false and the earlier skin stays in place.
    EXPECT_TRUE(content.LoadControlContent(folder.path().c_str(), "skin.cnt", folder.path().c_str(), "bmp", 0));
    EXPECT_EQ(content.m_controlMapping[kSkinBtnOk].childIndex, 1);
    EXPECT_FALSE(content.LoadControlContent(folder.path().c_str(), "none.cnt", folder.path().c_str(), "bmp", 0));
    EXPECT_NE(content.m_controlPreload, nullptr) << "a failed load keeps the skin there was";
}

TEST_F(ContentLoad, LoadCallBackOncePerChildWithItsWindows) {
    // Records each callback as index:name and adds "+w" when the child already has its response
    // window at call time.
    struct Recorder : CContent {
        std::vector<std::string> calls;
        int ContentLoadCallBack(int index, const char* name) override {
            calls.push_back(std::to_string(index) + ":" + name + (GetChild(index)->hResp ? "+w" : ""));
            return 1;
        }
    } content;
    folder.WriteCnt("p.cnt", ContentWith({Rec("A", 0, 0, 5, 5), Rec(";GAP", 0, 0, 5, 5)}));
    ASSERT_NE(content.Create(nullptr, 0, 0, WS_POPUP, folder.path().c_str(), "P.CNT", folder.path().c_str(), "BMP", 0),
              nullptr)
        << content.lastErrorDetail();
    // The callback runs once per child in order, and only after the child's windows exist; the ';'
    // child gets no response window. The upper-case file name and extension also load.
    EXPECT_EQ(content.calls, (std::vector<std::string>{"0:A+w", "1:;GAP"}));
}

}  // namespace

TEST_F(ContentLoad, CheckContentTellsWhetherAFileLoadsAndLeavesNoWindow) {
    folder.WriteCnt("p.cnt", ContentWith({Rec("BTN", 10, 10, 20, 10)}));
    folder.WriteText("broken.cnt", std::string(40, 'x'));
    CContent content;
    const char* dir = folder.path().c_str();
    // CheckContent gives nonzero only for a file that would load, and 0 for a broken or missing
    // file.
    EXPECT_NE(content.CheckContent(dir, "p.cnt", dir, "bmp", nullptr), 0);
    EXPECT_EQ(content.CheckContent(dir, "broken.cnt", dir, "bmp", nullptr), 0);
    EXPECT_EQ(content.CheckContent(dir, "missing.cnt", dir, "bmp", nullptr), 0);
    // Checking must leave the content without a panel window or children.
    EXPECT_EQ(content.m_hwnd, nullptr);
    EXPECT_EQ(content.m_count, 0);
}

TEST_F(ContentLoad, ShowAllButtonHidesAndShowsEveryChildsWindows) {
    folder.WriteCnt("p.cnt", ContentWith({Rec("BTN", 10, 10, 20, 10), Rec("NOFACE", 50, 50, 10, 10, -1, 0),
                                          Rec("!SPACE", 1, 1, 5, 5)}));
    CContent content;
    ASSERT_NE(Load(content), nullptr) << content.lastErrorDetail();
    // The panel is shown first, because a child counts as visible only while its parent is.
    ShowWindow(content.m_hwnd, SW_SHOW);
    const CNTCHILD* c = content.m_children;
    ASSERT_TRUE(IsWindowVisible(c[0].hResp));
    // Hides the response and image windows of every child but leaves the panel itself shown; the
    // placeholder has no windows to test.
    content.ShowAllButton(SW_HIDE);
    for (HWND w : {c[0].hResp, c[0].hImage, c[1].hResp}) EXPECT_FALSE(IsWindowVisible(w));
    EXPECT_TRUE(IsWindowVisible(content.m_hwnd));
    content.ShowAllButton(SW_SHOW);
    for (HWND w : {c[0].hResp, c[0].hImage, c[1].hResp}) EXPECT_TRUE(IsWindowVisible(w));
    content.Close();
}
