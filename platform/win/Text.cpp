// Fonts (FreeType faces found through fontconfig) and text output.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <map>
#include <unordered_map>

#include "platform/win/FontFaces.h"
#include "platform/win/GdiInternal.h"
#include "platform/win/Internal.h"
#include "platform/win/TextRoom.h"

namespace platform::win {
using namespace detail;

namespace detail {

// One rendered glyph in pixels: left and top place the bitmap relative to the pen and the baseline
// (top counts upward), and coverage holds width × height bytes, row by row.
struct Glyph {
    int left = 0, top = 0, width = 0, height = 0, advance = 0;
    std::vector<uint8_t> coverage;  // 1 where the glyph sets the pixel
};

// An opened face with its pixel metrics (set by OpenFace) and a per-code-point glyph cache; face
// stays null when no font file was found or opened, and then every glyph is empty with zero
// advance.
struct FontFace {
    FT_Face face = nullptr;
    int ascent = 0, descent = 0, avgWidth = 0, maxWidth = 0;
    bool emboldenNeeded = false;
    std::unordered_map<uint32_t, Glyph> glyphs;
    ~FontFace() {
        if (face) FT_Done_Face(face);
    }
    const Glyph& glyph(uint32_t cp);
};

}  // namespace detail

namespace {

// Created on the first call and kept for the rest of the program; every face is opened through it.
FT_Library Library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        FT_Init_FreeType(&l);
        return l;
    }();
    return lib;
}

// Faces the programs name that this system does not have.
const char* Alias(const char* face) {
    // Compared case-insensitively; a name not in the table is returned unchanged, and the empty
    // name maps to a sans face.
    static const std::pair<const char*, const char*> table[] = {
        {"Arial", "Liberation Sans"},          {"MS Shell Dlg", "Liberation Sans"},
        {"MS Shell Dlg 2", "Liberation Sans"}, {"MS Sans Serif", "Liberation Sans"},
        {"Tahoma", "DejaVu Sans"},             {"Verdana", "DejaVu Sans"},
        {"System", "Liberation Sans"},         {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},    {"Courier", "Liberation Mono"},
        {"", "Liberation Sans"},
    };
    for (auto& [from, to] : table)
        if (::strcasecmp(face, from) == 0) return to;
    return face;
}

// The font file fontconfig matched; file stays empty when nothing matched.
struct Resolved {
    std::string file;
    int index = 0;
    bool bold = false;  // the file itself is bold
};

// FcInit runs once, on the first call, and FcFini is registered to run at exit.
void StartFontconfig() {
    static bool started = [] {
        FcInit();
        std::atexit([] { FcFini(); });
        return true;
    }();
    (void)started;
}

