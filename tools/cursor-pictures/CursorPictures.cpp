#include "tools/cursor-pictures/CursorPictures.h"

#include <cstdlib>
#include <functional>
#include <memory>

#include "platform/win/CursorFile.h"

namespace cursor_pictures {

namespace {

using platform::win::CursorFrame;
using platform::win::POINT;
using platform::win::Surface;

constexpr int N = kCursorSide;
constexpr uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu, kGlass = 0xFFDCEBF5u, kSand = 0xFFD8A030u,
                   kWood = 0xFF7A4A1Eu;

// Which pixels a shape covers.
using Shape = std::function<bool(int x, int y)>;

bool Covers(const Shape& shape, int x, int y) { return x >= 0 && y >= 0 && x < N && y < N && shape(x, y); }

// The shape in white (or `ink` where it says so) with a one-pixel black rim around it, so
// that it shows on light and dark backgrounds alike.
std::shared_ptr<Surface> Outlined(const Shape& shape, const Shape& ink = [](int, int) { return false; }) {
    auto s = std::make_shared<Surface>(N, N, 0u);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            if (shape(x, y)) {
                s->at(x, y) = ink(x, y) ? kBlack : kWhite;
                continue;
            }
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (Covers(shape, x + dx, y + dy)) s->at(x, y) = kBlack;
        }
    return s;
}

std::vector<uint8_t> Still(const std::shared_ptr<Surface>& picture, POINT hot) {
    return platform::win::EncodeCursorFile(*picture, hot);
}

// A pointing hand, the tip of the finger the hot spot ('#' is the hand, the rest clear).
std::vector<uint8_t> Hand() {
    static const char* const kRows[] = {
        "     ##",          "    ####",         "    ####",          "    ####",          "    ####",
        "    ######",       "    #########",    "    ###########",   "    ############",  "### #############",
        "#################", "#################", " ################", "  ###############", "  ##############",
        "   #############", "   ############",  "    ###########",   "    ###########",
    };
    constexpr int left = 8, top = 4;
    const Shape hand = [](int x, int y) {
        const int r = y - top, c = x - left;
        if (r < 0 || r >= int(std::size(kRows)) || c < 0) return false;
        const char* row = kRows[r];
        for (int i = 0; row[i]; ++i)
            if (i == c) return row[i] == '#';
        return false;
    };
    // The finger lines between the knuckles.
    const Shape ink = [](int x, int y) {
        const int r = y - top, c = x - left;
        return r >= 6 && r <= 9 && (c == 7 || c == 10 || c == 13);
    };
    return Still(Outlined(hand, ink), {left + 5, top});
}

// Four arrows from the middle (the hot spot), for moving.
std::vector<uint8_t> Move() {
    constexpr int c = 15;
    // An arrow pointing up from the middle: stem and head.
    const auto up = [](int dx, int dy) {
        return (std::abs(dx) <= 1 && dy >= -9 && dy <= 0) || (dy >= -12 && dy <= -8 && std::abs(dx) <= dy + 12);
    };
    const Shape arrows = [up](int x, int y) {
        const int dx = x - c, dy = y - c;
        return up(dx, dy) || up(dx, -dy) || up(dy, dx) || up(dy, -dx);
    };
    return Still(Outlined(arrows), {c, c});
}

// A ring three quarters round with an arrow head at the top going clockwise, for
// rotating; the hot spot is the ring's middle. Distances are counted in half pixels from
// the corner at (16, 16), so that everything stays integer.
std::vector<uint8_t> Rotate() {
    const Shape turn = [](int x, int y) {
        const int X = 2 * x + 1 - 32, Y = 2 * y + 1 - 32;
        const int d2 = X * X + Y * Y;
        const bool ring = d2 >= 14 * 14 && d2 <= 20 * 20 && !(X > 0 && Y < 0);
        // The head: the triangle (0, -27), (0, -7), (11, -17).
        const auto side = [X, Y](int ax, int ay, int bx, int by) { return (bx - ax) * (Y - ay) - (by - ay) * (X - ax); };
        const int s1 = side(0, -27, 11, -17), s2 = side(11, -17, 0, -7), s3 = side(0, -7, 0, -27);
        const bool head = (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
        return ring || head;
    };
    return Still(Outlined(turn), {16, 16});
}

// A magnifying glass with a plus in its lens, for zooming; the hot spot is the lens's
// middle.
std::vector<uint8_t> Zoom() {
    constexpr int c = 12;
    const Shape glass = [](int x, int y) {
        const int dx = x - c, dy = y - c, d2 = dx * dx + dy * dy;
        const bool rim = d2 >= 30 && d2 <= 72;
        const bool handle = std::abs(dx - dy) <= 2 && dx + dy >= 13 && dx + dy <= 30;
        const bool lens = d2 < 30;
        return rim || handle || lens;
    };
    const Shape ink = [](int x, int y) {
        const int dx = x - c, dy = y - c;
        return (std::abs(dx) <= 3 && dy == 0) || (dx == 0 && std::abs(dy) <= 3);
    };
    auto picture = Outlined(glass, ink);
    // The lens is glass, not white.
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const int dx = x - c, dy = y - c;
            if (dx * dx + dy * dy < 26 && picture->at(x, y) == kWhite) picture->at(x, y) = kGlass;
        }
    return Still(picture, {c, c});
}

// One frame of the hourglass: `step` of kBusyFrames - 1 of the sand has run down.
std::shared_ptr<Surface> Hourglass(int step) {
    auto s = std::make_shared<Surface>(N, N, 0u);
    auto fill = [&](int x0, int y0, int x1, int y1, uint32_t colour) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) s->at(x, y) = colour;
    };
    // Half the glass's inner width at row y (two bulbs meeting at rows 15 and 16).
    const auto half = [](int y) { return y <= 15 ? 1 + (15 - y) * 7 / 9 : 1 + (y - 16) * 7 / 9; };
    const int full = kBusyFrames - 1;
    const int topSand = 8 + step * 8 / full;     // the upper bulb holds sand from this row down
    const int lowSand = 25 - step * 8 / full;    // the lower bulb from this row down
    for (int y = 6; y <= 25; ++y) {
        const int h = half(y);
        fill(16 - h - 1, y, 16 + h + 1, y + 1, kBlack);  // the rim
        fill(16 - h, y, 16 + h, y + 1, kGlass);
        const bool sand = y <= 15 ? y >= topSand && step < full : y >= lowSand && step > 0;
        if (sand) fill(16 - h, y, 16 + h, y + 1, kSand);
    }
    // The running stream while there is sand above.
    if (step > 0 && step < full)
        for (int y = 15; y < lowSand; ++y) s->at(15, y) = s->at(16, y) = kSand;
    // The wooden caps, rimmed.
    for (int y0 : {2, 26}) {
        fill(5, y0, 27, y0 + 4, kBlack);
        fill(6, y0 + 1, 26, y0 + 3, kWood);
    }
    return s;
}

std::vector<uint8_t> Busy() {
    std::vector<CursorFrame> frames;
    for (int step = 0; step < kBusyFrames; ++step) frames.push_back({Hourglass(step), {16, 16}});
    return platform::win::EncodeAnimatedCursorFile(frames, kBusyJiffies);
}

}  // namespace

const std::vector<CursorPicture>& AllCursorPictures() {
    static const std::vector<CursorPicture> all = {
        {"cursor5992.cur", Move},
        {"cursor5993.cur", Rotate},
        {"cursor5994.cur", Zoom},
        {"cursor5997.cur", Hand},
        {"waiting.ani", Busy},
    };
    return all;
}

}  // namespace cursor_pictures
