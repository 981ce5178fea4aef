/*
 * Turns a parsed SkinDescription into a skin: a background bitmap, a face-strip bitmap, the child
 * records of a content file and a text profile. BuildSkin first walks the children to reserve
 * strip cells with a shelf packer and sizes the strip from that. It then paints the background and
 * walks the children again to draw their looks, fill the records and add profile keys. Painter
 * holds the skin and one font and turns palette names into colours, while Canvas owns a memory DC
 * and its bitmap for the length of a build. WriteSkin only encodes and saves what BuildSkin
 * produced.
 */
#include "tools/skingen/SkinBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "platform/io/FileIO.h"
#include "platform/win/Bmp.h"
#include "platform/win/Gdi.h"

namespace skingen {

using namespace platform::win;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Reorders 0xRRGGBB for the RGB macro; for example 0x3060A0 becomes RGB(0x30, 0x60, 0xA0).
COLORREF Colour(uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// A memory device context drawing into a new 32-bit bitmap.
class Canvas {
public:
    Canvas(int w, int h, COLORREF fill) : w_(w), h_(h) {
        bitmap_ = CreateBitmap(w, h, 1, 32, nullptr);
        dc_ = CreateCompatibleDC(nullptr);
        old_ = SelectObject(dc_, bitmap_);
        Fill(RECT{0, 0, w, h}, fill);
    }
    // Puts the DC's previous object back before deleting the DC and then the bitmap, so the bitmap
    // is no longer selected when it is deleted.
    ~Canvas() {
        SelectObject(dc_, old_);
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
    HDC dc() const { return dc_; }
    void Fill(const RECT& r, COLORREF c) {
        HBRUSH b = CreateSolidBrush(c);
        FillRect(dc_, &r, b);
        DeleteObject(b);
    }
    void Frame(const RECT& r, COLORREF c) {
        HBRUSH b = CreateSolidBrush(c);
        FrameRect(dc_, &r, b);
        DeleteObject(b);
    }
    // Builds a separate Surface of the canvas size and assigns it the bitmap's pixels, so the
    // result is handed out on its own while the Canvas still owns and later deletes the bitmap.
    std::unique_ptr<Surface> Take() const {
        const Surface* s = BitmapSurface(bitmap_);
        auto copy = std::make_unique<Surface>(w_, h_);
        copy->pixels() = s->pixels();
        return copy;
    }

private:
    int w_, h_;
    HBITMAP bitmap_ = nullptr;
    HDC dc_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

struct Painter {
    const SkinDescription& skin;
    HFONT font = nullptr;

    // map::at throws std::out_of_range for an unknown name; the fixed names used here come from
    // DefaultPalette, and the parser only adds or overrides colours, so in a parsed skin they are
    // present.
    COLORREF Pal(const std::string& name) const { return Colour(skin.palette.at(name)); }

    // Selects the font only for this call and restores the previous object, so the font can be
    // deleted once the build ends. The shift moves the text right and down by the same amount; the
    // pressed button cell uses 1.
    void Label(Canvas& c, RECT r, const std::string& text, COLORREF colour, int shift = 0) const {
        if (text.empty()) return;
        HGDIOBJ old = SelectObject(c.dc(), font);
        SetBkMode(c.dc(), TRANSPARENT);
        SetTextColor(c.dc(), colour);
        OffsetRect(&r, shift, shift);
        DrawText(c.dc(), text.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(c.dc(), old);
    }
    // A flat box with a 1-pixel outline and its label.
    void Box(Canvas& c, RECT r, const std::string& fill, const std::string& text, const std::string& textColour,
             int shift = 0) const {
        c.Fill(r, Pal(fill));
        c.Frame(r, Pal("line"));
        Label(c, r, text, Pal(textColour), shift);
    }
    // Draws a 3-pixel dark band along the middle; a horizontal groove with top 10 and bottom 30
    // covers rows 19 to 21.
    void Groove(Canvas& c, RECT r, bool horizontal) const {
        RECT g = r;
        if (horizontal) {
            g.top = (r.top + r.bottom) / 2 - 1;
            g.bottom = g.top + 3;
        } else {
            g.left = (r.left + r.right) / 2 - 1;
            g.right = g.left + 3;
        }
        c.Fill(g, Pal("dark"));
    }
    // Draws frame f of n as a 4-by-4 accent dot on a circle around the centre. For a 40-by-40 box
    // with n = 4 and f = 1, the radius is 16 and the angle pi/2, so the dot sits 16 pixels below
    // the centre, as y grows downward. max(n, 1) keeps n = 0 from dividing by zero.
    void Frame(Canvas& c, RECT r, int f, int n) const {
        c.Fill(r, Pal("face"));
        c.Frame(r, Pal("line"));
        const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        const int rad = std::max(1, std::min(r.right - r.left, r.bottom - r.top) / 2 - 4);
        const double a = 2 * kPi * f / std::max(n, 1);
        const int x = cx + int(std::lround(rad * std::cos(a))), y = cy + int(std::lround(rad * std::sin(a)));
        c.Fill(RECT{x - 2, y - 2, x + 2, y + 2}, Pal("accent"));
    }
};

RECT At(int x, int y, int w, int h) { return RECT{x, y, x + w, y + h}; }

void PaintBackground(const SkinDescription& skin, Canvas& c, const Painter& p) {
    const int w = skin.width, h = skin.height;
    if (skin.background == "gradient") {
        const COLORREF a = p.Pal(skin.gradientTop), b = p.Pal(skin.gradientBottom);
        for (int y = 0; y < h; ++y) {
            // Blends each channel by row: y = 0 gives the top colour, y = h - 1 the bottom one.
            // With h = 3 and red going from 0 to 200, rows get 0, 100 and 200. max(h - 1, 1)
            // covers a one-row skin.
            auto mix = [&](int ca, int cb) { return (ca * (h - 1 - y) + cb * y) / std::max(h - 1, 1); };
            c.Fill(RECT{0, y, w, y + 1}, RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)),
                                              mix(GetBValue(a), GetBValue(b))));
        }
        c.Frame(RECT{0, 0, w, h}, p.Pal("line"));
    } else {
        // Inside test of the (rounded) shape; the outline is every inside pixel next to an outside one.
        const int r = skin.background == "rounded" ? std::min({skin.radius, w / 2, h / 2}) : 0;
        // Clamps the point into the rectangle lying r pixels inside each edge and compares its
        // distance to that point with r, so only the corners round. With r = 0, as for flat, every
        // in-bounds pixel is inside and the outline is the outer border; pixels outside keep the
        // key colour.
        auto inside = [&](int x, int y) {
            if (x < 0 || y < 0 || x >= w || y >= h) return false;
            const int cx = x < r ? r : (x >= w - r ? w - r - 1 : x);
            const int cy = y < r ? r : (y >= h - r ? h - r - 1 : y);
            const int dx = x - cx, dy = y - cy;
            return dx * dx + dy * dy <= r * r;
        };
        const COLORREF back = p.Pal("back"), line = p.Pal("line");
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (!inside(x, y)) continue;
                const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
                SetPixel(c.dc(), x, y, edge ? line : back);
            }
    }
}

}  // namespace

