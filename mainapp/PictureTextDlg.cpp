/*
 * Shows a modal dialog whose client area is a bitmap with parsed text lines drawn over it. The
 * caller sets the background, the version texts and the lines, then calls DoModal. DialogProc
 * keeps the object pointer in the window's user data, OnInitDialog sizes and centres the window to
 * the bitmap, and each WM_PAINT draws the bitmap and then every line in the order it was added.
 * Lines are parsed with the version texts held when AddLine runs, so SetVersionSource must come
 * first for the macros to be filled in.
 */
#include "mainapp/PictureTextDlg.h"

#include <algorithm>
#include <cstring>

#include "platform/win/Gdi.h"
#include "platform/win/ImageFile.h"
#include "platform/win/User.h"
#include "platform/win/registry/Registry.h"

namespace mainapp {

namespace win = platform::win;

CPictureTextDlg::CPictureTextDlg(win::DialogTemplate dialogTemplate, win::HWND parent)
    : template_(std::move(dialogTemplate)), parent_(parent) {}

// The background bitmap is owned by this object and is freed with it.
CPictureTextDlg::~CPictureTextDlg() {
    if (background_) win::DeleteObject(background_);
}

int CPictureTextDlg::SetBackground(const std::string& path) {
    win::HBITMAP picture = win::LoadImageAsBitmap(path);
    // When the load fails, the previous background and its size stay unchanged.
    if (!picture) return 0;
    if (background_) win::DeleteObject(background_);
    background_ = picture;
    win::BITMAP info{};
    // The size is read from the bitmap itself, so OnInitDialog and Paint use the picture's own
    // pixel size.
    win::GetObject(background_, sizeof info, &info);
    width_ = info.bmWidth, height_ = info.bmHeight;
    return 1;
}

int CPictureTextDlg::AddLine(const std::string& source, bool wholeText) {
    if (int(lines_.size()) >= kMaxPictureTextLines) return -1;
    const auto line = ParsePictureTextLine(source, wholeText, versions_);
    if (!line) return -1;
    lines_.push_back(*line);
    // A repaint is requested only while the window exists; window_ is cleared on WM_DESTROY. Lines
    // added while the dialog shows therefore appear at once.
    if (window_) win::InvalidateRect(window_, nullptr, win::TRUE);
    return int(lines_.size()) - 1;
}

void CPictureTextDlg::SetVersionSource(const std::string& productVersion, const std::string& fileVersion,
                                       const std::string& registryKey) {
    // The product build falls back to the product version and is replaced only when the registry
    // value is read.
    versions_ = {productVersion, fileVersion, productVersion};
    win::HKEY key = nullptr;
    if (win::RegOpenKeyEx(win::HKEY_LOCAL_MACHINE, ("Software\\" + registryKey).c_str(), 0, win::KEY_READ, &key) !=
        win::ERROR_SUCCESS)
        return;
    // The buffer is one byte longer than the size given to the query, so the terminator written
    // below fits even when the stored string fills all 256 bytes without one.
    char value[257] = {};
    win::DWORD size = 256, type = 0;
    if (win::RegQueryValueEx(key, "Product Build", nullptr, &type, reinterpret_cast<win::BYTE*>(value), &size) ==
        win::ERROR_SUCCESS) {
        value[std::min<win::DWORD>(size, 256)] = '\0';
        versions_.productBuild = value;
    }
    win::RegCloseKey(key);
}

win::INT_PTR CPictureTextDlg::DoModal() {
    return win::DialogBoxIndirectParam(nullptr, template_, parent_, &CPictureTextDlg::DialogProc,
                                       reinterpret_cast<win::LPARAM>(this));
}

void CPictureTextDlg::OnInitDialog(win::HWND h) {
    window_ = h;
    if (!background_) return;
    win::RECT window{}, client{};
    win::GetWindowRect(h, &window);
    win::GetClientRect(h, &client);
    // The frame size is the window size minus the client size, and adding it to the bitmap size
    // makes the client area exactly the picture. For example, a 400x300 picture with a frame of 6
    // by 29 gives a 406x329 window, placed at (309, 219) on a 1024x768 screen.
    const int w = width_ + (window.width() - client.width());
    const int ht = height_ + (window.height() - client.height());
    const int sw = win::GetSystemMetrics(win::SM_CXSCREEN), sh = win::GetSystemMetrics(win::SM_CYSCREEN);
    win::SetWindowPos(h, nullptr, (sw - w) / 2, (sh - ht) / 2, w, ht, win::SWP_NOZORDER);
}

void CPictureTextDlg::Paint(win::HDC dc) {
    win::HDC mem = win::CreateCompatibleDC(dc);
    if (background_) {
        win::HGDIOBJ old = win::SelectObject(mem, background_);
        win::BitBlt(dc, 0, 0, width_, height_, mem, 0, 0, win::SRCCOPY);
        win::SelectObject(mem, old);
    }
    win::DeleteDC(mem);
    win::SetBkMode(dc, win::TRANSPARENT);
    for (const PictureTextLine& line : lines_) {
        // The size is in tenths of a point, and a negative height asks GDI for the character
        // height rather than the cell height. A size of 120 gives -12, and 125 gives -13 because
        // 12.5 + 0.5 rounds up. Weight 700 is bold and 400 is normal.
        const int height = -int(std::abs(line.size) * 0.1 + 0.5);
        win::HFONT font = win::CreateFont(height, 0, 0, 0, (line.style & kStyleBold) ? 700 : 400,
                                          (line.style & kStyleItalic) != 0, (line.style & kStyleUnderline) != 0,
                                          (line.style & kStyleStrikeOut) != 0, 0, 0, 0, 0, 0, line.font.c_str());
        // When the font cannot be made, the text uses the DC's current font and nothing is
        // restored or freed.
        win::HGDIOBJ old = font ? win::SelectObject(dc, font) : nullptr;
        win::SetTextColor(dc, line.colour);
        win::RECT r{line.x, line.y, line.x + line.width, line.y + line.height};
        // The text wraps at word breaks within the line's own width.
        win::DrawText(dc, line.text.c_str(), int(line.text.size()), &r, win::DT_WORDBREAK);
        if (old) win::SelectObject(dc, old);
        if (font) win::DeleteObject(font);
    }
}

win::INT_PTR CPictureTextDlg::DialogProc(win::HWND h, win::UINT msg, win::WPARAM w, win::LPARAM l) {
    // The object pointer arrives only with WM_INITDIALOG, as the DialogBoxIndirectParam argument.
    // Storing it in the window's user data lets later messages find it. Messages that come before
    // it read 0 and return 0, which leaves them to default handling.
    if (msg == win::WM_INITDIALOG) {
        win::SetWindowLongPtr(h, win::GWLP_USERDATA, l);
        reinterpret_cast<CPictureTextDlg*>(l)->OnInitDialog(h);
        return 1;
    }
    auto* self = reinterpret_cast<CPictureTextDlg*>(win::GetWindowLongPtr(h, win::GWLP_USERDATA));
    if (!self) return 0;
    switch (msg) {
    case win::WM_PAINT: {
        win::PAINTSTRUCT ps;
        win::HDC dc = win::BeginPaint(h, &ps);
        self->Paint(dc);
        win::EndPaint(h, &ps);
        return 1;
    }
    // A click anywhere in the client area ends the dialog as OK.
    case win::WM_LBUTTONUP:
        win::EndDialog(h, win::IDOK);
        return 1;
    case win::WM_COMMAND:
        if (win::LOWORD(w) == win::IDOK || win::LOWORD(w) == win::IDCANCEL) {
            win::EndDialog(h, win::LOWORD(w));
            return 1;
        }
        return 0;
    case win::WM_DESTROY:
        // Cleared so that AddLine stops invalidating a window that is gone.
        self->window_ = nullptr;
        return 0;
    default:
        return 0;
    }
}

}  // namespace mainapp
