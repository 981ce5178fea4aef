// Texts of children: from a profile section, set by the program, and drawn.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "panel/content/Content.h"
#include "panel/draw/FontMaker.h"
#include "panel/draw/ProfileValues.h"
#include "panel/draw/TextBlock.h"
#include "platform/io/IniFile.h"
#include "platform/text/LegacyText.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"

namespace panel {

using namespace platform::win;

namespace {

constexpr size_t kProfileValueMax = 255;
// INT32_MIN as the default separates a missing key from any value written in the profile.
constexpr int kNoProfileFace = INT32_MIN;  // no "%s_face": the face set stays as it is

// Backslash-n becomes CR LF; at most 511 characters are kept.
void StoreText(CntTextBlock& block, const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only the two-character pair backslash plus n is turned into a line break; a lone
        // backslash, even at the end, is kept as it is.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += "\r\n";
            ++i;
        } else {
            out += text[i];
        }
    }
    // The text is cut to kCntTextMax - 1 bytes after the conversion, and the whole buffer is
    // zeroed before copying, so nothing of an earlier, longer text remains.
    out.resize(std::min(out.size(), size_t(kCntTextMax - 1)));
    std::memset(block.text, 0, sizeof block.text);
    std::memcpy(block.text, out.data(), out.size());
}

std::string Cut(std::string s) {
    // Every profile value read through Cut keeps at most its first 255 characters.
    if (s.size() > kProfileValueMax) s.resize(kProfileValueMax);
    return s;
}

LONG ClampedSum(LONG a, LONG b) {
    // The sum is taken in 64 bits so it cannot wrap: left 2000000000 plus width 2000000000 gives
    // INT32_MAX.
    const int64_t sum = int64_t(a) + int64_t(b);
    return LONG(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

}  // namespace

// A child that draws text needs an image window to draw into.
static CntTextBlock* EnsureTextBlock(CContent& content, int index) {
    CNTCHILD* c = content.GetChild(index);
    if (!c) return nullptr;
    // The first call allocates the block, sizes its rectangle to the response size and creates the
    // image window if the child has none. Later calls return the same block unchanged.
    if (!c->text) {
        c->text = new CntTextBlock{};
        c->text->style.rect = RECT{0, 0, c->resp.cx, c->resp.cy};
        if (!c->hImage) content.CreateCustomImage(index, 1);
    }
    return c->text;
}

int CContent::SetChildText(int index, const char* text) {
    // Returns 0 for null text or an unknown index, 1 once the text is stored.
    if (!text || !GetChild(index)) return 0;
    CntTextBlock* block = EnsureTextBlock(*this, index);
    if (!block) return 0;
    StoreText(*block, text);
    return 1;
}

int CContent::SetChildTextFont(int index, HFONT font) {
    CNTCHILD* c = GetChild(index);
    // Only a child that already has a text block takes a font; this call never creates one. A font
    // set here overrides the numbered profile fonts when the text is drawn, and it forces one
    // vertically centred line.
    if (!c || !c->text) return 0;
    c->text->font = font;
    return 1;
}

int CContent::LoadTextFromProfile(const char* iniFile, const char* section) {
    // The old fonts are deleted first, so each load replaces the whole font table. The count is
    // clamped to the range 0 to kContentFonts.
    DeleteFonts();
    platform::io::IniFile ini;
    ini.Load(iniFile ? iniFile : "");
    const std::string sec = section ? section : "";
    const int fonts = std::clamp(ini.GetInt(sec, "Fonts", 0), 0, kContentFonts);
    HDC dc = GetDC(m_hwnd);
    for (int i = 0; i < fonts; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "FontName%d", i);
        // The face name is converted from the legacy code page to UTF-8. Size defaults to 160,
        // which gives 16 pixels, and the width passed equals the size, so the average character
        // width is scaled by 1.
        const std::string face = platform::text::LegacyToUtf8(Cut(ini.GetString(sec, key, "MS Shell Dlg")));
        std::snprintf(key, sizeof key, "FontStyle%d", i);
        const int style = ini.GetInt(sec, key, 0);
        std::snprintf(key, sizeof key, "FontSize%d", i);
        const int size = ini.GetInt(sec, key, 160);
        m_fonts[i] = MakeFont(dc, face.c_str(), size, size, style);
    }
    ReleaseDC(m_hwnd, dc);

    // The section's colour, offset and align act as common defaults that each child's own keys
    // override.
    CntTextStyle common;
    ApplyColorValue(Cut(ini.GetString(sec, "color")), common);
    ApplyOffsetValue(Cut(ini.GetString(sec, "offset")), common);
    common.align = ParseAlignValue(Cut(ini.GetString(sec, "align")));

    for (int i = 0; i < m_count; ++i) {
        // The keys are named after the child's name with its sigil replaced: a child "#ok" reads
        // "cok_text", "cok_tips" and so on.
        const std::string prefix = ProfileKeyPrefix(m_children[i].name);
        const std::string tips = Cut(ini.GetString(sec, prefix + "_tips"));
        if (!tips.empty()) {
            // Tips go through StoreText, so a backslash-n in them becomes a line break before it
            // reaches SetChildToolTips.
            CntTextBlock scratch;
            StoreText(scratch, tips);
            SetChildToolTips(i, scratch.text);
        }
        // A skin whose background leaves a child's plain look out gives the child a face set
        // of its own: the child then hides completely when its page hides its windows.
        if (const int face = ini.GetInt(sec, prefix + "_face", kNoProfileFace); face != kNoProfileFace)
            m_children[i].faceSet = int16_t(std::clamp(face, -1, int(INT16_MAX)));
        const std::string text = Cut(ini.GetString(sec, prefix + "_text"));
        // A child with no "_text" key keeps any text block it already has, although its tips and
        // face set were still applied above.
        if (text.empty()) continue;
        CntTextStyle style = common;
        ApplyColorValue(Cut(ini.GetString(sec, prefix + "_color")), style);
        ApplyOffsetValue(Cut(ini.GetString(sec, prefix + "_offset")), style);
        style.rect = RECT{0, 0, m_children[i].resp.cx, m_children[i].resp.cy};
        ApplyRectValue(Cut(ini.GetString(sec, prefix + "_rect")), style.rect);
        // Right and bottom were a width and a height (sums kept within range).
        style.rect.right = ClampedSum(style.rect.right, style.rect.left);
        style.rect.bottom = ClampedSum(style.rect.bottom, style.rect.top);
        const std::string align = ini.GetString(sec, prefix + "_align");
        // The raw value is tested before it is cut; an empty child align keeps the section's
        // align.
        if (!align.empty()) style.align = ParseAlignValue(Cut(align));
        // The font number is only range-checked when the text is drawn, where only values 0 to 6
        // with a loaded font take effect.
        style.fontNumber = ini.GetInt(sec, prefix + "_fontno", common.fontNumber);
        CntTextBlock* block = EnsureTextBlock(*this, i);
        if (!block) continue;
        block->style = style;
        StoreText(*block, text);
    }
    // Returns 1 in every case.
    return 1;
}

