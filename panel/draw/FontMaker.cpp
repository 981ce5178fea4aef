/*
 * Builds a GDI font from profile numbers in up to two passes. A first font is made at the
 * requested height. When a width is given, its measured average character width sets lfWidth for a
 * second font, which replaces the first if it can be created.
 */
#include "panel/draw/FontMaker.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/text/CodePage.h"
#include "platform/win/Gdi.h"

namespace panel {

using namespace platform::win;

// Sizes from profiles are clipped to what a screen font can be.
constexpr double kMaxFontPixels = 2048;

HFONT MakeFont(HDC dc, const char* face, int size, int width, int style) {
    LOGFONT lf;
    const double absSize = std::fabs(double(size)), absWidth = std::fabs(double(width));
    // The sign of the size is ignored and tenths are rounded: 160 gives 16.5, which truncates to
    // 16. A negative lfHeight asks GDI for the character height rather than the cell height.
    lf.lfHeight = -LONG(std::min(absSize * 0.1 + 0.5, kMaxFontPixels));
    lf.lfWeight = (style & 1) ? FW_BOLD : FW_DONTCARE;
    lf.lfItalic = BYTE((style >> 1) & 1);
    lf.lfUnderline = BYTE((style >> 2) & 1);
    lf.lfStrikeOut = BYTE((style >> 3) & 1);
    lf.lfCharSet = DEFAULT_CHARSET;
    if (face) std::strncpy(lf.lfFaceName, face, sizeof lf.lfFaceName - 1);
    if (!face || !*face || strcasecmp(face, "MS Shell Dlg") == 0)
        lf.lfCharSet = platform::text::CharsetForCodePage(platform::text::AnsiCodePage());
    HFONT font = CreateFontIndirect(&lf);
    if (!font || width == 0 || size == 0) return font;
    HDC measure = dc ? dc : GetDC(nullptr);
    HGDIOBJ old = SelectObject(measure, font);
    TEXTMETRIC tm;
    GetTextMetrics(measure, &tm);
    SelectObject(measure, old);
    if (!dc) ReleaseDC(nullptr, measure);
    // For example, size 160, width 80 and a measured tmAveCharWidth of 8 give 80 * 8 / 160 + 0.5 =
    // 4.5, so lfWidth is 4. If the scaled font fails, the unscaled one is kept.
    lf.lfWidth = LONG(std::min(absWidth * tm.tmAveCharWidth / absSize + 0.5, kMaxFontPixels));
    HFONT scaled = CreateFontIndirect(&lf);
    if (!scaled) return font;
    DeleteObject(font);
    return scaled;
}

}  // namespace panel
