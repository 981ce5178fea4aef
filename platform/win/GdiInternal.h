#pragma once
// GDI objects and device contexts. The state lock (detail::S().m) guards them.
#include <functional>
#include <memory>
#include <optional>

#include "platform/win/Gdi.h"
#include "platform/win/Region.h"

namespace platform::win::detail {

struct FontFace;  // FreeType face of one resolved font at one size

struct GdiObject {
    int type = 0;  // OBJ_*
    bool stock = false;
    int selectedIn = 0;  // DCs that have it selected
    virtual ~GdiObject() = default;
};
struct BitmapObj : GdiObject {
    std::unique_ptr<Surface> surface;  // null while `decode` still holds the rows
    int bitsPixel = 32;
    // A bitmap read from a file keeps its checked rows undecoded until they are first used
    // (drawn, read or turned into a region): pages that are never shown never decode theirs.
    std::function<std::unique_ptr<Surface>()> decode;
    int width = 0, height = 0;  // of the undecoded rows
    Surface* pixels() {
        if (!surface && decode) {
            surface = decode();
            decode = nullptr;
        }
        return surface.get();
    }
    int Width() const { return surface ? surface->width() : width; }
    int Height() const { return surface ? surface->height() : height; }
};
struct BrushObj : GdiObject {
    COLORREF color = 0;
    bool null = false;
    std::unique_ptr<Surface> pattern;
};
struct PenObj : GdiObject {
    int style = PS_SOLID, width = 1;
    COLORREF color = 0;
};
struct FontObj : GdiObject {
    LOGFONT lf;
    std::shared_ptr<FontFace> face;
};
struct RegionObj : GdiObject {
    Region region;
};

struct DcState {
    HBITMAP bitmap = nullptr;
    HFONT font = nullptr;
    HBRUSH brush = nullptr;
    HPEN pen = nullptr;
    COLORREF text = 0, bk = 0xFFFFFF;
    int bkMode = OPAQUE;
    UINT textAlign = 0;
    // viewportOrg is where logical (0, 0) lands: the viewport origin less the window origin,
    // so that drawing needs only this one offset.
    POINT brushOrg, viewportOrg, current;
    POINT windowOrg;
    int graphicsMode = 1;  // GM_COMPATIBLE
    std::optional<Region> clip;  // logical coordinates (before the viewport origin)
};

struct DeviceContext {
    HWND hwnd = nullptr;  // window DCs
    bool memory = false;
    bool client = true;
    bool screen = false;
    Region visible;  // device coordinates (surface pixels)
    POINT origin;    // device position of logical (0, 0) before the viewport origin
    DcState st;
    std::vector<DcState> saved;
};

GdiObject* Obj(HGDIOBJ h);
HGDIOBJ RegisterGdiObject(std::unique_ptr<GdiObject> obj);
Region* RegionOf(HRGN h);
DeviceContext* Dc(HDC h);
// How many rows the ink of `text` in the DC's font reaches above the top of its text cell
// (the ascent); 0 when it just meets it, negative when it stays below.
int InkAboveCell(HDC dc, const char* text);
// The surface a DC draws on (state lock held); NULL when it has none.
Surface* TargetOf(DeviceContext* dc);
// Device clip of a DC: visible area, user clip and surface bounds.
Region DeviceClip(DeviceContext* dc);
HDC CreateWindowDC(HWND hwnd, bool wholeWindow, const Region* paintArea);
inline uint32_t ToArgb(COLORREF c) {
    return 0xFF000000u | (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}
inline COLORREF FromArgb(uint32_t p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }
// A DIB whose sizes, colour table and masks were checked against its bytes.
struct DibLayout {
    int width = 0, height = 0, bpp = 0;
    bool topDown = false;
    size_t stride = 0;
    uint32_t palette[256] = {};
    size_t paletteSize = 0;
    uint32_t masks[3] = {0, 0, 0};
};
// Checks a DIB's header and colour table against the bytes of its rows; false on any fault.
bool CheckDib(const BITMAPINFOHEADER& h, const uint8_t* colors, size_t colorBytes, size_t bitsBytes, DibLayout& out,
              std::string* error);
// The rows of a checked DIB as an opaque surface (bits holds at least stride * height bytes).
std::unique_ptr<Surface> DecodeCheckedDib(const DibLayout& layout, const uint8_t* bits);
// A bitmap whose rows `decode` makes when they are first used (it must not fail).
HBITMAP BitmapFromDecoder(int width, int height, std::function<std::unique_ptr<Surface>()> decode);
// Decodes a DIB (header, colour table and rows) into a surface; false on any size fault.
bool DecodeDib(const BITMAPINFOHEADER& h, const uint8_t* colors, size_t colorBytes, const uint8_t* bits,
               size_t bitsBytes, std::unique_ptr<Surface>& out, std::string* error);

}  // namespace platform::win::detail