// Asks fontconfig for the best scalable file for a family, weight and slant, caching by a key that
// keeps only "bold or not" and "italic or not", so weights 600 and 900 share one entry.
Resolved Resolve(const char* face, int weight, bool italic) {
    static std::map<std::string, Resolved> cache;
    // For example face "Arial", weight 700, not italic gives the key "Arial|1|0"; a null face
    // counts as "".
    std::string key = std::string(face ? face : "") + "|" + std::to_string(weight >= 600) + "|" + std::to_string(italic);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    Resolved out;
    StartFontconfig();
    FcPattern* p = FcPatternCreate();
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(Alias(face ? face : "")));
    FcPatternAddInteger(p, FC_WEIGHT, weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(p, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(p, FC_SCALABLE, FcTrue);
    // Config substitution, then default values, must both run on the pattern before FcFontMatch.
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult res;
    if (FcPattern* m = FcFontMatch(nullptr, p, &res)) {
        FcChar8* file = nullptr;
        int index = 0, w = 0;
        if (FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch) out.file = reinterpret_cast<const char*>(file);
        if (FcPatternGetInteger(m, FC_INDEX, 0, &index) == FcResultMatch) out.index = index;
        // Tells whether the file itself is bold, so OpenFace can decide to embolden synthetically.
        if (FcPatternGetInteger(m, FC_WEIGHT, 0, &w) == FcResultMatch) out.bold = w >= FC_WEIGHT_DEMIBOLD;
        FcPatternDestroy(m);
    }
    FcPatternDestroy(p);
    // Failed matches are cached as well, so the same lookup is not retried.
    cache[key] = out;
    return out;
}

// Always returns a FontFace; when resolution or FT_New_Face fails it carries a null face and zero
// metrics.
std::shared_ptr<FontFace> OpenFace(const LOGFONT& lf) {
    Resolved r = Resolve(lf.lfFaceName, lf.lfWeight, lf.lfItalic != 0);
    auto f = std::make_shared<FontFace>();
    if (r.file.empty() || FT_New_Face(Library(), r.file.c_str(), r.index, &f->face) != 0) {
        f->face = nullptr;
        return f;
    }
    FT_Face face = f->face;
    // lfHeight 0 means 16 px; negative asks for that em height, positive for that cell height
    // (ascent + descent).
    int h = lf.lfHeight == 0 ? 16 : std::abs(lf.lfHeight);
    int em = h;
    if (lf.lfHeight > 0) {  // cell height: scale the em so that ascent + descent match
        // For example ascender 1854, descender -434 and 2048 units per em give a cell of 1.117 em,
        // so lfHeight 20 becomes em int(17.9 + 0.5) = 18.
        double cell = double(face->ascender - face->descender) / face->units_per_EM;
        em = std::max(1, int(h / cell + 0.5));
    }
    int widthPx = 0;
    if (lf.lfWidth > 0) {
        // The requested average width; the em width scales with it.
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(em));
        TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        // Average width in pixels at this em: the OS/2 table's xAvgCharWidth scaled from font
        // units, or half the em when the table or its value is missing.
        double avg = os2 && os2->xAvgCharWidth ? double(os2->xAvgCharWidth) * em / face->units_per_EM : em / 2.0;
        // Scales the em width by requested / natural average: em 18, natural average 9 px and
        // lfWidth 6 give 12 px.
        widthPx = std::max(1, int(em * lf.lfWidth / std::max(avg, 1.0) + 0.5));
    }
    // A width of 0 tells FreeType to use the height, so fonts without lfWidth scale evenly.
    FT_Set_Pixel_Sizes(face, FT_UInt(widthPx), FT_UInt(em));
    // FreeType metrics are 26.6 fixed point; adding 63 before the shift rounds up to whole pixels.
    f->ascent = int((face->size->metrics.ascender + 63) >> 6);
    f->descent = int((-face->size->metrics.descender + 63) >> 6);
    TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // x_scale is 16.16 and yields 26.6 pixels per font unit, so dividing by 65536 and by 64 gives
    // pixels per font unit.
    double xScale = double(face->size->metrics.x_scale) / 65536.0 / 64.0;
    f->avgWidth = os2 && os2->xAvgCharWidth ? int(os2->xAvgCharWidth * xScale + 0.5) : int((em + 1) / 2);
    f->maxWidth = int((face->size->metrics.max_advance + 63) >> 6);
    // Bold was asked for but the matched file is not bold: glyph() then smears every set pixel one
    // column right.
    f->emboldenNeeded = lf.lfWeight >= 600 && !r.bold;
    return f;
}

