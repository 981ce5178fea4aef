/*
 * Keeps a memory device context with a compatible bitmap of the window's client size, for drawing
 * off screen. Create first tears down any earlier pair, and Destroy selects the original object
 * back before deleting the context and the bitmap. Draw and DrawColumns push a picture's bits
 * through the palette's BITMAPINFO into the memory context, FillColour paints it flat, and CopyTo
 * blits it onto a target context. Every drawing call does nothing while no context exists.
 */
#include "voxbench/views/BackBuffer.h"

#include <algorithm>

namespace voxbench::views {

using namespace platform::win;

BackBuffer::~BackBuffer() { Destroy(); }

void BackBuffer::Create(HWND hwnd) {
    Destroy();
    GetClientRect(hwnd, &client_);
    HDC screen = GetDC(hwnd);
    dc_ = CreateCompatibleDC(screen);
    // An empty client area still gets a 1 by 1 bitmap, so width() and height() can be 0 while the
    // bitmap is not.
    bitmap_ = CreateCompatibleBitmap(screen, width() > 0 ? width() : 1, height() > 0 ? height() : 1);
    ReleaseDC(hwnd, screen);
    // The displaced object is kept so Destroy can select it back before deleting.
    previous_ = SelectObject(dc_, bitmap_);
}

void BackBuffer::OnSize(HWND hwnd, WPARAM sizeType) {
    // A minimised window keeps its old buffer, and its picture, until it is sized again.
    if (sizeType == SIZE_MINIMIZED) return;
    Create(hwnd);
}

void BackBuffer::Destroy() {
    if (dc_) {
        SelectObject(dc_, previous_);
        DeleteDC(dc_);
    }
    if (bitmap_) DeleteObject(bitmap_);
    dc_ = nullptr;
    bitmap_ = nullptr;
    previous_ = nullptr;
}

void BackBuffer::Draw(const ViewPicture& picture, ViewPalette& palette) {
    if (!dc_ || picture.empty()) return;
    const BITMAPINFO& info = palette.infoFor(picture);
    SetDIBitsToDevice(dc_, 0, 0, DWORD(picture.width()), DWORD(picture.height()), 0, 0, 0,
                      UINT(picture.height()), picture.bits(), &info, DIB_RGB_COLORS);
}

void BackBuffer::DrawColumns(const ViewPicture& picture, ViewPalette& palette, int x, int w) {
    if (!dc_ || picture.empty()) return;
    // The range is clamped to the picture: x -3 with w 10 on a 5-wide picture copies columns 0 to
    // 4.
    const int from = std::max(x, 0), to = std::min(x + w, picture.width());
    if (from >= to) return;
    const BITMAPINFO& info = palette.infoFor(picture);
    SetDIBitsToDevice(dc_, from, 0, DWORD(to - from), DWORD(picture.height()), from, 0, 0, UINT(picture.height()),
                      picture.bits(), &info, DIB_RGB_COLORS);
}

void BackBuffer::FillColour(COLORREF colour) {
    if (!dc_) return;
    HBRUSH brush = CreateSolidBrush(colour);
    RECT r{0, 0, width(), height()};
    FillRect(dc_, &r, brush);
    DeleteObject(brush);
}

void BackBuffer::CopyTo(HDC target) const {
    if (!dc_ || !target) return;
    BitBlt(target, 0, 0, width(), height(), dc_, 0, 0, SRCCOPY);
}

}  // namespace voxbench::views
