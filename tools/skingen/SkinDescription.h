#pragma once
// The short text that describes a skin. One item per line; lines starting with '#' are comments:
//   skin NAME                         output names: NAME.cnt, NAME_bg.bmp, NAME_fc.bmp, NAME.ini
//   size W H                          the background
//   colour NAME RRGGBB                palette: key back line face hover pressed disabled text accent lit
//   background rounded R | gradient TOP BOTTOM | flat
//   font "FACE" SIZE                  labels drawn into the bitmaps (pixels); SIZE as in profiles (120 = 12 px)
//   columns N                         a child's cells in rows of N (1 to 4; default 1), for panels in
//                                     column mode N (SetColumn)
//   child NAME LOOK X Y W H ["LABEL"] [key=value...]
// Looks: button toggle radio (a hover cell and a pressed/checked cell through an image child,
// `disabled` adds a disabled cell), frame (drawn on the background), panel (one still cell),
// slider (horizontal thumb; track=X,Y,W,H), track (vertical; thumb=H), anim N, once N,
// hover N (N frames), placeholder. Keys: text="..." (a profile text), fill=COLOUR,
// resp=X,Y,W,H (the response rectangle when it differs from the image); `lit` on a button
// adds face set 1 (normal and hover cells in the `lit` colour, and a disabled cell when the
// button has one) for SetChildFace, or with lit=COLOUR a normal cell in that colour and a
// plain hover cell (a second face that looks like any other enabled button); `own` on a button,
// toggle or radio leaves its plain look off the background and makes it face set 1 (normal and
// hover cells), which the profile names ("_face=1"): hiding the child's windows then hides the
// child (buttons a page shows only at times); `tile` on a frame leaves out its outline (a piece
// repeated side by side joins without seams).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace skingen {

struct SkinRect {
    int x = 0, y = 0, w = 0, h = 0;
};

struct SkinChild {
    std::string name;
    std::string look;
    SkinRect image;
    SkinRect resp;  // w == 0: the image rectangle
    std::string label;
    std::string text;
    std::string fill;  // palette name, empty: by look
    int frames = 0;
    int thumb = 0;  // track thumb length
    bool disabled = false;
    bool lit = false;  // a button's second face set: lit normal and lit hover cells
    std::string litFill;  // lit=COLOUR: that set's normal cell in COLOUR and its hover cell as a plain hover
    bool own = false;  // its plain look in its own face set 1, not on the background
    bool tile = false;  // a piece the panels repeat side by side: flat, without an outline
    int line = 0;
};

struct SkinDescription {
    std::string name;
    int width = 0, height = 0;
    std::map<std::string, uint32_t> palette;  // 0xRRGGBB
    std::string background = "flat";
    int radius = 0;
    std::string gradientTop, gradientBottom;
    std::string fontFace = "DejaVu Sans";
    int fontSize = 110;
    int columns = 1;
    std::vector<SkinChild> children;
};

// The palette every description starts from.
std::map<std::string, uint32_t> DefaultPalette();

// False with "line N: what" when the text is not a skin description.
bool ParseSkinDescription(const std::string& text, SkinDescription& out, std::string* error);

}  // namespace skingen
