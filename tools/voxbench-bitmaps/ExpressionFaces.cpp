/*
 * Draws the strip of expression faces. DrawExpressionStrip gives each entry of kFaces, in index
 * order, its own 24-pixel square of one IndexedPicture. Untouched pixels keep index 0, which is
 * white. DrawFace sets the clip to the square and paints the outline, skin and a hair cap. It then
 * passes feature centres to DrawBrow, DrawEye, DrawMouth and DrawExtras. Some of these save the
 * clip, narrow it to cut a shape in half, and restore it, so they rely on DrawFace having clipped
 * to the square first.
 */
#include "tools/voxbench-bitmaps/ExpressionFaces.h"

namespace voxbench_bitmaps {

namespace {

// Palette indices: each enumerator's value is its position in kPalette, so both lists must keep
// the same order and length (17 each). kWhite is 0, the value every pixel starts with and the
// colour the key track looks through.
enum Colour : uint8_t {
    kWhite, kOutline, kSkin, kShade, kBlush, kEyeDark, kMouthInside, kLips, kTeeth, kTear, kBrow, kHair,
    kFlush, kPale, kSickly, kSymbol, kEyeWhite
};
const std::vector<uint32_t> kPalette = {
    0xFFFFFF, 0x5A3A28, 0xF5CFA3, 0xE0AD7E, 0xF08C8C, 0x1E1E28, 0x7A1C1C, 0xD9534F, 0xF4F0E6,
    0x3C9BE6, 0x4A2E1C, 0x7B4A26, 0xF2A07A, 0xEDE4CC, 0xC8D89A, 0x606060, 0xF0F0F0,
};

enum class Eye { Dot, Wide, HappyShut, Shut, SadShut, Narrow, LookUp, Squeezed, Pleading };
enum class Brow { None, Flat, Raised, Angry, Worried, OneRaised, Low };
enum class Mouth { Line, Smile, Grin, Laugh, Frown, SmallO, Gasp, Shout, Wavy, Pucker, Pressed, Smirk, Wail, Sneer };
// Single bits, so a face can combine several in Face::extras, and DrawExtras tests each bit on its
// own; for example kCheeks | kSweat (6) draws blush and a sweat drop.
enum Extra : unsigned { kNone = 0, kTears = 1, kCheeks = 2, kSweat = 4, kNotes = 8, kQuestion = 16, kDream = 32,
                        kStreams = 64 };

// One row of kFaces. The two eyes may differ (Distrust pairs Narrow with Dot). One brow style
// drives both brows, extras is an OR of Extra bits, and skin is the Colour filled inside the
// outline.
struct Face {
    const char* name;
    Eye left, right;
    Brow brow;
    Mouth mouth;
    unsigned extras;
    Colour skin;
};

// In the order of the expression indices.
const Face kFaces[kExpressionCount] = {
    {"normal", Eye::Dot, Eye::Dot, Brow::Flat, Mouth::Line, kNone, kSkin},
    {"Bright", Eye::HappyShut, Eye::HappyShut, Brow::Raised, Mouth::Smile, kCheeks, kSkin},
    {"Frightened", Eye::Wide, Eye::Wide, Brow::Worried, Mouth::Gasp, kSweat, kPale},
    {"Sad", Eye::SadShut, Eye::SadShut, Brow::Worried, Mouth::Frown, kNone, kSkin},
    {"Giggle", Eye::Squeezed, Eye::Squeezed, Brow::Flat, Mouth::Laugh, kCheeks, kSkin},
    {"Daydream", Eye::LookUp, Eye::LookUp, Brow::Raised, Mouth::Smile, kDream, kSkin},
    {"Happy", Eye::Dot, Eye::Dot, Brow::Raised, Mouth::Grin, kCheeks, kSkin},
    {"Cry", Eye::Shut, Eye::Shut, Brow::Worried, Mouth::Wail, kStreams, kSkin},
    {"Shouting", Eye::Squeezed, Eye::Squeezed, Brow::Angry, Mouth::Shout, kNone, kFlush},
    {"Angry", Eye::Narrow, Eye::Narrow, Brow::Angry, Mouth::Frown, kNone, kFlush},
    {"CantHelp", Eye::Dot, Eye::Dot, Brow::Worried, Mouth::Smile, kSweat, kSkin},
    {"Begging", Eye::Pleading, Eye::Pleading, Brow::Worried, Mouth::SmallO, kNone, kSkin},
    {"Surprised", Eye::Wide, Eye::Wide, Brow::Raised, Mouth::SmallO, kNone, kSkin},
    {"Wooden", Eye::Dot, Eye::Dot, Brow::Flat, Mouth::Pressed, kNone, kShade},
    {"Unwilling", Eye::Narrow, Eye::Narrow, Brow::Low, Mouth::Wavy, kNone, kSkin},
    {"Distrust", Eye::Narrow, Eye::Dot, Brow::OneRaised, Mouth::Smirk, kNone, kSkin},
    {"Calculating", Eye::LookUp, Eye::Narrow, Brow::OneRaised, Mouth::Line, kQuestion, kSkin},
    {"Whistle", Eye::Dot, Eye::Dot, Brow::Raised, Mouth::Pucker, kNotes, kSkin},
    {"Disgusted", Eye::Narrow, Eye::Narrow, Brow::Low, Mouth::Sneer, kNone, kSickly},
    {"Wimbo", Eye::HappyShut, Eye::Dot, Brow::OneRaised, Mouth::Grin, kNone, kSkin},
    {"(spare)", Eye::Dot, Eye::Dot, Brow::None, Mouth::Line, kQuestion, kShade},
};

// (x, y) is the eye centre in picture coordinates, and y grows downward. Later shapes paint over
// earlier ones, so Wide must draw its white, then the ring, then the pupil; in any other order the
// pupil would be hidden.
void DrawEye(IndexedPicture& p, Eye eye, double x, double y) {
    switch (eye) {
    case Eye::Dot: p.Ellipse({x, y}, 1.5, 1.9, kEyeDark); break;
    case Eye::Wide:
        p.Ellipse({x, y}, 2.3, 2.5, kEyeWhite);
        p.Ring({x, y}, 2.5, 0.7, kOutline);
        p.Ellipse({x, y + 0.3}, 1.0, 1.0, kEyeDark);
        break;
    // The control point lies above the ends, so the stroke bows upward into an arch; SadShut puts
    // it below and bows downward.
    case Eye::HappyShut: p.Curve({x - 2, y + 0.8}, {x, y - 2.2}, {x + 2, y + 0.8}, 1.1, kEyeDark); break;
    case Eye::Shut: p.Line({x - 2, y + 0.5}, {x + 2, y + 0.5}, 1.1, kEyeDark); break;
    case Eye::SadShut: p.Curve({x - 2, y - 0.2}, {x, y + 2.2}, {x + 2, y - 0.2}, 1.1, kEyeDark); break;
    // The pupil is shifted down and a lid line sits across the top.
    case Eye::Narrow:
        p.Ellipse({x, y + 0.6}, 1.1, 0.9, kEyeDark);
        p.Line({x - 2.2, y - 0.4}, {x + 2.2, y - 0.4}, 1.0, kOutline);
        break;
    case Eye::LookUp:
        p.Ellipse({x, y}, 2.0, 2.2, kEyeWhite);
        // The pupil is offset up and to the left inside the white.
        p.Ellipse({x - 0.6, y - 0.9}, 0.9, 0.9, kEyeDark);
        break;
    // Two strokes meet at (x + 1.5, y + 0.2), forming a sideways V pointing right; it is not
    // mirrored for the right eye.
    case Eye::Squeezed:
        p.Line({x - 2, y - 1.2}, {x + 1.5, y + 0.2}, 1.0, kEyeDark);
        p.Line({x - 2, y + 1.6}, {x + 1.5, y + 0.2}, 1.0, kEyeDark);
        break;
    // A large dark eye with a small white highlight up and to the left.
    case Eye::Pleading:
        p.Ellipse({x, y + 0.3}, 2.0, 2.3, kEyeDark);
        p.Ellipse({x - 0.7, y - 0.5}, 0.7, 0.7, kEyeWhite);
        break;
    }
}

// Mirrored for the right eye (side -1 left, +1 right).
void DrawBrow(IndexedPicture& p, Brow brow, double x, double y, int side, bool first) {
    // For the left brow side is -1, so in is +1; for the right brow in is -1, which mirrors the
    // slants. Example: left Angry runs from (x - 2, y - 1.5) to (x + 2, y + 1.0), high outside and
    // low towards the middle; Worried does the opposite.
    const double in = -side;  // towards the middle of the face
    switch (brow) {
    case Brow::None: break;
    case Brow::Flat: p.Line({x - 2, y}, {x + 2, y}, 1.0, kBrow); break;
    case Brow::Raised: p.Curve({x - 2, y - 0.5}, {x, y - 2.5}, {x + 2, y - 0.5}, 1.0, kBrow); break;
    case Brow::Angry: p.Line({x - 2 * in, y - 1.5}, {x + 2 * in, y + 1.0}, 1.2, kBrow); break;
    case Brow::Worried: p.Line({x - 2 * in, y + 0.5}, {x + 2 * in, y - 1.8}, 1.0, kBrow); break;
    // DrawFace passes first = true only for the left brow, so that brow arches high and the right
    // one lies flat, half a pixel lower.
    case Brow::OneRaised:
        if (first)
            p.Curve({x - 2, y - 0.8}, {x, y - 3.0}, {x + 2, y - 0.8}, 1.0, kBrow);
        else
            p.Line({x - 2, y + 0.5}, {x + 2, y + 0.5}, 1.0, kBrow);
        break;
    case Brow::Low: p.Line({x - 2, y + 0.8}, {x + 2, y + 0.8}, 1.2, kBrow); break;
    }
}

// (x, y) is the mouth centre; DrawFace passes column 12 of the square and row 18.
void DrawMouth(IndexedPicture& p, Mouth mouth, double x, double y) {
    switch (mouth) {
    case Mouth::Line: p.Line({x - 3, y}, {x + 3, y}, 1.0, kLips); break;
    case Mouth::Smile: p.Curve({x - 4, y - 1.2}, {x, y + 3.0}, {x + 4, y - 1.2}, 1.1, kLips); break;
    // Grin and Laugh share this block: the inside ellipse is clipped to rows from int(y - 0.5)
    // down, so only its lower half shows. A one-row teeth bar then covers the cut edge: with y 18
    // and ox 0 that is row 17, columns 9 to 14. Laugh uses a taller ellipse (ry 3.6 instead of
    // 3.0) and adds a lips-coloured ellipse low in the opening.
    case Mouth::Grin:
    case Mouth::Laugh: {
        const double ry = mouth == Mouth::Laugh ? 3.6 : 3.0;
        // NarrowClip only ever shrinks the clip, so it is saved here and restored before the
        // teeth. Without SetClip(cell), every later shape of this face would stay cut to the lower
        // half.
        const auto cell = p.clip();
        p.NarrowClip(0, int(y - 0.5), p.width(), p.height());
        p.Ellipse({x, y - 0.5}, 4.2, ry, kMouthInside);
        p.SetClip(cell);
        p.FillRect(int(x - 3), int(y - 0.5), int(x + 3), int(y + 0.5), kTeeth);
        if (mouth == Mouth::Laugh) p.Ellipse({x, y + 2.2}, 1.8, 0.9, kLips);
        break;
    }
    case Mouth::Frown: p.Curve({x - 3.5, y + 1.6}, {x, y - 2.4}, {x + 3.5, y + 1.6}, 1.1, kLips); break;
    case Mouth::SmallO:
        p.Ellipse({x, y + 0.5}, 1.6, 2.0, kMouthInside);
        p.Ring({x, y + 0.5}, 2.0, 0.7, kLips);
        break;
    case Mouth::Gasp:
        p.Ellipse({x, y + 0.5}, 3.2, 2.4, kMouthInside);
        p.FillRect(int(x - 2), int(y - 1.5), int(x + 2), int(y - 0.5), kTeeth);
        break;
    case Mouth::Shout:
        p.Ellipse({x, y + 0.5}, 4.0, 3.4, kMouthInside);
        p.Ellipse({x, y + 2.6}, 2.2, 1.2, kLips);
        p.FillRect(int(x - 3), int(y - 2.5), int(x + 3), int(y - 1.5), kTeeth);
        break;
    case Mouth::Wavy:
        p.Curve({x - 4, y}, {x - 2.7, y - 2}, {x - 1.3, y}, 1.0, kLips);
        p.Curve({x - 1.3, y}, {x, y + 2}, {x + 1.3, y}, 1.0, kLips);
        p.Curve({x + 1.3, y}, {x + 2.7, y - 2}, {x + 4, y}, 1.0, kLips);
        break;
    case Mouth::Pucker:
        p.Ring({x + 1, y}, 1.7, 1.0, kLips);
        break;
    // FillRect bounds are exclusive, so with y 18 this fills rows 17 and 18 across 8 columns.
    case Mouth::Pressed: p.FillRect(int(x - 4), int(y - 0.5), int(x + 4), int(y + 1.5), kLips); break;
    case Mouth::Smirk:
        p.Line({x - 3.5, y + 0.5}, {x + 1, y + 0.5}, 1.0, kLips);
        p.Curve({x + 1, y + 0.5}, {x + 3, y + 0.5}, {x + 3.8, y - 1.5}, 1.0, kLips);
        break;
    // The clip ends before row int(y + 2), which is 20 for y 18, so only the upper half of the
    // ellipse centred on row 20 shows: an open arch.
    case Mouth::Wail: {
        const auto cell = p.clip();
        p.NarrowClip(0, 0, p.width(), int(y + 2));
        p.Ellipse({x, y + 2}, 3.6, 3.2, kMouthInside);
        p.SetClip(cell);
        break;
    }
    // Two strokes rise to the right, with a small teeth block under the raised end.
    case Mouth::Sneer:
        p.Line({x - 3.5, y + 1}, {x + 1, y}, 1.0, kLips);
        p.Line({x + 1, y}, {x + 3.5, y - 1.5}, 1.0, kLips);
        p.FillRect(int(x + 1), int(y - 1), int(x + 3), int(y), kTeeth);
        break;
    }
}

// Positions are fixed within the 24-pixel square and offset only by ox; they don't use the feature
// centres DrawFace passes elsewhere. Each set bit draws on its own, and later bits paint over
// earlier ones where they overlap.
void DrawExtras(IndexedPicture& p, unsigned extras, double ox) {
    if (extras & kCheeks) {
        p.Ellipse({ox + 5.5, 15.5}, 1.6, 1.0, kBlush);
        p.Ellipse({ox + 18.5, 15.5}, 1.6, 1.0, kBlush);
    }
    if (extras & kTears) p.Ellipse({ox + 7.5, 15}, 0.8, 1.3, kTear);
    if (extras & kStreams) {
        p.Line({ox + 8.5, 13}, {ox + 8.5, 19}, 1.4, kTear);
        p.Line({ox + 15.5, 13}, {ox + 15.5, 19}, 1.4, kTear);
    }
    if (extras & kSweat) {
        p.Ellipse({ox + 20.5, 7.5}, 1.2, 1.7, kTear);
        // The ellipse only covers rows 6 to 8 (pixel centres within 1.7 of 7.5), so this pixel
        // extends the drop one row up, in its centre column.
        p.Pixel(int(ox + 20), 5, kTear);
    }
    if (extras & kNotes) {
        p.Line({ox + 21.5, 13.5}, {ox + 21.5, 18.5}, 1.0, kSymbol);
        p.Ellipse({ox + 20.5, 19}, 1.2, 0.9, kSymbol);
        p.Line({ox + 21.5, 13.5}, {ox + 23, 14.5}, 1.0, kSymbol);
    }
    if (extras & kQuestion) {
        // The control point at y -0.5 lies above the picture, but the curve only gets partway
        // towards it: at t = 0.5 it reaches y = 0.25·3 + 0.5·(-0.5) + 0.25·3.5 ≈ 1.38.
        p.Curve({ox + 18.5, 3}, {ox + 21.5, -0.5}, {ox + 21.5, 3.5}, 1.0, kSymbol);
        p.Line({ox + 21.5, 3.5}, {ox + 20.5, 5.5}, 1.0, kSymbol);
        p.Pixel(int(ox + 20), 7, kSymbol);
    }
    // Two small circles rising up and to the right.
    if (extras & kDream) {
        p.Ellipse({ox + 20, 3}, 1.0, 1.0, kSymbol);
        p.Ellipse({ox + 22.3, 1.2}, 0.7, 0.7, kSymbol);
    }
}

// ox = index * 24 picks the square; for example index 3 draws in columns 72 to 95. The clip is set
// to that square first, so nothing a feature draws can spill into a neighbouring face.
void DrawFace(IndexedPicture& p, const Face& f, int index) {
    const double ox = index * kExpressionSide;
    p.SetClip(int(ox), 0, int(ox) + kExpressionSide, kExpressionSide);
    // Head and hair.
    p.Ellipse({ox + 12, 12.5}, 10.4, 11.0, kOutline);
    p.Ellipse({ox + 12, 12.5}, 9.4, 10.0, f.skin);
    // The hair repaints the skin ellipse in kHair but is clipped to rows 0 to 5, turning the top
    // of the head into a cap. The clip is saved and restored as in DrawMouth.
    const auto cell = p.clip();
    p.NarrowClip(0, 0, p.width(), 6);
    p.Ellipse({ox + 12, 12.5}, 9.4, 10.0, kHair);
    p.SetClip(cell);
    // Features.
    DrawBrow(p, f.brow, ox + 8.5, 8.0, -1, true);
    DrawBrow(p, f.brow, ox + 15.5, 8.0, 1, false);
    DrawEye(p, f.left, ox + 8.5, 11.5);
    DrawEye(p, f.right, ox + 15.5, 11.5);
    // A single shade pixel in the middle of the face, between the eyes and the mouth.
    p.Pixel(int(ox + 12), 14, kShade);
    DrawMouth(p, f.mouth, ox + 12, 18);
    // Extras come last so tears, cheeks and symbols sit on top of every feature.
    DrawExtras(p, f.extras, ox);
    // The clip goes back to the whole picture so that later drawing is not left confined to this
    // square.
    p.SetClip(0, 0, p.width(), p.height());
}

}  // namespace

// Any index outside 0 to 20 gives nullptr instead of reading past kFaces.
const char* ExpressionName(int index) {
    return index >= 0 && index < kExpressionCount ? kFaces[index].name : nullptr;
}

// The picture is 21 squares wide (504 x 24). Each face writes only inside its own square, so the
// drawing order does not change the result.
IndexedPicture DrawExpressionStrip() {
    IndexedPicture p(kExpressionSide * kExpressionCount, kExpressionSide, kPalette);
    for (int i = 0; i < kExpressionCount; ++i) DrawFace(p, kFaces[i], i);
    return p;
}

}  // namespace voxbench_bitmaps
