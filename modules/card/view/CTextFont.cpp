/*
 * Wraps one GDI font handle sized in tenths of device units. Create converts that size to the
 * context's logical units and makes the font. For a non-zero width10 it then measures the font and
 * remakes it with a scaled width.
 */
#include "modules/card/view/CTextFont.h"

#include <cmath>
#include <cstdlib>

namespace card::view {

using namespace platform::win;

namespace {

HFONT MakeFont(int height, int width, int style, const char* face) {
    return CreateFont(height, width, 0, 0, (style & kFontBold) ? FW_BOLD : 0, (style & kFontItalic) ? 1 : 0,
                      (style & kFontUnderline) ? 1 : 0, (style & kFontStrikeOut) ? 1 : 0, 0, 0, 0, 0, 0,
                      face ? face : "");
}

}  // namespace

int CTextFont::Create(HDC dc, const char* face, int height10, int width10, int style) {
    Release();
    if (!dc) return 0;
    int saved = SaveDC(dc);
    SetGraphicsMode(dc, GM_ADVANCED);
    // The identity transform and zero origins make DPtoLP convert only the scale, so an offset
    // origin is not added to the size.
    ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    POINT p{width10, height10};
    DPtoLP(dc, &p, 1);
    int height = -int(std::lround(p.y / 10.0));
    font_ = MakeFont(height, 0, style, face);
    if (font_ && width10 != 0 && p.y != 0) {
        HGDIOBJ old = SelectObject(dc, font_);
        TEXTMETRIC tm;
        BOOL measured = GetTextMetrics(dc, &tm);
        SelectObject(dc, old);
        if (measured) {
            // The width scales the face's average width by |p.x|/|p.y|: with 120 and 120 and
            // tmAveCharWidth 6 it is 6, and width10 240 gives 12.
            int width = int(std::lround(std::abs(double(p.x)) * tm.tmAveCharWidth / std::abs(double(p.y))));
            DeleteObject(font_);
            font_ = MakeFont(height, width, style, face);
        }
    }
    RestoreDC(dc, saved);
    return font_ ? 1 : 0;
}

int CTextFont::Release() {
    if (!font_) return 0;
    DeleteObject(font_);
    font_ = nullptr;
    return 1;
}

}  // namespace card::view
