#pragma once
// The set-up of a frame player: which frame it shows (layout, window shape, mask, image
// type), how the layout's texts look, and whether the script loops and starts by itself.
// The fields keep the order of the record the pages hand over; the paths are owned.
#include <string>

namespace frameplayer {

struct STILLPLAYERINFO {
    int reserved0 = 0;
    std::string content;          // the frame's layout (.cnt)
    std::string region;           // the frame's window shape (.rgn); empty or unreadable: built from the picture
    std::string mask;             // the mask picture: the head shows where it is light
    std::string imageType = ".jpg";  // extension of the layout's two pictures
    int foreground = 65536;       // COLORREF of the layout's texts
    int background = 0;           // COLORREF behind them unless transparent
    std::string fontName = "Arial";
    int fontSize = 160;           // tenths of a pixel height, as the panels count it
    int fontStyle = 0;            // bit 0 bold, 1 italic, 2 underline, 3 strike-out
    int transparent = 1;
    int loop = 0;
    int autoPlay = 0;
    int reserved52 = 0;
    int reserved56 = 0;
};

}  // namespace frameplayer
