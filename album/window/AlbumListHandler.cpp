/*
 * Draws the album's two lists itself by answering their custom-draw notices, and passes every
 * other notice to the album panel's OnListNotify. Category rows get a flat background, one of two
 * icons per row from the list's small image list, and a label. Item rows are drawn in one of two
 * ways: as a framed thumbnail with a centred label in the icon views, or cell by cell in report
 * view, with a small thumbnail in the first column and a rule under each row. Thumbnails come from
 * the panel's cache by each row's key, split into folder and file at the last slash.
 * BuildFrameImages makes the frame pictures, and the two fonts are made on first use and kept
 * until destruction.
 */
#include "album/window/AlbumListHandler.h"

#include "album/window/AlbumContent.h"
#include "album/window/DeviceBitmaps.h"

namespace album {

using namespace platform::win;

namespace {

// The inset, in pixels, from the frame canvas's corner at which a thumbnail is drawn.
constexpr int kThumbOffset = 8;
constexpr DWORD kSwissFamily = 0x20;  // FF_SWISS
// Items far outside the list's visible area are not drawn.
constexpr int kSkipAbove = 100, kSkipBelow = 600;

// The hot (mouse-over) colour wins over the selected colour, which wins over the normal one.
COLORREF LabelColour(bool selected, bool hot, COLORREF normal, COLORREF chosen) {
    return hot ? CAlbumListHandler::kHot : selected ? chosen : normal;
}

void FillSolid(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// Longer text comes back cut to the 520-byte buffer; the buffer starts zeroed, so a failed read
// yields "".
std::string ItemText(HWND list, int item, int sub) {
    char buf[520] = {};
    LVITEM it;
    it.iSubItem = sub;
    it.pszText = buf;
    it.cchTextMax = int(sizeof buf);
    SendMessage(list, LVM_GETITEMTEXT, WPARAM(item), reinterpret_cast<LPARAM>(&it));
    return buf;
}

// LVM_GETHOTITEM gives -1 when no row is hot, which matches no drawn item.
bool IsHot(HWND list, int item) { return int(SendMessage(list, LVM_GETHOTITEM, 0, 0)) == item; }
bool IsSelected(HWND list, int item) {
    return (SendMessage(list, LVM_GETITEMSTATE, WPARAM(item), LVIS_SELECTED) & LVIS_SELECTED) != 0;
}

RECT ItemRect(HWND list, int item, int code) {
    // LVM_GETITEMRECT reads the wanted part (LVIR_BOUNDS, LVIR_ICON or LVIR_LABEL) from the rect's
    // left member, so it is stored there first.
    RECT r{code, 0, 0, 0};
    SendMessage(list, LVM_GETITEMRECT, WPARAM(item), reinterpret_cast<LPARAM>(&r));
    return r;
}

// The darkest channel value still taken for the mask's black: a JPEG and a scaled picture
// bring their black back as near-black, a few steps off.
constexpr uint8_t kMaskBlackUpTo = 24;

// Draws a thumbnail into `dc` at (x, y). The program's own pictures leave their black
// pixels out, as the image list's mask colour, near-black included (else a JPEG's black
// outside a shape would stay as dark specks); a photo is drawn whole, its black included.
void DrawThumbnail(HDC dc, int x, int y, const DeviceBitmap& picture, bool masked) {
    DeviceBitmap snapped;
    if (masked) {
        // Works on a copy, so the cached picture keeps its near-black pixels.
        snapped = picture;
        for (int row = 0; row < snapped.height; ++row) {
            // Rows are Stride() bytes apart and each pixel takes 3 bytes.
            uint8_t* p = snapped.bits.data() + size_t(row) * size_t(snapped.Stride());
            // Example: a pixel (20, 12, 24) becomes pure black and drops out; (20, 12, 25) stays.
            for (int col = 0; col < snapped.width; ++col, p += 3)
                if (p[0] <= kMaskBlackUpTo && p[1] <= kMaskBlackUpTo && p[2] <= kMaskBlackUpTo) p[0] = p[1] = p[2] = 0;
        }
    }
    HBITMAP bmp = BitmapFromDevice(masked ? snapped : picture);
    if (!bmp) return;
    // A one-picture image list is made per draw; with ILC_MASK, ImageList_AddMasked builds the
    // mask from pure black, which is why near-black was snapped first.
    HIMAGELIST il = ImageList_Create(picture.width, picture.height, ILC_COLOR24 | (masked ? ILC_MASK : 0), 1, 1);
    const int index = masked ? ImageList_AddMasked(il, bmp, RGB(0, 0, 0)) : ImageList_Add(il, bmp, nullptr);
    if (index >= 0) ImageList_Draw(il, index, dc, x, y, masked ? ILD_TRANSPARENT : ILD_NORMAL);
    ImageList_Remove(il, index);
    ImageList_Destroy(il);
    DeleteObject(bmp);
}

// Whether the thumbnails of a kind of item are photos: a model's is the photo of its face.
bool ThumbnailsArePhotos(DisplayType type) { return type == DisplayType::Models; }

}  // namespace

CAlbumListHandler::~CAlbumListHandler() {
    FreeFrames();
    for (HFONT f : {font_, swissFont_})
        if (f) DeleteObject(f);
}

void CAlbumListHandler::FreeFrames() {
    if (frames_) ImageList_Destroy(frames_);
    frames_ = nullptr;
}

void CAlbumListHandler::BuildFrameImages(bool cards) {
    FreeFrames();
    cardFrames_ = cards;
    // Card frames are 153 by 95, other frames a square of 97.
    frameSize_ = cards ? SIZE{153, 95} : SIZE{97, 97};
    frames_ = ImageList_Create(frameSize_.cx, frameSize_.cy, ILC_COLOR24 | ILC_MASK, 2, 1);
    static constexpr int kCardFrames[] = {13023, 13022}, kItemFrames[] = {13028, 14013};
    // Each kind adds two icons; DrawItemIcon uses image 0 for an unselected row and 1 for a
    // selected one.
    for (int id : cards ? kCardFrames : kItemFrames) {
        HICON icon = album_.resources().LoadIcon(id);
        // A missing or refused icon gets a blank bitmap of frame size in its place, so the next
        // frame keeps index 1.
        if (!icon || ImageList_AddIcon(frames_, icon) < 0) {
            HDC screen = GetDC(nullptr);
            HBITMAP blank = CreateCompatibleBitmap(screen, frameSize_.cx, frameSize_.cy);
            ReleaseDC(nullptr, screen);
            ImageList_AddMasked(frames_, blank, RGB(0, 0, 0));
            DeleteObject(blank);
        }
        if (icon) DestroyIcon(icon);
    }
}

HFONT CAlbumListHandler::Font(bool swiss) {
    HFONT& f = swiss ? swissFont_ : font_;
    // Made once per kind and kept in the member until the destructor: 14 high, Arial, with the
    // swiss family for the item lists' font only.
    if (!f) f = CreateFont(14, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, swiss ? kSwissFamily : 0, "Arial");
    return f;
}

int CAlbumListHandler::OnCntNotify(panel::CCntControl*, int id, NMHDR* header) {
    if (!header) return 0;
    // Everything but custom drawing belongs to the panel: keys, clicks and label edits.
    if (header->code != NM_CUSTOMDRAW) return int(album_.OnListNotify(id, header));
    auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
    if (header->hwndFrom == album_.categoryList()) return int(DrawCategory(cd));
    // Custom draw from any other control is left to the default drawing.
    if (header->hwndFrom != album_.itemList()) return int(CDRF_DODEFAULT);
    // The item list's style chooses: report view is drawn per cell, the icon views per item.
    const bool report = (GetWindowLongPtr(header->hwndFrom, GWL_STYLE) & LVS_TYPEMASK) == LVS_REPORT;
    return int(report ? DrawItemCell(cd) : DrawItemIcon(cd));
}

LRESULT CAlbumListHandler::DrawCategory(NMLVCUSTOMDRAW* cd) {
    // Asking for item notices at prepaint is needed; without it CDDS_ITEMPREPAINT never arrives
    // and the list draws itself.
    if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (cd->nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
    HWND list = cd->nmcd.hdr.hwndFrom;
    HDC dc = cd->nmcd.hdc;
    const int item = int(cd->nmcd.dwItemSpec);
    const bool selected = IsSelected(list, item), hot = IsHot(list, item);
    const RECT bounds = ItemRect(list, item, LVIR_BOUNDS);
    FillSolid(dc, bounds, kListColour);
    const RECT icon = ItemRect(list, item, LVIR_ICON);
    auto images = reinterpret_cast<HIMAGELIST>(SendMessage(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
    // Two images per category, normal then selected: row 3 uses image 6, or 7 when selected.
    if (images) ImageList_Draw(images, 2 * item + (selected ? 1 : 0), dc, icon.left, icon.top, ILD_TRANSPARENT);
    RECT label = ItemRect(list, item, LVIR_LABEL);
    const std::string text = ItemText(list, item, 0);
    HGDIOBJ old = SelectObject(dc, Font(false));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, LabelColour(selected, hot, kCategoryText, kCategorySelected));
    DrawText(dc, text.c_str(), -1, &label, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    SelectObject(dc, old);
    // The list draws nothing of its own for this row.
    return CDRF_SKIPDEFAULT;
}

LRESULT CAlbumListHandler::DrawItemIcon(NMLVCUSTOMDRAW* cd) {
    if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (cd->nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
    HWND list = cd->nmcd.hdr.hwndFrom;
    HDC dc = cd->nmcd.hdc;
    const int item = int(cd->nmcd.dwItemSpec);
    const RECT bounds = ItemRect(list, item, LVIR_BOUNDS);
    RECT client;
    GetClientRect(list, &client);
    // Example: with a client area 400 high, a row ending at 1001 is skipped and one ending at 1000
    // is drawn; a row whose top is -101 is skipped too.
    if (bounds.top < -kSkipAbove || bounds.bottom > client.bottom + kSkipBelow) return CDRF_SKIPDEFAULT;
    const bool selected = IsSelected(list, item), hot = IsHot(list, item);
    const RECT icon = ItemRect(list, item, LVIR_ICON);
    // The framed picture, made in memory and copied to the icon place.
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP canvas = CreateCompatibleBitmap(dc, frameSize_.cx, frameSize_.cy);
    HGDIOBJ oldBmp = SelectObject(mem, canvas);
    // What lies under the picture: the list as the background pass left it.
    BitBlt(mem, 0, 0, frameSize_.cx, frameSize_.cy, dc, icon.left, icon.top, SRCCOPY);
    // With card frames the frame, and the thumbnail with it, start one pixel lower.
    const int lower = cardFrames_ ? 1 : 0;
    if (item == 0) {
        // Row 0 draws a resource bitmap chosen by the frame kind, with the mask used for the
        // program's own pictures.
        HBITMAP web = album_.resources().LoadBitmap(cardFrames_ ? 13022 : 13023);
        if (web) {
            if (auto device = DeviceFromBitmap(web))
                DrawThumbnail(mem, kThumbOffset, kThumbOffset + lower, *device, true);
            DeleteObject(web);
        }
    } else {
        const std::string key = album_.ThumbnailKeyOf(item);
        if (!key.empty()) {
            const size_t slash = key.find_last_of('/');
            // Example: "a/b/c.jpg" gives folder "a/b/" and file "c.jpg"; a key without a slash is
            // all file with an empty folder.
            const std::string folder = slash == std::string::npos ? std::string() : key.substr(0, slash + 1);
            const std::string file = slash == std::string::npos ? key : key.substr(slash + 1);
            if (auto picture = album_.thumbnails().GetLarge(folder, file, true))
                DrawThumbnail(mem, kThumbOffset, kThumbOffset + lower, *picture,
                              !ThumbnailsArePhotos(album_.displayType()));
        }
    }
    // The frame goes on last, over the thumbnail.
    if (frames_) ImageList_Draw(frames_, selected ? 1 : 0, mem, 0, lower, ILD_TRANSPARENT);
    // The finished canvas replaces the icon place in one copy, so the row is never seen half
    // drawn.
    BitBlt(dc, icon.left, icon.top, frameSize_.cx, frameSize_.cy, mem, 0, 0, SRCCOPY);
    SelectObject(mem, oldBmp);
    DeleteObject(canvas);
    DeleteDC(mem);
    RECT label = ItemRect(list, item, LVIR_LABEL);
    const std::string text = ItemText(list, item, 0);
    HGDIOBJ old = SelectObject(dc, Font(true));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, LabelColour(selected, hot, kItemText, kItemSelected));
    DrawText(dc, text.c_str(), -1, &label, DT_CENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    SelectObject(dc, old);
    return CDRF_SKIPDEFAULT;
}

LRESULT CAlbumListHandler::DrawItemCell(NMLVCUSTOMDRAW* cd) {
    const DWORD stage = cd->nmcd.dwDrawStage;
    if (stage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    // Report view asks for sub-item notices to draw each cell, and for post-paint to draw the rule
    // after the row.
    if (stage == CDDS_ITEMPREPAINT) return CDRF_NOTIFYSUBITEMDRAW | CDRF_NOTIFYPOSTPAINT;
    HWND list = cd->nmcd.hdr.hwndFrom;
    HDC dc = cd->nmcd.hdc;
    const int item = int(cd->nmcd.dwItemSpec);
    if (stage == CDDS_ITEMPOSTPAINT) {
        // The rule under the row.
        const RECT bounds = ItemRect(list, item, LVIR_BOUNDS);
        // A strip 2 pixels high along the row's bottom edge.
        FillSolid(dc, RECT{bounds.left, bounds.bottom - 2, bounds.right, bounds.bottom}, kRowRule);
        return CDRF_DODEFAULT;
    }
    if (stage != (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) return CDRF_DODEFAULT;
    const int sub = cd->iSubItem;
    const bool selected = IsSelected(list, item), hot = IsHot(list, item);
    RECT cell = cd->nmcd.rc;
    if (sub == 0) {
        // The small thumbnail at the cell's icon place, then the label beside it.
        const RECT icon = ItemRect(list, item, LVIR_ICON);
        std::shared_ptr<const DeviceBitmap> picture;
        // Row 0 and keys without a slash get no picture in this view; only their text is drawn.
        if (item > 0) {
            const std::string key = album_.ThumbnailKeyOf(item);
            const size_t slash = key.find_last_of('/');
            if (slash != std::string::npos)
                picture = album_.thumbnails().GetSmall(key.substr(0, slash + 1), key.substr(slash + 1), true);
        }
        if (picture) DrawThumbnail(dc, icon.left, icon.top, *picture, !ThumbnailsArePhotos(album_.displayType()));
        // With the 2 added below, first-column text starts 4 pixels right of the icon place; other
        // columns get only the 2-pixel inset.
        cell.left = icon.right + 2;
    }
    const std::string text = ItemText(list, item, sub);
    HGDIOBJ old = SelectObject(dc, Font(true));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, LabelColour(selected, hot, kItemText, kItemSelected));
    cell.left += 2;
    DrawText(dc, text.c_str(), -1, &cell, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    SelectObject(dc, old);
    return CDRF_SKIPDEFAULT;
}

}  // namespace album
