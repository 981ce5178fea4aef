// The region pass: a child shaped by its face cell misses clicks in its transparent corner;
// without named children the panel window gets its background's region, through its cache.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "panel/extras/RegionProc.h"
#include "panel/region/BitmapRegion.h"
#include "panel/region/RegionCache.h"
#include "panel/tests/PanelFixture.h"
#include "panel/window/tests/TracingPanel.h"
#include "platform/win/Gdi.h"
#include "platform/win/tests/WinTestSupport.h"

using namespace platform::win;

namespace paneltest {
namespace {

// Shapes child 0 (or nothing) from the load call-back of the last child.
class ShapingPanel : public TracingPanel {
public:
    bool shapeChild = true;
    int ContentLoadCallBack(int index, const char* name) override {
        if (index == m_count - 1) {
            panel::CRegionProc* proc = nullptr;
            BeginRegionProc(&proc, nullptr);
            if (shapeChild) CreateChildRegion(proc, 0, panel::kMaskFace, nullptr);
            EndRegionProc(proc);
        }
        return CContent::ContentLoadCallBack(index, name);
    }
};

class RegionPass : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        UseVirtualClock(1000);
        folder.WriteBmp("bg.bmp", 100, 80, [](int x, int y) { return x == 0 && y == 0 ? RGB(255, 255, 255) : RGB(90, 90, 90); });
        // Face strip: key colour white at (0, 0); the 20x20 cell at (0, 0) is a disc-like
        // square with its 5x5 top-left corner transparent.
        folder.WriteBmp("face.bmp", 20, 40, [](int x, int y) {
            if (y < 20 && x < 5 && y < 5) return RGB(255, 255, 255);
            return RGB(200, 40, 40);
        });
        folder.WriteCnt("shape.cnt", ContentWith({Rec("ROUND", 10, 10, 20, 20, 0, 0), Rec("#TAIL", 50, 50, 10, 10, -1)}));
    }
    void TearDown() override {
        panel.Close();
        wintest::Pump();
        UseRealClock();
        PanelTest::TearDown();
    }
    void Click(int x, int y) {
        AdvanceClock(1000);
        input::MouseMove(x, y);
        input::Click(input::Button::Left, x, y);
        wintest::Pump();
    }
    ShapingPanel panel;
};

TEST_F(RegionPass, AShapedChildMissesClicksInItsTransparentCorner) {
    ASSERT_TRUE(panel.Create(nullptr, 0, 0, WS_POPUP | WS_VISIBLE, folder.path().c_str(), "shape.cnt",
                             folder.path().c_str(), "bmp", 0));
    panel.Take();
    Click(12, 12);  // the corner: the panel's background gets it
    Click(25, 25);  // the opaque part
    EXPECT_EQ(panel.Take(), (std::vector<std::string>{"MouseDown 1 12 12", "Click", "ChildMoveIn 0", "ChildClick 0"}));
}

TEST_F(RegionPass, WithoutNamedChildrenThePanelGetsItsBackgroundRegion) {
    panel.shapeChild = false;
    ASSERT_TRUE(panel.Create(nullptr, 0, 0, WS_POPUP | WS_VISIBLE, folder.path().c_str(), "shape.cnt",
                             folder.path().c_str(), "bmp", panel::kNoWindowRegion));
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    EXPECT_NE(GetWindowRgn(panel.m_hwnd, r), NULLREGION);
    EXPECT_FALSE(PtInRegion(r, 0, 0));  // the key-coloured pixel
    EXPECT_TRUE(PtInRegion(r, 1, 0));
    DeleteObject(r);
}

TEST_F(RegionPass, ThePanelsBackgroundRegionGoesThroughTheCache) {
    // First load: computed and written to the user's cache; second: read from the cache
    // without reading pixels; after the bitmap changes: computed again.
    const struct {
        const char* what;
        bool touchBitmap;
        uint64_t computed;
    } cases[] = {{"first load", false, 1}, {"unchanged bitmap", false, 0}, {"bitmap rewritten", true, 1}};
    panel.shapeChild = false;
    const std::string cache = panel::UserRegionCacheFile(folder.file("bg.bmp"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.touchBitmap) {
            folder.WriteBmp("bg.bmp", 100, 80, [](int x, int y) { return x < 2 && y == 0 ? RGB(255, 255, 255) : RGB(90, 90, 90); });
            std::filesystem::last_write_time(folder.file("bg.bmp"),
                                             std::filesystem::last_write_time(cache) + std::chrono::seconds(5));
        }
        const uint64_t before = panel::BitmapToRegionCount();
        ASSERT_TRUE(panel.Create(nullptr, 0, 0, WS_POPUP | WS_VISIBLE, folder.path().c_str(), "shape.cnt",
                                 folder.path().c_str(), "bmp", panel::kNoWindowRegion));
        EXPECT_EQ(panel::BitmapToRegionCount() - before, c.computed);
        EXPECT_TRUE(std::filesystem::exists(cache));
        HRGN r = CreateRectRgn(0, 0, 0, 0);
        EXPECT_NE(GetWindowRgn(panel.m_hwnd, r), NULLREGION);
        EXPECT_FALSE(PtInRegion(r, 0, 0));
        EXPECT_EQ(PtInRegion(r, 1, 0), !c.touchBitmap);
        DeleteObject(r);
        panel.Close();
        wintest::Pump();
    }
}

TEST_F(RegionPass, AShapedChildsRegionGoesThroughTheCache) {
    // A child's cell region is computed (from the face strip's pixels) on the first load only;
    // a rewritten strip is read again. Each load shapes the child as its cell is now.
    const struct {
        const char* what;
        bool rewriteFace;
        uint64_t computed;
        bool cornerClear;
    } cases[] = {{"first load", false, 1, true}, {"unchanged strip", false, 0, true}, {"strip rewritten", true, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.rewriteFace) {
            // Only the key pixel is left transparent in the cell (a strip of the same size).
            const auto before = std::filesystem::last_write_time(folder.file("face.bmp"));
            folder.WriteBmp("face.bmp", 20, 40, [](int x, int y) { return x == 0 && y == 0 ? RGB(255, 255, 255) : RGB(200, 40, 40); });
            std::filesystem::last_write_time(folder.file("face.bmp"), before + std::chrono::seconds(5));
        }
        const uint64_t before = panel::BitmapToRegionCount();
        ASSERT_TRUE(panel.Create(nullptr, 0, 0, WS_POPUP | WS_VISIBLE, folder.path().c_str(), "shape.cnt",
                                 folder.path().c_str(), "bmp", panel::kNoWindowRegion));
        EXPECT_EQ(panel::BitmapToRegionCount() - before, c.computed);
        for (HWND child : {panel.GetChildImageHWND(0), panel.GetChildResponseHWND(0)}) {
            HRGN r = CreateRectRgn(0, 0, 0, 0);
            ASSERT_NE(GetWindowRgn(child, r), 0);
            EXPECT_FALSE(PtInRegion(r, 0, 0));
            EXPECT_EQ(PtInRegion(r, 3, 3), !c.cornerClear);
            EXPECT_TRUE(PtInRegion(r, 10, 10));
            DeleteObject(r);
        }
        panel.Close();
        wintest::Pump();
    }
}

}  // namespace
}  // namespace paneltest