// Turns bytes into code points; a negative count means NUL-terminated, and null text gives an
// empty result.
std::vector<uint32_t> Decode(const char* text, int count) {
    std::vector<uint32_t> out;
    if (!text) return out;
    size_t n = count < 0 ? std::strlen(text) : size_t(count);
    const auto* s = reinterpret_cast<const uint8_t*>(text);
    // UTF-8 when the bytes are valid UTF-8, else one code point per byte (Latin-1).
    bool utf8 = true;
    for (size_t i = 0; i < n && utf8;) {
        uint8_t c = s[i];
        // The lead byte fixes the length: 0xxxxxxx is 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4;
        // anything else is 0, not a valid lead.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // A sequence cut off by the end of the text also makes the whole text Latin-1.
        if (!len || i + size_t(len) > n) utf8 = false;
        for (int k = 1; utf8 && k < len; ++k)
            if ((s[i + size_t(k)] & 0xC0) != 0x80) utf8 = false;
        // Validation stops at the first bad byte, and the whole text is then decoded one way,
        // never a mix.
        i += size_t(len ? len : 1);
    }
    for (size_t i = 0; i < n;) {
        uint8_t c = s[i];
        if (!utf8 || c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        // The first pass already checked every sequence, so the lead byte alone gives the length
        // here.
        int len = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        // Keeps the lead byte's payload bits (0x1F, 0x0F or 0x07); bytes C3 A9 give (0x03 << 6) |
        // 0x29 = 0xE9.
        uint32_t cp = c & (0x7F >> len);
        for (int k = 1; k < len; ++k) cp = (cp << 6) | (s[i + size_t(k)] & 0x3F);
        out.push_back(cp);
        i += size_t(len);
    }
    return out;
}

// The font selected into a DC, its face opened: a font is found and opened when text is
// first drawn or measured in it, not when it is made (finding the first one starts
// fontconfig, which reads the whole font configuration: a window without text shows first).
FontObj* FontOf(DeviceContext* dc) {
    // A handle that does not name a font object falls back to the stock SYSTEM_FONT.
    GdiObject* o = Obj(dc->st.font);
    if (!o || o->type != OBJ_FONT) o = Obj(GetStockObject(SYSTEM_FONT));
    auto* font = static_cast<FontObj*>(o);
    if (!font->face) font->face = OpenFace(font->lf);
    return font;
}

// Goes through the glyph cache, so measuring a character also renders it once.
int Advance(FontFace& f, uint32_t cp) { return f.glyph(cp).advance; }

// Sums advances from index from up to to, stopping at the end of s; no kerning is applied.
int Width(FontFace& f, const std::vector<uint32_t>& s, size_t from, size_t to) {
    int w = 0;
    for (size_t i = from; i < to && i < s.size(); ++i) w += Advance(f, s[i]);
    return w;
}

// Draws code points with the top-left of the cell at device (x, y).
void DrawRun(DeviceContext* dc, Surface* s, FontObj* font, const std::vector<uint32_t>& text, int x, int y,
             const Region& clip, int underlineIndex = -1) {
    // Writes happen only where clip.contains holds, and s->at does no bounds check, so clip must
    // lie inside the surface.
    FontFace& f = *font->face;
    uint32_t color = ToArgb(dc->st.text);
    int pen = x;
    int baseline = y + f.ascent;
    for (size_t i = 0; i < text.size(); ++i) {
        const Glyph& g = f.glyph(text[i]);
        for (int gy = 0; gy < g.height; ++gy) {
            // bitmap_top counts up from the baseline, so glyph row gy lands at baseline - top +
            // gy.
            int py = baseline - g.top + gy;
            for (int gx = 0; gx < g.width; ++gx) {
                if (!g.coverage[size_t(gy * g.width + gx)]) continue;
                int px = pen + g.left + gx;
                if (clip.contains(px, py)) s->at(px, py) = color;
            }
        }
        // The mnemonic underline: one row just below the baseline, across this glyph's advance
        // only.
        if (int(i) == underlineIndex) {
            for (int px = pen; px < pen + g.advance; ++px)
                if (clip.contains(px, baseline + 1)) s->at(px, baseline + 1) = color;
        }
        pen += g.advance;
    }
    // Line thickness is a sixteenth of the cell height, at least 1: a 20 px cell gives 1, a 32 px
    // cell gives 2.
    int thick = std::max(1, (f.ascent + f.descent) / 16);
    auto hline = [&](int yy) {
        for (int t = 0; t < thick; ++t)
            for (int px = x; px < pen; ++px)
                if (clip.contains(px, yy + t)) s->at(px, yy + t) = color;
    };
    // Underline and strikeout span the whole run, from x to the final pen position.
    if (font->lf.lfUnderline) hline(baseline + 1);
    if (font->lf.lfStrikeOut) hline(baseline - f.ascent / 3);
}

}  // namespace

