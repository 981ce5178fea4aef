#pragma once
// The panel inside the Tip of the day: its clicks go to the dialog, and it paints the
// tip's picture over the picture child's background (centred; a picture larger than the
// child is cut evenly on both sides). One panel object per showing of the dialog.
#include "panel/content/Content.h"

namespace mainapp {

class CTipsDlg;

class TipsPanel final : public panel::CContent {
public:
    explicit TipsPanel(CTipsDlg& owner) : owner_(owner) {}
    ~TipsPanel() override;

    // Makes "#Img" a custom image and notes its background.
    void PreparePicture();
    // The switch child "%Show": checked or not.
    bool SwitchOn() const;
    void SetSwitch(bool on);
    void ShowText(const char* text);

    platform::win::DWORD BeforeProc(platform::win::HWND hwnd, platform::win::UINT message, platform::win::WPARAM w,
                                    platform::win::LPARAM l) override;
    int ChildClick(int index, const char* name) override;
    int ChildMouseDown(int index, const char* name, platform::win::UINT keyFlags, short button, short x,
                       short y) override;
    int AfterChildPaint(int index, const char* name, platform::win::HDC dc) override;
    int IsChildBufferDraw(int index, const char* name) override;

private:
    CTipsDlg& owner_;
    platform::win::HBITMAP imageBackground_ = nullptr;
};

}  // namespace mainapp
