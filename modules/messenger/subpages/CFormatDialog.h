#pragma once
// The format dialog: a modal pop-up holding the format chooser (layout "2-4.cnt" of the
// Content folder, texts of the qvzoui.ini section "QVZOMsg_Format"); it takes the chooser's
// size and opens centred on its page. After "ok" the chosen format is the dialog's;
// "cancel", the close box or Esc leave the format as it was.
#include <memory>
#include <vector>

#include "framework/QVZOProcBase.h"
#include "platform/win/Dialog.h"
#include "modules/messenger/subpages/CFormatChooserCnt.h"

namespace modules {
class ModuleStrings;
}

namespace messenger::subpages {

class CFormatDialog final : public CQVZOProcBase {
public:
    // strings: the module's (its messages; null: the ids); preload: the message boxes' skin.
    CFormatDialog(int format, panel::CControlPreload* preload, const modules::ModuleStrings* strings);
    ~CFormatDialog() override;

    // Runs the dialog (centred on `page`, which takes it as its sub-proc while it runs): IDOK
    // after "ok", else IDCANCEL (also when the chooser cannot be made or set up).
    int DoModal(CQVZOProcBase* page);
    // The format given, or the one chosen after IDOK.
    int format() const { return format_; }
    // The chooser's cursor over its buttons (null: the system's hand).
    void SetHandCursor(platform::win::HCURSOR hand) { hand_ = hand; }
    // The chooser while the dialog runs (null before and after).
    CFormatChooserCnt* chooser() const { return chooser_.get(); }
    platform::win::HWND dialog() const { return dialog_; }
    // The message ids shown so far.
    const std::vector<int>& messages() const { return messages_; }

    void OnDialogCancel() override;

private:
    static platform::win::INT_PTR DialogProc(platform::win::HWND h, platform::win::UINT msg, platform::win::WPARAM w,
                                             platform::win::LPARAM l);
    bool OnInitDialog(platform::win::HWND dialog);
    void OnOK();
    void DropChooser();
    void Message(int id);

    std::unique_ptr<CFormatChooserCnt> chooser_;
    panel::CControlPreload* preload_;
    const modules::ModuleStrings* strings_;
    int format_;
    platform::win::HCURSOR hand_ = nullptr;
    platform::win::HWND dialog_ = nullptr;
    platform::win::HWND centreOn_ = nullptr;  // the page's window
    std::vector<int> messages_;
};

}  // namespace messenger::subpages
