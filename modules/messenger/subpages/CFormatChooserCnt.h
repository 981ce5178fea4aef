#pragma once
// The format chooser: the panel inside the format dialog with one button per message
// format ("@1hd" the talking head in a frame, 4; "@1album" the web page in the mail, 1;
// "@1DC" the web page attached, 2), "ok", "cancel", the close box "exit" and the title
// strip "#title" by which the dialog is dragged.
#include <vector>

#include "panel/content/Content.h"

namespace messenger::subpages {

class CFormatChooserCnt final : public panel::CContent {
public:
    // A format outside 0 to 4 becomes 4.
    explicit CFormatChooserCnt(int format);
    ~CFormatChooserCnt() override;

    // The window that "ok", "cancel" and "exit" answer, and that "#title" drags.
    void SetDialog(platform::win::HWND dialog) { dialog_ = dialog; }
    // The cursor over children whose name starts after "#" (null: the system's hand).
    void SetHandCursor(platform::win::HCURSOR hand) { hand_ = hand; }
    // Once the panel is made: the mapping, and the button of the format shown pressed.
    // 0 when a child of the mapping, or the button of the format, is missing.
    int SetUp();

    int ChildClick(int index, const char* name) override;
    int ChildMouseDown(int index, const char* name, platform::win::UINT keyFlags, short button, short x, short y) override;
    int ChildMouseMove(int index, const char* name, platform::win::UINT keyFlags, short x, short y) override;

    // The format confirmed with "ok" (the one given until then), and the one last clicked.
    int result() const { return result_; }
    int pending() const { return pending_; }
    void TakePending() { result_ = pending_; }
    // The child shown pressed for a format (null for formats 0 and 3).
    static const char* ButtonOf(int format);

private:
    int result_;
    int pending_;
    platform::win::HWND dialog_ = nullptr;
    platform::win::HCURSOR hand_ = nullptr;
    std::vector<panel::CCntMapping> mapping_;
};

}  // namespace messenger::subpages
