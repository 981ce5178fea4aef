// A frame's layout made by the test: its children with a picture show the first cell of
// the layout's second picture; without that picture the frame is refused.
#include <gtest/gtest.h>

#include <filesystem>

#include "frameplayer/StillPlayer.h"
#include "panel/tests/PanelFixture.h"

namespace frameplayer {
namespace {

// Turns a COLORREF (0x00BBGGRR) into an opaque ARGB value by swapping the red and blue bytes and
// setting alpha to 0xFF. For example, 0x000000FF (pure red) becomes 0xFFFF0000, so expected
// colours can be compared with PixelPlane pixels directly.
uint32_t Argb(platform::win::COLORREF c) {
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

class FrameLayoutTest : public paneltest::PanelTest {
protected:
    // Points the player at the fixture folder's frame.cnt and reads the layout's pictures as .bmp.
    // Every other field keeps its STILLPLAYERINFO default.
    STILLPLAYERINFO Info() const {
        STILLPLAYERINFO info;
        info.content = folder.file("frame.cnt");
        info.imageType = ".bmp";
        return info;
    }
};

TEST_F(FrameLayoutTest, ChildrenShowTheFirstCellOfTheSecondPicture) {
    paneltest::WriteStandardBitmaps(folder);
    // PLAY and EDGE are expected to show face cells; #note is expected to show the layout picture
    // untouched.
    folder.WriteCnt("frame.cnt", paneltest::ContentWith({paneltest::Rec("PLAY", 20, 30, 10, 10, 10, 20),
                                                          paneltest::Rec("#note", 50, 30, 10, 10, -1, 0),
                                                          paneltest::Rec("EDGE", 95, 70, 10, 10, 30, 0)}));
    const STILLPLAYERINFO info = Info();
    CStillPlayer player(&info, nullptr);
    // A null parent and style 0 make a top-level window. Create still composes the frame, so
    // Composed() can be read at once.
    ASSERT_EQ(player.Create(nullptr, 0), 1) << player.LastError();
    const PixelPlane& shown = player.Composed();
    const PixelPlane& picture = player.Layout().Picture();
    ASSERT_EQ(shown.width, 100);
    auto at = [](const PixelPlane& p, int x, int y) { return p.pixels[size_t(y) * size_t(p.width) + size_t(x)]; };
    // Every pixel of PLAY's 10 x 10 cell at (20,30) must equal the face picture read from (10+dx,
    // 20+dy).
    for (int dy = 0; dy < 10; ++dy)
        for (int dx = 0; dx < 10; ++dx)
            ASSERT_EQ(at(shown, 20 + dx, 30 + dy), Argb(paneltest::FaceColour(10 + dx, 20 + dy))) << dx << "," << dy;
    EXPECT_EQ(at(shown, 55, 35), at(picture, 55, 35));  // no picture of its own
    // EDGE starts at x 95 in a 100-wide frame, so only 5 of its columns land. Pixel (99,75) is dx
    // 4, dy 5, which reads face (30+4, 0+5) = (34,5).
    EXPECT_EQ(at(shown, 99, 75), Argb(paneltest::FaceColour(34, 5)));  // cut at the frame's edge
    // Only the two records that show a picture count as cells; #note is not one.
    EXPECT_EQ(player.Layout().Cells().size(), 2u);
}

TEST_F(FrameLayoutTest, WithoutItsSecondPictureTheFrameIsRefused) {
    paneltest::WriteStandardBitmaps(folder);
    folder.WriteCnt("frame.cnt", paneltest::ContentWith({paneltest::Rec("PLAY", 20, 30, 10, 10, 0, 0)}));
    // With face.bmp gone, Create must fail, and LastError must name the second picture.
    std::filesystem::remove(folder.file("face.bmp"));
    const STILLPLAYERINFO info = Info();
    CStillPlayer player(&info, nullptr);
    EXPECT_EQ(player.Create(nullptr, 0), 0);
    EXPECT_NE(player.LastError().find("second picture"), std::string::npos) << player.LastError();
}

}  // namespace
}  // namespace frameplayer