// Returns false with a message in error, when given, if a slider track leaves the background or a
// child needing an image child sits past index 99. out is reset first, so an earlier result never
// mixes into this one.
bool BuildSkin(const SkinDescription& skin, SkinFiles& out, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = what;
        return false;
    };
    out = SkinFiles{};
    out.name = skin.name;
    Painter p{skin};
    // A negative height asks for the character height rather than the cell height; fontSize is
    // scaled by a tenth and rounded half up, so 90 gives -9 and 95 gives -10.
    p.font = CreateFont(-int(skin.fontSize * 0.1 + 0.5), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                        skin.fontFace.c_str());

    // Face strip layout: each child's cells stacked in a column of their own; columns side by
    // side on shelves at most kStripWidth wide.
    constexpr int kStripWidth = 256;
    // A child's block in the face strip: its top-left corner and cell count. Looks with no cells,
    // such as frame and placeholder, keep count 0 at 0,0.
    struct Cells {
        int x = 0, y = 0, count = 0;
    };
    std::vector<Cells> own(skin.children.size()), image(skin.children.size());
    int stripW = 1, stripH = 1, shelfX = 0, shelfY = 0, shelfH = 0;
    const int columns = std::max(1, skin.columns);
    // Shelf packer: a block goes right of the previous one unless the shelf already holds
    // something and the block would pass kStripWidth; then a new shelf starts below the tallest
    // block so far. A wider block still starts a shelf, so the strip can exceed 256 pixels.
    auto place = [&](Cells& cells, const SkinChild& c, int count) {
        if (shelfX > 0 && shelfX + c.image.w > kStripWidth) {
            shelfY += shelfH;
            shelfX = shelfH = 0;
        }
        cells = Cells{shelfX, shelfY, count};
        // A child's cells fill rows of `columns` cells, as the panel reads them.
        shelfX += c.image.w * std::min(count, columns);
        // With columns 2, count 3 and 20-by-10 cells, the block takes 40 by 20 pixels.
        shelfH = std::max(shelfH, c.image.h * ((count + columns - 1) / columns));
        stripW = std::max(stripW, shelfX);
        stripH = std::max(stripH, shelfY + shelfH);
    };
    // A track's cell is its thumb: as wide as the track and thumb pixels long, or as long as the
    // track is wide when no thumb length is given.
    auto thumbRect = [](const SkinChild& c) {
        if (c.look == "track") return SkinRect{c.image.x, c.image.y, c.image.w, c.thumb ? c.thumb : c.image.w};
        return c.image;
    };
    for (size_t i = 0; i < skin.children.size(); ++i) {
        const SkinChild& c = skin.children[i];
        const SkinRect cell = thumbRect(c);
        SkinChild sized = c;
        sized.image = cell;
        if (c.look == "button" || c.look == "toggle" || c.look == "radio") {
            // Face set 0: hover (and disabled); face set 1 after it: normal, hover (and disabled).
            const int set = c.disabled ? 2 : 1;
            // A disabled lit button gets 2 + 3 = 5 cells (hover, disabled, lit normal, lit hover,
            // lit disabled); an own button gets 1 + 2 = 3 (hover, plain, hover). The image child
            // gets a separate 1-cell block for the pressed or checked look.
            place(own[i], sized, set + (c.lit || c.own ? set + 1 : 0));
            place(image[i], sized, 1);
        } else if (c.look == "panel" || c.look == "slider" || c.look == "track") {
            place(own[i], sized, 1);
        } else if (c.look == "anim" || c.look == "once" || c.look == "hover") {
            place(own[i], sized, c.frames);
        }
    }
    Canvas bg(skin.width, skin.height, p.Pal("key"));
    // The face canvas can only be made now, once every block is placed and stripW and stripH are
    // final.
    Canvas face(stripW, stripH, p.Pal("key"));
    PaintBackground(skin, bg, p);

    panel::ContentFileImage& cnt = out.content;
    const char designer[] = "skingen 1";
    std::memcpy(cnt.designer.data(), designer, sizeof designer - 1);
    // These names match the _bg.bmp and _fc.bmp files WriteSkin writes.
    panel::SetNameField(cnt.background, skin.name + "_bg", '\0');
    panel::SetNameField(cnt.face, skin.name + "_fc", '\0');
    std::vector<panel::CNTCHILDREC> imageChildren;
    std::string profile = "[" + skin.name + "]\nFonts=1\nFontName0=" + skin.fontFace +
                          "\nFontSize0=" + std::to_string(skin.fontSize) + "\n";
    char colours[128];
    // Parsed colours have at most six hex digits, so the line fits the buffer. Clicked text reuses
    // the normal text colour.
    std::snprintf(colours, sizeof colours, "color=normal:#%06x roll:#%06x click:#%06x disable:#%06x\n",
                  skin.palette.at("text"), skin.palette.at("accent"), skin.palette.at("text"),
                  skin.palette.at("dark"));
    profile += colours;
    profile += "align=hcenter vcenter singleline\n";

    for (size_t i = 0; i < skin.children.size(); ++i) {
        const SkinChild& c = skin.children[i];
        const RECT r = At(c.image.x, c.image.y, c.image.w, c.image.h);
        const std::string fill = c.fill.empty() ? "face" : c.fill;
        auto rect16 = [](const SkinRect& s) {
            return panel::CntRect16{int16_t(s.x), int16_t(s.y), int16_t(s.w), int16_t(s.h)};
        };
        // Parsed image values stay within 0 to 4096 and resp values within 16 bits, so the
        // narrowing keeps them. A resp width of 0 means none was given and the image rectangle is
        // used.
        panel::CntRect16 imageRect = rect16(c.image), respRect = c.resp.w ? rect16(c.resp) : rect16(c.image);
        int16_t faceX = -1, faceY = 0, frames = 0;
        const int cw = c.image.w, ch = c.image.h;
        // Cell k in row-major order, columns cells per row, as place reserved; with columns 2,
        // cell 3 is column 1 of row 1.
        auto cellRect = [&](const Cells& cells, int k, int w, int h) {
            return At(cells.x + (k % columns) * w, cells.y + (k / columns) * h, w, h);
        };
        if (c.look == "button" || c.look == "toggle" || c.look == "radio") {
            // An own child leaves its normal look off the background; face set 1 carries it
            // instead.
            if (!c.own) p.Box(bg, r, fill, c.label, "text");
            p.Box(face, cellRect(own[i], 0, cw, ch), "hover", c.label, "text");
            if (c.disabled) {
                p.Box(face, cellRect(own[i], 1, cw, ch), "disabled", c.label, "dark");
                frames = 1;
            }
            if (c.lit) {  // face set 1: its normal cell, its hover cell, then its disabled cell
                // Set 1 starts after set 0, which is 2 cells when disabled. Without a lit colour,
                // normal and hover both use the lit fill and differ in text colour; with one,
                // hover uses the plain hover fill.
                const int first = c.disabled ? 2 : 1;
                if (c.litFill.empty()) {
                    p.Box(face, cellRect(own[i], first, cw, ch), "lit", c.label, "text");
                    p.Box(face, cellRect(own[i], first + 1, cw, ch), "lit", c.label, "accent");
                } else {
                    p.Box(face, cellRect(own[i], first, cw, ch), c.litFill, c.label, "text");
                    p.Box(face, cellRect(own[i], first + 1, cw, ch), "hover", c.label, "text");
                }
                if (c.disabled) p.Box(face, cellRect(own[i], first + 2, cw, ch), "disabled", c.label, "dark");
            }
            if (c.own) {  // face set 1: the plain look the background leaves out, then hover
                p.Box(face, cellRect(own[i], 1, cw, ch), fill, c.label, "text");
                p.Box(face, cellRect(own[i], 2, cw, ch), "hover", c.label, "text");
            }
            // Toggles and radios latch, so their image cell is the checked look in accent; a
            // button's is the pressed look with its label moved one pixel.
            const bool latch = c.look != "button";
            p.Box(face, cellRect(image[i], 0, cw, ch), latch ? "accent" : "pressed", c.label, latch ? "face" : "text",
                  latch ? 0 : 1);
            faceX = int16_t(own[i].x), faceY = int16_t(own[i].y);
            // Image children are named _00 to _99, so two digits are the limit.
            if (i > 99) return fail("child \"" + c.name + "\" is past index 99 and cannot have an image child");
            char name[8];
            std::snprintf(name, sizeof name, "_%02zu", i);
            // An image child answers and draws over its parent's image rectangle and shows its own
            // single cell.
            imageChildren.push_back(
                panel::MakeChildRecord(name, imageRect, imageRect, int16_t(image[i].x), int16_t(image[i].y), 0));
        } else if (c.look == "frame" && c.tile) {
            bg.Fill(r, p.Pal(fill));
            p.Label(bg, r, c.label, p.Pal("text"));
        } else if (c.look == "frame") {
            p.Box(bg, r, fill, c.label, "text");
        } else if (c.look == "panel") {
            p.Box(bg, r, fill, c.label, "text");
            p.Box(face, cellRect(own[i], 0, cw, ch), fill, c.label, "text");
            faceX = int16_t(own[i].x), faceY = int16_t(own[i].y);
        } else if (c.look == "slider") {
            // Without a track rectangle, the track runs six thumb widths from the thumb's place;
            // the parser bounds only the image rectangle, so the track is checked here.
            const SkinRect track = c.resp.w ? c.resp : SkinRect{c.image.x, c.image.y, c.image.w * 6, c.image.h};
            if (track.x + track.w > skin.width || track.y + track.h > skin.height)
                return fail("the track of \"" + c.name + "\" reaches outside the background");
            p.Groove(bg, At(track.x, track.y, track.w, track.h), track.w > track.h);
            p.Box(face, cellRect(own[i], 0, cw, ch), "accent", "", "text");
            respRect = rect16(track);
            faceX = int16_t(own[i].x), faceY = int16_t(own[i].y);
        } else if (c.look == "track") {
            const SkinRect thumb = thumbRect(c);
            // The record answers over the whole track while its image is only the thumb at the
            // track's top-left.
            p.Groove(bg, r, c.image.w > c.image.h);
            p.Box(face, cellRect(own[i], 0, thumb.w, thumb.h), "accent", "", "text");
            imageRect = rect16(thumb);
            respRect = rect16(c.image);
            faceX = int16_t(own[i].x), faceY = int16_t(own[i].y);
        } else if (c.look == "anim" || c.look == "once" || c.look == "hover") {
            // The background shows frame 0; strip cell f shows frame f.
            p.Frame(bg, r, 0, c.frames);
            for (int f = 0; f < c.frames; ++f) p.Frame(face, cellRect(own[i], f, cw, ch), f, c.frames);
            frames = int16_t(c.frames);
            faceX = int16_t(own[i].x), faceY = int16_t(own[i].y);
        }
        cnt.records.push_back(panel::MakeChildRecord(c.name, respRect, imageRect, faceX, faceY, frames));
        std::string prefix = c.name;
        // Profile keys replace a leading #, % or @ with c, p or a; the parser keeps names
        // non-empty, so prefix[0] exists.
        if (prefix[0] == '#') prefix[0] = 'c';
        else if (prefix[0] == '%') prefix[0] = 'p';
        else if (prefix[0] == '@') prefix[0] = 'a';
        if (c.own) profile += prefix + "_face=1\n";
        if (!c.text.empty()) {
            profile += prefix + "_text=" + c.text + "\n";
            // Lines of their own need word breaks, not the section's single line.
            if (c.text.find("\\n") != std::string::npos) profile += prefix + "_align=hcenter wordbreak\n";
        }
    }
    // Image child records follow every described child's record, in child order.
    cnt.records.insert(cnt.records.end(), imageChildren.begin(), imageChildren.end());
    SetPixel(bg.dc(), 0, 0, p.Pal("key"));  // the transparent colour of the window region
    DeleteObject(p.font);
    out.background = bg.Take();
    out.face = face.Take();
    out.profile = profile;
    return true;
}

// Writes the four files in turn and stops at the first failure, leaving files already written in
// place; a folder that is missing or cannot be checked fails before any write.
bool WriteSkin(const SkinFiles& files, const std::string& folder, std::string* error) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        if (error) *error = folder + ": no such folder";
        return false;
    }
    const std::string base = folder + "/" + files.name;
    const std::vector<uint8_t> cnt = panel::EncodeContentFile(files.content);
    const std::vector<uint8_t> ini(files.profile.begin(), files.profile.end());
    const std::vector<uint8_t> bg = EncodeBmp(*files.background, 24), face = EncodeBmp(*files.face, 24);
    return platform::io::WriteFileAtomically(base + "_bg.bmp", bg, error) &&
           platform::io::WriteFileAtomically(base + "_fc.bmp", face, error) &&
           platform::io::WriteFileAtomically(base + ".ini", ini, error) &&
           platform::io::WriteFileAtomically(base + ".cnt", cnt, error);
}

}  // namespace skingen
