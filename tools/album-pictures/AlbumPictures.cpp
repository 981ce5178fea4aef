#include "tools/album-pictures/AlbumPictures.h"

#include <algorithm>
#include <cstdlib>

#include "platform/win/Bmp.h"
#include "platform/win/CursorFile.h"

namespace album_pictures {

namespace {

using platform::win::Surface;
using Picture = std::unique_ptr<Surface>;

constexpr uint32_t kClear = 0x00000000u;
uint32_t Opaque(uint32_t rgb) { return 0xFF000000u | rgb; }

// The album's colours: the list background, the olive of unselected labels, the crimson
// of selected ones, and light and dark shades for frames.
constexpr uint32_t kListBack = 0x9F9C76, kOlive = 0x393C10, kCrimson = 0x9E0039, kGold = 0xE8C860,
                   kPaper = 0xF4F0DC, kShadow = 0x5C5A40, kSky = 0x7FA8D8, kSea = 0x2E6AA8;

void Fill(Surface& s, int x0, int y0, int x1, int y1, uint32_t argb) {
    for (int y = std::max(0, y0); y < std::min(s.height(), y1); ++y)
        for (int x = std::max(0, x0); x < std::min(s.width(), x1); ++x) s.at(x, y) = argb;
}

// A frame `t` pixels thick along the inside of the rectangle.
void Border(Surface& s, int x0, int y0, int x1, int y1, int t, uint32_t argb) {
    Fill(s, x0, y0, x1, y0 + t, argb);
    Fill(s, x0, y1 - t, x1, y1, argb);
    Fill(s, x0, y0, x0 + t, y1, argb);
    Fill(s, x1 - t, y0, x1, y1, argb);
}

void Disc(Surface& s, int cx, int cy, int r, uint32_t argb) {
    for (int y = cy - r; y <= cy + r; ++y)
        for (int x = cx - r; x <= cx + r; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r && x >= 0 && y >= 0 && x < s.width() && y < s.height())
                s.at(x, y) = argb;
}

// A sound wave across the middle of a picture: bars whose heights follow a fixed pattern.
void Wave(Surface& s, int x0, int x1, int mid, int height, uint32_t argb) {
    static const int kLevels[] = {2, 5, 9, 6, 3, 8, 10, 7, 4, 6, 9, 5, 2, 4, 7, 3};
    for (int x = x0, k = 0; x + 2 <= x1; x += 4, ++k) {
        const int h = height * kLevels[k % 16] / 10;
        Fill(s, x, mid - h, x + 2, mid + h + 1, argb);
    }
}

// A script kind: paper with a wave, a coloured band and 1 to 4 dots saying the kind.
Picture ScriptKind(uint32_t band, int dots) {
    auto s = std::make_unique<Surface>(75, 75, Opaque(kPaper));
    Fill(*s, 0, 0, 75, 14, Opaque(band));
    Wave(*s, 8, 68, 42, 18, Opaque(kOlive));
    for (int d = 0; d < dots; ++d) Disc(*s, 10 + d * 10, 63, 3, Opaque(band));
    Border(*s, 0, 0, 75, 75, 1, Opaque(kShadow));
    return s;
}

// "Add from Web": a globe with its meridian and parallels on the album's background.
Picture Web(int w, int h) {
    auto s = std::make_unique<Surface>(w, h, Opaque(kPaper));
    const int r = std::min(w, h) * 2 / 5, cx = w / 2, cy = h / 2;
    Disc(*s, cx, cy, r, Opaque(kSea));
    Disc(*s, cx, cy, r - 3, Opaque(kSky));
    Fill(*s, cx - 1, cy - r, cx + 1, cy + r, Opaque(kSea));
    for (int k = -1; k <= 1; ++k) {
        const int y = cy + k * r / 2;
        const int half = k ? r * 866 / 1000 : r;
        Fill(*s, cx - half, y, cx + half, y + 2, Opaque(kSea));
    }
    // The plus that means "add".
    Fill(*s, w - 22, h - 14, w - 8, h - 10, Opaque(kCrimson));
    Fill(*s, w - 17, h - 19, w - 13, h - 5, Opaque(kCrimson));
    Border(*s, 0, 0, w, h, 1, Opaque(kShadow));
    return s;
}

// A category: a folder, closed (normal) or open with a lit tab (selected).
Picture Folder(bool selected) {
    auto s = std::make_unique<Surface>(42, 42, kClear);
    const uint32_t body = Opaque(selected ? kGold : 0xC8B070), edge = Opaque(selected ? kCrimson : kShadow);
    Fill(*s, 4, 8, 18, 14, body);
    Border(*s, 4, 8, 18, 14, 1, edge);
    Fill(*s, 3, 12, 39, 36, body);
    Border(*s, 3, 12, 39, 36, 1, edge);
    if (selected) {
        Fill(*s, 8, 18, 37, 35, Opaque(0xF8E090));
        Border(*s, 8, 18, 37, 35, 1, edge);
    }
    return s;
}

// The frame laid over a thumbnail: a `t`-pixel rim with a highlight, a clear inside where
// the thumbnail drawn at (8, 8) shows, and a shadow along the right and the bottom.
Picture ThumbFrame(int w, int h, int innerW, int innerH, bool selected) {
    auto s = std::make_unique<Surface>(w, h, kClear);
    const int right = 8 + innerW, bottom = 8 + innerH;
    const uint32_t rim = Opaque(selected ? kCrimson : kListBack), light = Opaque(selected ? 0xF0A0B8 : kPaper);
    Fill(*s, 2, 2, right + 6, bottom + 6, rim);
    Border(*s, 2, 2, right + 6, bottom + 6, 1, light);
    Border(*s, 7, 7, right + 1, bottom + 1, 1, Opaque(kShadow));
    Fill(*s, 8, 8, right, bottom, kClear);
    Fill(*s, right + 6, 5, std::min(w, right + 8), bottom + 8, Opaque(kShadow));
    Fill(*s, 5, bottom + 6, right + 8, std::min(h, bottom + 8), Opaque(kShadow));
    return s;
}

// The control's own mark: an album with a face on its page.
Picture ControlMark(int side) {
    auto s = std::make_unique<Surface>(side, side, kClear);
    Fill(*s, 1, 2, side - 1, side - 1, Opaque(kListBack));
    Border(*s, 1, 2, side - 1, side - 1, 1, Opaque(kShadow));
    Fill(*s, side / 2, 3, side / 2 + 1, side - 2, Opaque(kShadow));
    Disc(*s, side / 4 + 1, side / 2, side / 6, Opaque(kGold));
    Disc(*s, 3 * side / 4 - 1, side / 2, side / 6, Opaque(kSky));
    return s;
}

Picture Toolbox() {
    auto s = ControlMark(16);
    auto out = std::make_unique<Surface>(16, 15, Opaque(0xC0C0C0));
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 16; ++x)
            if (s->at(x, y + 1) >> 24) out->at(x, y) = s->at(x, y + 1);
    return out;
}

}  // namespace