namespace detail {
// Renders a code point on first use and caches it; CR, LF and characters that fail to load are
// cached as empty glyphs with zero advance, so they are not retried and take no width. References
// stay valid while the map grows, since unordered_map does not move its elements.
const Glyph& FontFace::glyph(uint32_t cp) {
    auto it = glyphs.find(cp);
    if (it != glyphs.end()) return it->second;
    Glyph g;
    if (face && cp != '\r' && cp != '\n' &&
        FT_Load_Char(face, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) == 0) {
        FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = int(bm.width);
        g.height = int(bm.rows);
        // The 26.6 advance is rounded to the nearest whole pixel.
        g.advance = int((slot->advance.x + 32) >> 6);
        // Synthetic bold widens each row by one column, so width and advance each grow by 1.
        int extra = emboldenNeeded ? 1 : 0;
        g.coverage.assign(size_t((g.width + extra) * g.height), 0);
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) {
                const uint8_t* row = bm.buffer + y * bm.pitch;
                // In MONO bitmaps bit 7 of each byte is the leftmost pixel; other modes are grey,
                // thresholded at 128.
                if (bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x / 8] >> (7 - x % 8)) & 1) : row[x] >= 128) {
                    g.coverage[size_t(y * (g.width + extra) + x)] = 1;
                    if (extra) g.coverage[size_t(y * (g.width + extra) + x + 1)] = 1;
                }
            }
        g.width += extra;
        g.advance += extra;
    }
    return glyphs.emplace(cp, std::move(g)).first->second;
}
}  // namespace detail

// Takes the shared lock because Resolve's cache is a single static map.
std::string ResolveFontFile(const char* face, int weight, bool italic) {
    std::lock_guard lock(S().m);
    return Resolve(face, weight, italic).file;
}

// Lists installed scalable family names, sorted case-insensitively with case-insensitive
// duplicates removed.
std::vector<std::string> FontFaceNames() {
    std::lock_guard lock(S().m);
    StartFontconfig();
    std::vector<std::string> names;
    FcPattern* p = FcPatternCreate();
    FcPatternAddBool(p, FC_SCALABLE, FcTrue);
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
    if (FcFontSet* set = FcFontList(nullptr, p, os)) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* family = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family && *family)
                names.emplace_back(reinterpret_cast<const char*>(family));
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(os);
    FcPatternDestroy(p);
    auto less = [](const std::string& a, const std::string& b) { return ::strcasecmp(a.c_str(), b.c_str()) < 0; };
    auto same = [](const std::string& a, const std::string& b) { return ::strcasecmp(a.c_str(), b.c_str()) == 0; };
    std::sort(names.begin(), names.end(), less);
    names.erase(std::unique(names.begin(), names.end(), same), names.end());
    // The faces the programs name that stand for an installed one are offered too.
    std::vector<std::string> aliases;
    // An alias is offered only when its substitute is installed and the name itself is not: with
    // Liberation Sans present and no Arial, "Arial" is added.
    for (const char* face : {"Arial", "Courier New", "Tahoma", "Times New Roman", "Verdana"})
        if (std::binary_search(names.begin(), names.end(), std::string(Alias(face)), less) &&
            !std::binary_search(names.begin(), names.end(), std::string(face), less))
            aliases.emplace_back(face);
    names.insert(names.end(), aliases.begin(), aliases.end());
    // The list is sorted again because the aliases were appended at the end.
    std::sort(names.begin(), names.end(), less);
    return names;
}