void CContent::ChildDrawText(int index, const char*, HWND hwnd, HDC dc) {
    const CNTCHILD* c = GetChild(index);
    if (!c || !dc) return;
    const bool imageChild = c->kind() == kKindImageChild;
    // An image child draws the text of its target child, so the text block and the response window
    // are both taken from the owner.
    const CNTCHILD* owner = imageChild ? GetChild(c->target) : c;
    if (!owner || !owner->text) return;
    const CntTextBlock& block = *owner->text;
    HGDIOBJ oldFont = nullptr;
    const int f = block.style.fontNumber;
    // A font set by the program wins; otherwise a loaded profile font numbered 0 to 6 is used;
    // otherwise the DC keeps its current font.
    if (block.font) oldFont = SelectObject(dc, block.font);
    else if (f >= 0 && f <= 6 && m_fonts[f]) oldFont = SelectObject(dc, m_fonts[f]);
    RECT r = block.style.rect;
    // The text rectangle is relative to the response window. It is moved by that window's origin
    // as seen from `hwnd`.
    if (owner->hResp && hwnd) {
        POINT p{};
        MapWindowPoints(owner->hResp, hwnd, &p, 1);
        OffsetRect(&r, p.x, p.y);
    }
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF color = block.style.normalColor;
    // Precedence is: a disabled response window gives the disable colour, then an image child
    // gives the click colour and offset, then hover gives the roll colour and offset. The normal
    // and disable offsets are never applied.
    if (owner->hResp && !IsWindowEnabled(owner->hResp)) {
        color = block.style.disableColor;
    } else if (imageChild) {
        color = block.style.clickColor;
        OffsetRect(&r, block.style.clickOffset.x, block.style.clickOffset.y);
    } else if (owner->state == kCntHover) {
        color = block.style.rollColor;
        OffsetRect(&r, block.style.rollOffset.x, block.style.rollOffset.y);
    }
    const COLORREF oldColor = SetTextColor(dc, color);
    UINT align = block.style.align;
    if (block.font) {
        // A program-set font always draws one vertically centred line; text that is not centred or
        // right-aligned is moved in by kCntFieldInset.
        align = (align & ~UINT(DT_BOTTOM | DT_WORDBREAK | DT_EDITCONTROL)) | DT_SINGLELINE | DT_VCENTER;
        if (!(align & (DT_CENTER | DT_RIGHT))) r.left += kCntFieldInset;
    }
    // DT_END_ELLIPSIS is added on every call, so text that does not fit ends in an ellipsis.
    DrawText(dc, block.text, -1, &r, align | DT_END_ELLIPSIS);
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
    // The previous font is put back only if a font was selected above.
    if (oldFont) SelectObject(dc, oldFont);
}

}  // namespace panel
