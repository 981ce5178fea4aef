/*
 * Builds what the frame player shows from one frame. Load reads the layout, then the background
 * picture, the window shape, the optional mask, the children's cells and the '#' texts, in that
 * order. It deletes each bitmap once its pixels are copied, so the object keeps no window-system
 * handles. PaintCells and MakeRegion only read what Load stored.
 */
#include "frameplayer/FrameLayout.h"

#include <algorithm>
#include <cstring>

#include "panel/content/ContentError.h"
#include "panel/content/ContentFile.h"
#include "panel/draw/PictureFiles.h"
#include "panel/region/BitmapRegion.h"
#include "panel/region/RgnFile.h"
#include "platform/io/FileIO.h"
#include "platform/io/IniFile.h"
#include "platform/win/Gdi.h"
#include "platform/win/ImageFile.h"

namespace frameplayer {

namespace win = platform::win;

namespace {

bool Fail(std::string* error, const std::string& what) {
    if (error) *error = what;
    return false;
}

// Everything before the last '/', or "." when there is none: "x/y/z.q" gives "x/y". Backslashes
// are not treated as separators.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The name after the last '/' without its last extension: "x/a.b.c" gives "a.b", and a name with
// no dot is kept whole.
std::string StemOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Copies the surface's pixels and sets each alpha byte to 0xFF, so every pixel counts as opaque
// whatever the source alpha was.
PixelPlane PlaneOf(const win::Surface& s) {
    PixelPlane p;
    p.width = s.width(), p.height = s.height();
    p.pixels = s.pixels();
    for (uint32_t& px : p.pixels) px |= 0xFF000000u;
    return p;
}

// The rectangles of a region's RGNDATA bytes.
std::vector<win::RECT> RectsOf(const std::vector<uint8_t>& data) {
    std::vector<win::RECT> rects;
    if (data.size() < panel::kRgnDataHeaderBytes) return rects;
    // Each rectangle after the header takes 16 bytes, read as left, top, right, bottom. The count
    // comes from the byte size, not the header, and a partial tail is dropped: the header plus 40
    // bytes gives two rectangles.
    const size_t count = (data.size() - panel::kRgnDataHeaderBytes) / 16;
    for (size_t i = 0; i < count; ++i) {
        int32_t v[4];
        std::memcpy(v, data.data() + panel::kRgnDataHeaderBytes + i * 16, sizeof v);
        rects.push_back(win::RECT{v[0], v[1], v[2], v[3]});
    }
    return rects;
}

std::vector<win::RECT> RectsOfRegion(win::HRGN region) {
    // The first call, with no buffer, asks for the size needed and the second fills the buffer; a
    // zero size or a mismatch gives no rectangles.
    const win::DWORD size = win::GetRegionData(region, 0, nullptr);
    std::vector<uint8_t> data(size);
    if (size == 0 || win::GetRegionData(region, size, data.data()) != size) return {};
    return RectsOf(data);
}

}  // namespace

bool CFrameLayout::Load(const STILLPLAYERINFO& info, std::string* error) {
    *this = CFrameLayout{};
    std::vector<uint8_t> bytes;
    std::string why;
    if (info.content.empty()) return Fail(error, "the frame has no layout");
    if (!platform::io::ReadFileBytes(info.content, bytes, &why, panel::kMaxContentFileBytes)) return Fail(error, why);
    panel::ContentFile layout;
    // A nonzero code means the parse failed. The reader's own text is preferred, else the standard
    // text for that code.
    if (const int code = panel::ParseContentFile(bytes, layout, &why); code != 0)
        return Fail(error, info.content + ": not a layout: " + (why.empty() ? panel::ContentErrorText(code) : why));
    const std::string folder = FolderOf(info.content);
    win::HBITMAP bitmap = panel::LoadContentImage(folder, layout.backgroundName, info.imageType, &why);
    if (!bitmap) return Fail(error, info.content + ": its picture '" + layout.backgroundName + info.imageType + "': " + why);
    const win::Surface* surface = win::BitmapSurface(bitmap);
    if (!surface || surface->width() <= 0 || surface->height() <= 0) {
        win::DeleteObject(bitmap);
        return Fail(error, info.content + ": its picture is empty");
    }
    picture_ = PlaneOf(*surface);

    // The window shape: the region file, else the picture's own.
    std::vector<uint8_t> rgnBytes;
    panel::RgnFile rgn;
    // A region file that could not be the picture's (no rectangle, or one past its sides)
    // is passed over like an unreadable one.
    if (!info.region.empty() && platform::io::ReadFileBytes(info.region, rgnBytes, nullptr, uint64_t(1) << 26) &&
        panel::ParseRgnFile(rgnBytes, rgn) && rgn.count > 0 && rgn.bounds[0] >= 0 && rgn.bounds[1] >= 0 &&
        rgn.bounds[2] <= surface->width() && rgn.bounds[3] <= surface->height()) {
        // Bounds are checked as left and top against 0 and right and bottom against the picture's
        // size. Only a region file that passes every check sets shapeFromFile_.
        shape_ = RectsOf(rgn.regionData);
        shapeFromFile_ = true;
    } else if (win::HRGN built = panel::BitmapToRegion(nullptr, bitmap, win::CLR_INVALID, -1)) {
        // The region built from the bitmap's pixels is turned into rectangles and deleted at once,
        // since only the rectangles are kept. If this fails too, shape_ stays empty and MakeRegion
        // makes no region.
        shape_ = RectsOfRegion(built);
        win::DeleteObject(built);
    }
    win::DeleteObject(bitmap);

    if (!info.mask.empty()) {
        auto mask = win::ReadImageFile(info.mask, &why);
        if (!mask) return Fail(error, why.empty() ? info.mask + ": cannot be read" : why);
        // Scaled to the picture's size, so mask_ holds one level per frame pixel, as ComposeHead
        // expects.
        mask_ = MaskLevels(PlaneOf(*mask), picture_.width, picture_.height);
    }

    // The children with a picture show the first cell of it.
    bool cells = false;
    // The second picture is loaded only when some record has a cell, and then a failure to load it
    // fails the whole load.
    for (const panel::CNTCHILDREC& rec : layout.records) cells = cells || rec.faceX >= 0;
    if (cells) {
        win::HBITMAP faceBitmap = panel::LoadContentImage(folder, layout.faceName, info.imageType, &why);
        const win::Surface* face = faceBitmap ? win::BitmapSurface(faceBitmap) : nullptr;
        if (!face) {
            if (faceBitmap) win::DeleteObject(faceBitmap);
            return Fail(error, info.content + ": its second picture '" + layout.faceName + info.imageType + "': " + why);
        }
        for (const panel::CNTCHILDREC& rec : layout.records) {
            if (rec.faceX < 0 || rec.image.cx <= 0 || rec.image.cy <= 0) continue;
            // The part of the cell inside the strip.
            const int w = std::min<int>(rec.image.cx, face->width() - rec.faceX);
            const int h = std::min<int>(rec.image.cy, face->height() - rec.faceY);
            if (rec.faceY < 0 || w <= 0 || h <= 0) continue;
            FrameCell cell;
            cell.x = rec.image.x, cell.y = rec.image.y;
            cell.pixels.width = w, cell.pixels.height = h;
            for (int y = 0; y < h; ++y) {
                const uint32_t* row = face->row(rec.faceY + y) + rec.faceX;
                for (int x = 0; x < w; ++x) cell.pixels.pixels.push_back(row[x] | 0xFF000000u);
            }
            cells_.push_back(std::move(cell));
        }
        win::DeleteObject(faceBitmap);
    }

    // The texts of the layout's '#' children, from the frame's ini beside the layout.
    platform::io::IniFile ini;
    // The ini sits beside the layout under the layout's stem: "x/frame.q" gives "x/frame.ini". The
    // load result is not checked.
    ini.Load(folder + "/" + StemOf(info.content) + ".ini");
    for (const panel::CNTCHILDREC& rec : layout.records) {
        const std::string name(rec.name, strnlen(rec.name, sizeof rec.name));
        if (name.size() < 2 || name[0] != '#') continue;
        // A child named "#12" reads key "c12_text" in section FrameInfo. Children whose text is
        // empty are left out.
        std::string text = ini.GetString("FrameInfo", "c" + name.substr(1) + "_text", "");
        if (text.empty()) continue;
        FrameText t;
        t.rect = win::RECT{rec.resp.x, rec.resp.y, rec.resp.x + rec.resp.cx, rec.resp.y + rec.resp.cy};
        t.text = std::move(text);
        texts_.push_back(std::move(t));
    }
    return true;
}

// Copies each cell's pixels over the frame with no blending and drops pixels outside it, so a
// later cell overwrites an earlier one. The frame's pixels must hold width * height words.
void CFrameLayout::PaintCells(PixelPlane& frame) const {
    for (const FrameCell& cell : cells_) {
        for (int y = 0; y < cell.pixels.height; ++y) {
            const int fy = cell.y + y;
            if (fy < 0 || fy >= frame.height) continue;
            for (int x = 0; x < cell.pixels.width; ++x) {
                const int fx = cell.x + x;
                if (fx < 0 || fx >= frame.width) continue;
                frame.pixels[size_t(fy) * size_t(frame.width) + size_t(fx)] =
                    cell.pixels.pixels[size_t(y) * size_t(cell.pixels.width) + size_t(x)];
            }
        }
    }
}

win::HRGN CFrameLayout::MakeRegion() const {
    // An empty shape stands for the whole picture, so no region is made.
    if (shape_.empty()) return nullptr;
    std::vector<uint8_t> data(panel::kRgnDataHeaderBytes + shape_.size() * 16);
    win::RGNDATAHEADER header;
    header.nCount = win::DWORD(shape_.size());
    header.nRgnSize = win::DWORD(shape_.size() * 16);
    header.rcBound = win::RECT{0, 0, picture_.width, picture_.height};
    std::memcpy(data.data(), &header, sizeof header);
    for (size_t i = 0; i < shape_.size(); ++i) {
        const int32_t v[4] = {shape_[i].left, shape_[i].top, shape_[i].right, shape_[i].bottom};
        std::memcpy(data.data() + panel::kRgnDataHeaderBytes + i * 16, v, sizeof v);
    }
    return win::ExtCreateRegion(nullptr, win::DWORD(data.size()), data.data());
}

}  // namespace frameplayer