const std::vector<AlbumPicture>& AllAlbumPictures() {
    static const std::vector<AlbumPicture> all = {
        {"bitmap13017.bmp", false, [] { return Toolbox(); }},
        {"bitmap13018.bmp", false, [] { return ScriptKind(0x8A7A3A, 1); }},
        {"bitmap13019.bmp", false, [] { return ScriptKind(0x5A6E8C, 4); }},
        {"bitmap13020.bmp", false, [] { return ScriptKind(0x3A7A4A, 2); }},
        {"bitmap13021.bmp", false, [] { return ScriptKind(kCrimson, 3); }},
        {"bitmap13022.bmp", false, [] { return Web(132, 74); }},
        {"bitmap13023.bmp", false, [] { return Web(75, 75); }},
        {"icon13022.ico", true, [] { return ThumbFrame(153, 95, 132, 74, true); }},
        {"icon13023.ico", true, [] { return ThumbFrame(153, 95, 132, 74, false); }},
        {"icon13024.ico", true, [] { return ControlMark(32); }},
        {"icon13025.ico", true, [] { return ControlMark(16); }},
        {"icon13026.ico", true, [] { return Folder(false); }},
        {"icon13027.ico", true, [] { return Folder(true); }},
        {"icon13028.ico", true, [] { return ThumbFrame(97, 97, 75, 75, false); }},
        {"icon14013.ico", true, [] { return ThumbFrame(97, 97, 75, 75, true); }},
    };
    return all;
}

std::vector<uint8_t> EncodeAlbumPicture(const AlbumPicture& picture) {
    const auto surface = picture.draw();
    return picture.icon ? platform::win::EncodeIconFile(*surface) : platform::win::EncodeBmp(*surface, 24);
}

}  // namespace album_pictures