// Only copies the LOGFONT; the face is found and opened later, by FontOf.
HFONT CreateFontIndirect(const LOGFONT* lf) {
    if (!lf) return nullptr;
    std::lock_guard lock(S().m);
    auto f = std::make_unique<FontObj>();
    f->lf = *lf;
    // Cuts the face name to at most 31 characters.
    f->lf.lfFaceName[31] = 0;
    f->type = OBJ_FONT;
    return reinterpret_cast<HFONT>(RegisterGdiObject(std::move(f)));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                 DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                 DWORD pitchAndFamily, const char* face) {
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = BYTE(italic);
    lf.lfUnderline = BYTE(underline);
    lf.lfStrikeOut = BYTE(strikeOut);
    lf.lfCharSet = BYTE(charSet);
    lf.lfOutPrecision = BYTE(outPrecision);
    lf.lfClipPrecision = BYTE(clipPrecision);
    lf.lfQuality = BYTE(quality);
    lf.lfPitchAndFamily = BYTE(pitchAndFamily);
    // strncpy copies at most one byte less than the array, leaving room for the NUL
    // CreateFontIndirect writes.
    if (face) std::strncpy(lf.lfFaceName, face, sizeof lf.lfFaceName - 1);
    return CreateFontIndirect(&lf);
}

namespace detail {
// Returns how far the highest inked glyph of text rises above the font's ascent, negative when it
// stays below; with no inked glyph it returns -ascent.
int InkAboveCell(HDC h, const char* text) {
    std::lock_guard lock(S().m);
    DeviceContext* dc = Dc(h);
    if (!dc) return 0;
    FontFace& f = *FontOf(dc)->face;
    int top = INT_MIN;
    for (uint32_t cp : Decode(text, -1)) {
        const Glyph& g = f.glyph(cp);
        if (g.height > 0) top = std::max(top, g.top);
    }
    // For example ascent 15 and a tallest glyph top of 17 give 2.
    return top == INT_MIN ? -f.ascent : top - f.ascent;
}
}  // namespace detail

int CapitalAccentRoom(HDC dc) {
    // The tallest of the accented capitals: how far its ink rises above the ascent.
    const int above = detail::InkAboveCell(dc, "\xC3\x82\xC3\x89\xC3\x96\xC3\x85\xC3\x8A\xC3\x9B\xC3\x8D\xC3\x88\xC3\x9C");
    // The extra 1 is the clear row under the box's top edge; an accent at -1 or lower needs no
    // room, so 0.
    return std::max(0, 1 + above);
}

BOOL GetTextMetrics(HDC h, TEXTMETRIC* tm) {
    std::lock_guard lock(S().m);
    DeviceContext* dc = Dc(h);
    if (!dc || !tm) return FALSE;
    FontObj* font = FontOf(dc);
    FontFace& f = *font->face;
    *tm = TEXTMETRIC{};
    tm->tmAscent = f.ascent;
    tm->tmDescent = f.descent;
    tm->tmHeight = f.ascent + f.descent;
    // Internal leading exists only for a negative lfHeight (an em height): ascent 15, descent 4,
    // lfHeight -16 give 19 - 16 = 3; otherwise it is 0.
    int em = font->lf.lfHeight < 0 ? -font->lf.lfHeight : tm->tmHeight;
    tm->tmInternalLeading = std::max(0, int(tm->tmHeight) - em);
    tm->tmAveCharWidth = f.avgWidth;
    tm->tmMaxCharWidth = f.maxWidth;
    // Weight 0 ("don't care") is reported as FW_NORMAL.
    tm->tmWeight = font->lf.lfWeight ? font->lf.lfWeight : FW_NORMAL;
    tm->tmItalic = font->lf.lfItalic;
    tm->tmUnderlined = font->lf.lfUnderline;
    tm->tmStruckOut = font->lf.lfStrikeOut;
    tm->tmCharSet = font->lf.lfCharSet;
    return TRUE;
}

