/*
 * Draws the toolbar strip: eight images in four looks each, every one in its own 30-pixel frame at
 * x = (look + 4 * image) * 30. DrawToolbarStrip clips to a frame and paints the back. For images
 * other than 0 it narrows the clip to the 29 used columns, picks an Ink for the look, adds a hover
 * or pressed face and lets DrawImage paint the image. Ink carries the colours and the pressed
 * offset down to the image drawers.
 */
#include "tools/voxbench-bitmaps/ToolbarButtons.h"

#include <functional>

namespace voxbench_bitmaps {

namespace {

// Each frame is kFrame columns, of which buttons show kUsed; kImages × kLooks frames of 30 give
// the 960-pixel width.
constexpr int kFrame = 30, kUsed = 29, kHeight = 24, kImages = 8, kLooks = 4;

// kColours comes last and counts the entries; Palette sizes its vector with it and fills each
// entry by name, so the order here can change freely.
enum Colour : uint8_t {
    kBack,
    kBackShade,
    kBackLight,
    kInk,
    kInkDisabled,
    kHoverFace,
    kHoverEdge,
    kPressedFace,
    kPressedEdge,
    kRecord,
    kPlay,
    kSave,
    kWhite,
    kColours
};

std::vector<uint32_t> Palette() {
    std::vector<uint32_t> p(kColours);
    p[kBack] = 0xD8DCE4;
    p[kBackShade] = 0xB4BCC8;
    p[kBackLight] = 0xF2F4F7;
    p[kInk] = 0x28303A;
    p[kInkDisabled] = 0xA0A6B0;
    p[kHoverFace] = 0xE6EEFA;
    p[kHoverEdge] = 0x6A9AD8;
    p[kPressedFace] = 0xB6C6DE;
    p[kPressedEdge] = 0x3A6AB0;
    p[kRecord] = 0xD03030;
    p[kPlay] = 0x2E9A48;
    p[kSave] = 0x2E5FA8;
    p[kWhite] = 0xFFFFFF;
    return p;
}

// One look's colours: the ink of outlines and the colour of the image's own accent.
struct Ink {
    uint8_t line, accent;
    double dx, dy;  // pressed images move down and right by a pixel
};

// Fills the whole 30-pixel frame in the base colour, with a light top row and a shaded bottom row.
void Back(IndexedPicture& p, int x0) {
    p.FillRect(x0, 0, x0 + kFrame, kHeight, kBack);
    p.FillRect(x0, 0, x0 + kFrame, 1, kBackLight);
    p.FillRect(x0, kHeight - 1, x0 + kFrame, kHeight, kBackShade);
}

// Draws an edge border inset one pixel and a face inset two pixels, within the 29 used columns;
// for x0 0 the edge covers columns 1 to 27 and the face columns 2 to 26.
void Face(IndexedPicture& p, int x0, uint8_t face, uint8_t edge) {
    p.FillRect(x0 + 1, 1, x0 + kUsed - 1, kHeight - 1, edge);
    p.FillRect(x0 + 2, 2, x0 + kUsed - 2, kHeight - 2, face);
}

// A ring of radius 6.5 and width 2 with a thick handle running down and to the right from the
// lower right of the ring.
void Magnifier(IndexedPicture& p, double cx, double cy, const Ink& ink) {
    p.Ring({cx, cy}, 6.5, 2, ink.line);
    p.Line({cx + 4.5, cy + 4.5}, {cx + 9, cy + 9}, 3, ink.line);
}

void DrawImage(IndexedPicture& p, int image, int x0, const Ink& ink) {
    // The image centre is shifted by the ink's offset, so pressed images draw one pixel down and
    // to the right.
    const double cx = x0 + 14.5 + ink.dx, cy = 12 + ink.dy;
    switch (image) {
        case 1:  // record
            p.Ellipse({cx, cy}, 6.5, 6.5, ink.accent);
            break;
        case 2:  // zoom in
            Magnifier(p, cx - 2, cy - 2, ink);
            p.FillRect(int(cx) - 5, int(cy) - 3, int(cx), int(cy) - 2, ink.line);
            p.FillRect(int(cx) - 3, int(cy) - 5, int(cx) - 2, int(cy), ink.line);
            break;
        case 3:  // unzoom: the whole wave in the glass
            Magnifier(p, cx - 2, cy - 2, ink);
            p.FillRect(int(cx) - 5, int(cy) - 5, int(cx), int(cy), ink.accent);
            break;
        case 4:  // zoom out
            Magnifier(p, cx - 2, cy - 2, ink);
            p.FillRect(int(cx) - 5, int(cy) - 3, int(cx), int(cy) - 2, ink.line);
            break;
        case 5:  // play: a triangle pointing right
            for (int row = -7; row <= 7; ++row) {
                // Row length shrinks from 13 at the middle row to 1 at rows ±7 with integer
                // division: row 0 gives 7·12/7 + 1 = 13, and row ±6 gives 12/7 + 1 = 2.
                const int len = (7 - (row < 0 ? -row : row)) * 12 / 7 + 1;
                p.FillRect(int(cx) - 5, int(cy) + row, int(cx) - 5 + len, int(cy) + row + 1, ink.accent);
            }
            break;
        case 6:  // stop
            p.FillRect(int(cx) - 5, int(cy) - 5, int(cx) + 6, int(cy) + 6, ink.line);
            break;
        case 7:  // save: a disk with its label and shutter
            p.FillRect(int(cx) - 7, int(cy) - 7, int(cx) + 8, int(cy) + 8, ink.accent);
            p.FillRect(int(cx) - 4, int(cy) - 7, int(cx) + 5, int(cy) - 1, kWhite);
            p.FillRect(int(cx) - 3, int(cy) + 2, int(cx) + 4, int(cy) + 8, ink.line);
            break;
        default: break;
    }
}

}  // namespace

IndexedPicture DrawToolbarStrip() {
    IndexedPicture p(kFrame * kLooks * kImages, kHeight, Palette());
    for (int image = 0; image < kImages; ++image) {
        for (int look = 0; look < kLooks; ++look) {
            const int x0 = (look + kLooks * image) * kFrame;
            p.SetClip(x0, 0, x0 + kFrame, kHeight);
            Back(p, x0);
            // Image 0 is only the back, the same in all four looks.
            if (image == 0) continue;
            // Narrowed to the 29 shown columns so that faces and images stay inside what the
            // button displays.
            p.SetClip(x0, 0, x0 + kUsed, kHeight);
            // The accent is red for record (1), green for play (5) and the save colour for every
            // other image.
            Ink ink{kInk, image == 1 ? uint8_t(kRecord) : image == 5 ? uint8_t(kPlay) : uint8_t(kSave), 0, 0};
            // A disabled look draws both outline and accent in the same grey.
            if (look == 0) ink = {kInkDisabled, kInkDisabled, 0, 0};
            if (look == 2) Face(p, x0, kHoverFace, kHoverEdge);
            if (look == 3) {
                Face(p, x0, kPressedFace, kPressedEdge);
                ink.dx = ink.dy = 1;
            }
            DrawImage(p, image, x0, ink);
        }
    }
    // The clip goes back to the whole picture before the picture is returned.
    p.SetClip(0, 0, p.width(), p.height());
    return p;
}

}  // namespace voxbench_bitmaps
