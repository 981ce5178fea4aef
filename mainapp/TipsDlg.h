#pragma once
// The Tip of the day: a dialog holding the panel "Tips.cnt" that walks through the tips of
// "qvzotips.ini" in a shuffled order kept between runs. It shows a tip's text and picture,
// "Next" moves on, "%Show" is the switch that opens it at program start, and the order,
// the position and the switch are written back when the panel's window goes. The file is
// read from the user's copy first, else the program folder's; it is written to the user's
// copy only.
#include <memory>
#include <string>

#include "mainapp/TipsOrder.h"
#include "mainapp/TipsPanel.h"
#include "platform/io/IniFile.h"
#include "platform/win/Dialog.h"

namespace mainapp {

class CTipsDlg {
public:
    static constexpr int kTemplateId = 2002;
    static constexpr const char* kTipsFile = "qvzotips.ini";

    // `programFolder` holds the tips file, the pictures and "content/"; it is read when the
    // dialog runs, so that it may be filled in later (ends with '/').
    CTipsDlg(platform::win::HWND parent, const char* programFolder);
    ~CTipsDlg();
    CTipsDlg(const CTipsDlg&) = delete;
    CTipsDlg& operator=(const CTipsDlg&) = delete;

    static platform::win::DialogTemplate Template();
    // Runs the dialog; IDCANCEL at once when the file has no valid count, every tip is
    // skipped or the panel cannot be made.
    platform::win::INT_PTR DoModal();
    // The key "StartUp" of the tips file (0 when missing).
    bool StartUpSwitch() const;

    // Where the file is read from and where it is written.
    std::string ReadPath() const;
    static std::string WritePath();

    // What shows; the dialog is null once it is ending.
    const std::string& tipText() const { return text_; }
    platform::win::HBITMAP picture() const { return picture_; }
    const TipsOrder& order() const { return order_; }
    platform::win::HWND dialog() const { return dialog_; }
    TipsPanel* panel() { return panel_.get(); }

    // ---- from the panel -----------------------------------------------------------------------
    // The next tip shown; false when there is none.
    bool OnNext();
    void OnSwitch(bool on);
    void OnPanelDestroyed();
    void End(platform::win::INT_PTR result);

private:
    static platform::win::INT_PTR DialogProc(platform::win::HWND h, platform::win::UINT msg, platform::win::WPARAM w,
                                             platform::win::LPARAM l);
    bool OnInitDialog(platform::win::HWND h);
    // Finds the next tip and loads its picture; false when every tip is skipped.
    bool NextTip();
    void WriteBack();
    std::string ProgramFolder() const;

    platform::win::HWND parent_;
    const char* programFolder_;
    platform::win::HWND dialog_ = nullptr;
    std::unique_ptr<TipsPanel> panel_;
    platform::io::IniFile ini_;
    TipsOrder order_;
    std::string text_;
    platform::win::HBITMAP picture_ = nullptr;
    bool startUp_ = false;
    bool written_ = true;
};

}  // namespace mainapp