BOOL GetTextExtentPoint32(HDC h, const char* text, int count, SIZE* size) {
    std::lock_guard lock(S().m);
    DeviceContext* dc = Dc(h);
    // Unlike Decode, a negative count is refused here rather than read as NUL-terminated.
    if (!dc || !size || count < 0) return FALSE;
    FontObj* font = FontOf(dc);
    auto cps = Decode(text, count);
    size->cx = Width(*font->face, cps, 0, cps.size());
    // The height is the cell height whatever the text holds.
    size->cy = font->face->ascent + font->face->descent;
    return TRUE;
}

// Measures the text, moves x and y by the text alignment, then paints the ETO_OPAQUE rectangle,
// the opaque background and the glyphs, in that order; the spacing array is ignored.
BOOL ExtTextOut(HDC h, int x, int y, UINT options, const RECT* r, const char* text, UINT count, const int*) {
    std::lock_guard lock(S().m);
    DeviceContext* dc = Dc(h);
    Surface* s = TargetOf(dc);
    if (!s) return FALSE;
    FontObj* font = FontOf(dc);
    FontFace& f = *font->face;
    // Null text counts as no characters, so an ETO_OPAQUE rectangle is still filled.
    auto cps = Decode(text, text ? int(count) : 0);
    int width = Width(f, cps, 0, cps.size());
    int height = f.ascent + f.descent;
    UINT a = dc->st.textAlign;
    // The full-mask compares come first because TA_CENTER and TA_BASELINE share bits with TA_RIGHT
    // and TA_BOTTOM in Win32.
    if ((a & TA_CENTER) == TA_CENTER)
        x -= width / 2;
    else if (a & TA_RIGHT)
        x -= width;
    if ((a & TA_BASELINE) == TA_BASELINE)
        y -= f.ascent;
    else if (a & TA_BOTTOM)
        y -= height;
    // Logical to device is only a shift by the DC origin plus the viewport origin; nothing is
    // scaled.
    POINT o{dc->origin.x + dc->st.viewportOrg.x, dc->origin.y + dc->st.viewportOrg.y};
    Region clip = DeviceClip(dc);
    if (r && (options & ETO_CLIPPED)) clip.intersect(RECT{r->left + o.x, r->top + o.y, r->right + o.x, r->bottom + o.y});
    uint32_t bk = ToArgb(dc->st.bk);
    // Takes a logical rectangle, shifts it to device coordinates and fills only what lies in the
    // clip.
    auto fill = [&](RECT area) {
        Region a2(RECT{area.left + o.x, area.top + o.y, area.right + o.x, area.bottom + o.y});
        a2.intersect(clip);
        for (const RECT& rr : a2.rects())
            for (int yy = rr.top; yy < rr.bottom; ++yy)
                for (int xx = rr.left; xx < rr.right; ++xx) s->at(xx, yy) = bk;
    };
    if (r && (options & ETO_OPAQUE)) fill(*r);
    // The background box covers the text cell after alignment.
    if (dc->st.bkMode == OPAQUE) fill(RECT{x, y, x + width, y + height});
    DrawRun(dc, s, font, cps, x + o.x, y + o.y, clip);
    return TRUE;
}

BOOL TextOut(HDC h, int x, int y, const char* text, int count) {
    if (count < 0) return FALSE;
    // A negative count is refused rather than taken as NUL-terminated.
    return ExtTextOut(h, x, y, 0, nullptr, text, UINT(count), nullptr);
}

