#pragma once
// A frame as the frame player shows it: the layout's picture (its first image), the
// children's pictures (cells of its second image), the mask's grey levels, the window shape
// and the layout's texts. The layout is read by the
// panel library's content reader, its picture by its picture reader; the shape comes from
// the frame's region file, else from the picture's pixels (the colour at (0, 0) left out).
#include <string>
#include <vector>

#include "frameplayer/FrameComposer.h"
#include "frameplayer/StillPlayerInfo.h"
#include "platform/win/WinTypes.h"

namespace frameplayer {

// A child's picture: its first cell of the layout's second picture, at its place.
struct FrameCell {
    int x = 0, y = 0;
    PixelPlane pixels;
};

struct FrameText {
    platform::win::RECT rect{};
    std::string text;
};

class CFrameLayout {
public:
    // False with one line saying what is wrong: an unreadable layout, picture or mask.
    bool Load(const STILLPLAYERINFO& info, std::string* error);

    int Width() const { return picture_.width; }
    int Height() const { return picture_.height; }
    const PixelPlane& Picture() const { return picture_; }
    const std::vector<uint8_t>& Mask() const { return mask_; }
    const std::vector<FrameText>& Texts() const { return texts_; }
    const std::vector<FrameCell>& Cells() const { return cells_; }
    // Paints the children's pictures over `frame` (the frame's size).
    void PaintCells(PixelPlane& frame) const;
    // The rectangles of the shape (window coordinates); empty: the whole picture.
    const std::vector<platform::win::RECT>& Shape() const { return shape_; }
    // True when the shape came from the region file.
    bool ShapeFromFile() const { return shapeFromFile_; }
    // A new region of the shape (the caller owns it); NULL when the shape is the whole picture.
    platform::win::HRGN MakeRegion() const;

private:
    PixelPlane picture_;
    std::vector<uint8_t> mask_;
    std::vector<FrameText> texts_;
    std::vector<FrameCell> cells_;
    std::vector<platform::win::RECT> shape_;
    bool shapeFromFile_ = false;
};

}  // namespace frameplayer
