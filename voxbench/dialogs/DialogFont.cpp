/*
 * Makes a GDI font from sizes in tenths of a logical unit, mapped through the context under an
 * identity transform and zero origins. When a width is asked for, a first font is measured and
 * then remade with a scaled width.
 */
#include "voxbench/dialogs/DialogFont.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/text/CodePage.h"
#include "platform/win/Gdi.h"

namespace voxbench {

namespace win = platform::win;

int CDialogFont::Create(win::HDC dc, const char* face, int height, int width, int style) {
    Release();
    const int saved = win::SaveDC(dc);
    win::SetGraphicsMode(dc, win::GM_ADVANCED);
    win::ModifyWorldTransform(dc, nullptr, win::MWT_IDENTITY);
    win::SetViewportOrgEx(dc, 0, 0, nullptr);
    win::SetWindowOrgEx(dc, 0, 0, nullptr);
    win::POINT size{width, height};
    win::DPtoLP(dc, &size, 1);

    win::LOGFONT lf;
    // Example: a height of 120 under a 1:1 mapping gives lfHeight -12; the negative value asks for
    // character height rather than cell height.
    lf.lfHeight = -int(std::abs(size.y) * 0.1 + 0.5);
    lf.lfWeight = (style & kBold) ? 700 : 0;
    lf.lfItalic = (style & kItalic) ? 1 : 0;
    lf.lfUnderline = (style & kUnderline) ? 1 : 0;
    lf.lfStrikeOut = (style & kStrikeOut) ? 1 : 0;
    lf.lfCharSet = platform::text::CharsetForCodePage(platform::text::AnsiCodePage());
    if (face) std::strncpy(lf.lfFaceName, face, sizeof lf.lfFaceName - 1);
    font_ = win::CreateFontIndirect(&lf);
    if (font_ && width != 0 && size.y != 0) {
        const win::HGDIOBJ old = win::SelectObject(dc, font_);
        win::TEXTMETRIC tm;
        win::GetTextMetrics(dc, &tm);
        win::SelectObject(dc, old);
        win::DeleteObject(font_);
        // The measured average width is scaled by width over height: 120 over 120 keeps the
        // natural width, and 60 over 120 halves it.
        lf.lfWidth = win::LONG(std::lround(double(std::abs(size.x)) * tm.tmAveCharWidth / std::abs(size.y)));
        font_ = win::CreateFontIndirect(&lf);
    }
    win::RestoreDC(dc, saved);
    return font_ ? 1 : 0;
}

void CDialogFont::Release() {
    if (font_) win::DeleteObject(font_);
    font_ = nullptr;
}

}  // namespace voxbench