namespace {

// One laid-out line; underline indexes text, -1 meaning none.
struct Line {
    std::vector<uint32_t> text;
    int underline = -1;
};

// Splits on line ends (unless single line) and breaks words to the width.
std::vector<Line> Layout(FontFace& f, std::vector<uint32_t> cps, UINT fmt, int maxWidth) {
    std::vector<Line> lines;
    // Prefix characters: "&&" is one "&", "&x" underlines x.
    std::vector<uint32_t> clean;
    std::vector<int> underlineAt;  // indexes into clean
    for (size_t i = 0; i < cps.size(); ++i) {
        // "&&" becomes one "&", "&x" marks x for underlining, and a lone "&" at the end is
        // dropped: "&&a&b" gives clean "&ab" and underlineAt {2}.
        if (!(fmt & DT_NOPREFIX) && cps[i] == '&') {
            if (i + 1 < cps.size() && cps[i + 1] == '&') {
                clean.push_back('&');
                ++i;
            } else if (i + 1 < cps.size()) {
                underlineAt.push_back(int(clean.size()));
            }
            continue;
        }
        clean.push_back(cps[i]);
    }
    // A tab is 8 average widths with DT_EXPANDTABS and takes no width otherwise.
    int tabWidth = 8 * std::max(f.avgWidth, 1);
    auto charWidth = [&](uint32_t c) { return c == '\t' ? ((fmt & DT_EXPANDTABS) ? tabWidth : 0) : Advance(f, c); };
    std::vector<std::pair<size_t, size_t>> paragraphs;
    size_t start = 0;
    // CR, LF and CRLF each end a paragraph unless DT_SINGLELINE; the loop runs to clean.size()
    // inclusive so the final paragraph, even an empty one, is recorded.
    for (size_t i = 0; i <= clean.size(); ++i) {
        bool end = i == clean.size();
        bool lineEnd = !end && (clean[i] == '\n' || clean[i] == '\r');
        if (!end && !(lineEnd && !(fmt & DT_SINGLELINE))) continue;
        paragraphs.push_back({start, i});
        // Skips the LF of a CRLF pair so the pair gives one break, not an empty paragraph.
        if (!end && clean[i] == '\r' && i + 1 < clean.size() && clean[i + 1] == '\n') ++i;
        start = i + 1;
    }
    for (auto [from, to] : paragraphs) {
        size_t i = from;
        do {
            size_t end = to;
            if ((fmt & DT_WORDBREAK) && !(fmt & DT_SINGLELINE)) {
                int w = 0;
                size_t lastSpace = SIZE_MAX;
                size_t k = i;
                for (; k < to; ++k) {
                    if (clean[k] == ' ') lastSpace = k;
                    int cw = charWidth(clean[k]);
                    // The first character of a line always fits and a space never forces a break,
                    // so each line takes at least one character.
                    if (w + cw > maxWidth && k > i && clean[k] != ' ') break;
                    w += cw;
                }
                if (k < to) {
                    // With 10 px characters and maxWidth 50, "aaa bbb" breaks at k = 5 and
                    // lastSpace = 3, giving "aaa" and then "bbb".
                    if (lastSpace != SIZE_MAX && lastSpace > i) {
                        end = lastSpace;
                    } else if (fmt & DT_EDITCONTROL) {
                        end = k;  // a word wider than the line breaks inside, as edit controls do
                    } else {
                        end = k;
                        while (end < to && clean[end] != ' ') ++end;  // the long word runs over
                    }
                }
            }
            Line line;
            for (size_t k = i; k < end; ++k) {
                // In single-line mode line ends stay in the paragraph and are dropped here.
                if (clean[k] == '\r' || clean[k] == '\n') continue;
                for (int u : underlineAt)
                    if (size_t(u) == k) line.underline = int(line.text.size());
                line.text.push_back(clean[k] == '\t' && !(fmt & DT_EXPANDTABS) ? 0x200B : clean[k]);
            }
            lines.push_back(std::move(line));
            i = end;
            while (i < to && clean[i] == ' ' && (fmt & DT_WORDBREAK)) ++i;  // spaces at a break vanish
        } while (i < to);
    }
    if (lines.empty()) lines.push_back({});
    return lines;
}

}  // namespace

