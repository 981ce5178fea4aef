#pragma once
// A dialog that shows a picture with up to 16 positioned lines of text over it (the About
// box is one). It takes the picture's size, and ends on a click anywhere, Enter or Esc.
#include <string>
#include <vector>

#include "mainapp/PictureTextLine.h"
#include "platform/win/Dialog.h"

namespace mainapp {

class CPictureTextDlg {
public:
    CPictureTextDlg(platform::win::DialogTemplate dialogTemplate, platform::win::HWND parent);
    ~CPictureTextDlg();
    CPictureTextDlg(const CPictureTextDlg&) = delete;
    CPictureTextDlg& operator=(const CPictureTextDlg&) = delete;

    // 1 when the picture was read.
    int SetBackground(const std::string& path);
    // The new line's index; -1 when 16 lines exist or the string is not a line.
    int AddLine(const std::string& source, bool wholeText);
    // The build's versions; the product build from HKEY_LOCAL_MACHINE "Software\" +
    // registryKey, value "Product Build", when it is there, else the product version.
    void SetVersionSource(const std::string& productVersion, const std::string& fileVersion,
                          const std::string& registryKey);
    platform::win::INT_PTR DoModal();

    const std::vector<PictureTextLine>& lines() const { return lines_; }
    const VersionTexts& versions() const { return versions_; }
    platform::win::HWND window() const { return window_; }

private:
    static platform::win::INT_PTR DialogProc(platform::win::HWND h, platform::win::UINT msg, platform::win::WPARAM w,
                                             platform::win::LPARAM l);
    void OnInitDialog(platform::win::HWND h);
    void Paint(platform::win::HDC dc);

    platform::win::DialogTemplate template_;
    platform::win::HWND parent_;
    platform::win::HWND window_ = nullptr;
    platform::win::HBITMAP background_ = nullptr;
    int width_ = 0, height_ = 0;
    std::vector<PictureTextLine> lines_;
    VersionTexts versions_;
};

}  // namespace mainapp
