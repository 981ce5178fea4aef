#pragma once
// A create dialog: a modal pop-up holding the dialog's panel (its layout from the Content
// folder) with the choice buttons, "ok", "cancel" and "exit". The chosen launch type is
// the dialog's answer.
#include <vector>

#include "framework/QVZOProcBase.h"
#include "modules/common/CreateDialogParams.h"
#include "platform/win/Dialog.h"

namespace modules {

class CCreateDialog final : public CQVZOProcBase {
public:
    explicit CCreateDialog(CreateKind kind);
    ~CCreateDialog() override;

    // Runs the dialog over `page` (registered as its sub-proc while it runs): the chosen
    // launch type after "ok", 0 after "cancel", "exit" or Esc, or when the panel cannot be
    // made.
    int Run(CQVZOProcBase* page);

    int ChildClick(int index, const char* name) override;
    int ChildMouseDown(int index, const char* name, UINT keyFlags, short button, short x, short y) override;
    int ChildMouseMove(int index, const char* name, UINT keyFlags, short x, short y) override;
    void OnDialogCancel() override;
    // The cursor the create-message dialog shows over children whose name starts after "#"
    // (the opener's cursor 3996; null: the system's hand).
    void SetHandCursor(platform::win::HCURSOR hand) { hand_ = hand; }

    int function() const { return function_; }
    platform::win::HWND dialog() const { return dialog_; }

private:
    static platform::win::INT_PTR DialogProc(platform::win::HWND h, platform::win::UINT msg, platform::win::WPARAM w,
                                             platform::win::LPARAM l);
    bool OnInitDialog(platform::win::HWND dialog);

    const CreateDialogParams& params_;
    int function_;
    platform::win::HWND dialog_ = nullptr;
    std::vector<panel::CCntMapping> mapping_;
    platform::win::HCURSOR hand_ = nullptr;
};

}  // namespace modules
