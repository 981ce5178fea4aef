#pragma once
// The off-screen copy of a view's client area: a memory device context and a bitmap of the
// client size, made on creation, remade on each size change that is not a minimise, drawn
// from 8-bit pictures and copied to the screen on WM_PAINT.
#include "platform/win/Gdi.h"
#include "platform/win/User.h"
#include "voxbench/views/ViewPicture.h"

namespace voxbench::views {

class BackBuffer {
public:
    BackBuffer() = default;
    ~BackBuffer();
    BackBuffer(const BackBuffer&) = delete;
    BackBuffer& operator=(const BackBuffer&) = delete;

    // Makes (or remakes) the buffer of the window's client size.
    void Create(platform::win::HWND hwnd);
    // WM_SIZE: remade unless the window was minimised (SIZE_MINIMIZED).
    void OnSize(platform::win::HWND hwnd, platform::win::WPARAM sizeType);
    void Destroy();

    int width() const { return client_.right - client_.left; }
    int height() const { return client_.bottom - client_.top; }
    const platform::win::RECT& client() const { return client_; }
    platform::win::HDC dc() const { return dc_; }
    platform::win::HBITMAP bitmap() const { return bitmap_; }

    // The picture with its palette into the buffer, from the top-left corner.
    void Draw(const ViewPicture& picture, ViewPalette& palette);
    // Only columns x .. x + width - 1 of the picture (held within it).
    void DrawColumns(const ViewPicture& picture, ViewPalette& palette, int x, int width);
    // The whole buffer in one colour (the dark fill by default).
    void FillColour(platform::win::COLORREF colour = kDarkFill);
    // Copies the buffer to a painting context (WM_PAINT).
    void CopyTo(platform::win::HDC target) const;

private:
    platform::win::HDC dc_ = nullptr;
    platform::win::HBITMAP bitmap_ = nullptr;
    platform::win::HGDIOBJ previous_ = nullptr;
    platform::win::RECT client_{};
};

}  // namespace voxbench::views