// Returns the height of the text; with DT_CALCRECT it only measures, setting r's right and bottom
// and drawing nothing.
int DrawText(HDC h, const char* text, int count, RECT* r, UINT fmt) {
    if (!r || !text) return 0;
    std::lock_guard lock(S().m);
    DeviceContext* dc = Dc(h);
    if (!dc) return 0;
    FontObj* font = FontOf(dc);
    FontFace& f = *font->face;
    int lineHeight = f.ascent + f.descent;
    int rectWidth = r->right - r->left;
    auto lines = Layout(f, Decode(text, count), fmt, rectWidth);
    if ((fmt & DT_EDITCONTROL) && !(fmt & DT_SINGLELINE) && !(fmt & DT_CALCRECT)) {
        // No partly visible last line.
        size_t fit = size_t(std::max(1, (r->bottom - r->top) / std::max(lineHeight, 1)));
        if (lines.size() > fit) lines.resize(fit);
    }
    auto widthOf = [&](const std::vector<uint32_t>& t) { return Width(f, t, 0, t.size()); };
    // All three ellipsis styles act alike: characters come off the end until the text plus "..."
    // fits.
    if (fmt & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) {
        std::vector<uint32_t> dots = {'.', '.', '.'};
        int dotsWidth = widthOf(dots);
        for (Line& l : lines) {
            if (widthOf(l.text) <= rectWidth) continue;
            while (!l.text.empty() && widthOf(l.text) + dotsWidth > rectWidth) l.text.pop_back();
            // The underline is dropped when its character was cut away.
            if (l.underline >= int(l.text.size())) l.underline = -1;
            l.text.insert(l.text.end(), dots.begin(), dots.end());
        }
    }
    int maxWidth = 0;
    for (const Line& l : lines) maxWidth = std::max(maxWidth, widthOf(l.text));
    int total = int(lines.size()) * lineHeight;
    // Measures the lines after any ellipsis, but edit-control line trimming applies only when
    // drawing.
    if (fmt & DT_CALCRECT) {
        r->right = r->left + maxWidth;
        r->bottom = r->top + total;
        return total;
    }
    int y = r->top;
    // Vertical alignment applies only to single-line text.
    if (fmt & DT_SINGLELINE) {
        if (fmt & DT_VCENTER)
            y = r->top + ((r->bottom - r->top) - lineHeight) / 2;
        else if (fmt & DT_BOTTOM)
            y = r->bottom - lineHeight;
    }
    Surface* s = TargetOf(dc);
    if (!s) return 0;
    POINT o{dc->origin.x + dc->st.viewportOrg.x, dc->origin.y + dc->st.viewportOrg.y};
    Region clip = DeviceClip(dc);
    // DT_NOCLIP drops only the clip to r; the DC's own clip still applies.
    if (!(fmt & DT_NOCLIP)) clip.intersect(RECT{r->left + o.x, r->top + o.y, r->right + o.x, r->bottom + o.y});
    uint32_t bk = ToArgb(dc->st.bk);
    int lineY = y;
    for (const Line& l : lines) {
        int w = widthOf(l.text);
        int x = r->left;
        if (fmt & DT_CENTER)
            x = r->left + (rectWidth - w) / 2;
        else if (fmt & DT_RIGHT)
            x = r->right - w;
        if (dc->st.bkMode == OPAQUE) {
            Region a(RECT{x + o.x, lineY + o.y, x + w + o.x, lineY + lineHeight + o.y});
            a.intersect(clip);
            for (const RECT& rr : a.rects())
                for (int yy = rr.top; yy < rr.bottom; ++yy)
                    for (int xx = rr.left; xx < rr.right; ++xx) s->at(xx, yy) = bk;
        }
        DrawRun(dc, s, font, l.text, x + o.x, lineY + o.y, clip, l.underline);
        lineY += lineHeight;
    }
    // The offset from the top counts toward the result: top 0, bottom 40 and a 20 px line centered
    // give y 10 and a return of 30.
    if (fmt & (DT_VCENTER | DT_BOTTOM)) return (y - r->top) + total;
    return total;
}

}  // namespace platform::win
