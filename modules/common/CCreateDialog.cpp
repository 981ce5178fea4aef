/*
 * Runs a modal pop-up that hosts the create panel and returns the launch type the user picked. Run
 * passes this object to DialogBoxIndirectParam, DialogProc hands it to OnInitDialog on
 * WM_INITDIALOG, and OnInitDialog builds the panel, maps its children, presses the preset choice
 * and sizes the pop-up to the panel. While the dialog is open, ChildClick records each choice in
 * function_ or posts IDOK or IDCANCEL to dialog_, which ends the modal loop. dialog_ is set from
 * OnInitDialog until Run returns.
 */
#include "modules/common/CCreateDialog.h"

#include "platform/io/Paths.h"
#include "platform/io/UserFolders.h"
#include "platform/win/Dialog.h"
#include "platform/win/Cursor.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"

namespace modules {

namespace win = platform::win;

// function_ starts at the preset, so "ok" with no choice clicked answers initialFunction; it can
// read params_ because params_ is declared first in the class.
CCreateDialog::CCreateDialog(CreateKind kind) : params_(CreateDialogFor(kind)), function_(params_.initialFunction) {}

CCreateDialog::~CCreateDialog() { Close(); }

int CCreateDialog::Run(CQVZOProcBase* page) {
    if (page) page->DeclareFriend(this);
    // The host: an empty pop-up that takes the panel's size.
    win::DialogTemplate t;
    t.style = win::WS_POPUP;
    t.cx = 151;
    t.cy = 142;
    // Blocks until EndDialog; the LPARAM carries this object to WM_INITDIALOG, where DialogProc
    // recovers it.
    const win::INT_PTR r = win::DialogBoxIndirectParam(nullptr, t, page ? page->GetMainHWND() : nullptr,
                                                       &CCreateDialog::DialogProc, reinterpret_cast<win::LPARAM>(this));
    Close();
    dialog_ = nullptr;
    // Example: the user clicks a choice worth 3, then "cancel": function_ is 3 but the result is
    // IDCANCEL, so Run answers 0.
    return r == win::IDOK ? function_ : 0;
}

bool CCreateDialog::OnInitDialog(win::HWND dialog) {
    dialog_ = dialog;
    // No content folder, or a panel that cannot be made, returns false, which DialogProc turns
    // into IDCANCEL, so Run answers 0.
    const std::string content = platform::io::FindInFolder(m_tszModulePath, "content");
    if (content.empty() ||
        !Create(dialog, 0, 0, win::WS_CHILD, content.c_str(), params_.layout, content.c_str(), ".bmp", DWORD(-2)))
        return false;
    OptimizeContent(0);
    const std::string ui = std::string(m_tszModulePath) + "qvzoui.ini";
    LoadTextFromProfile(ui.c_str(), params_.section);
    SetColumn(2);
    mapping_.clear();
    // Child i of params_.children gets mapping index i; the kMappingEnd entry closes the table
    // PreprocessMapping walks.
    for (size_t i = 0; i < params_.children.size(); ++i) mapping_.push_back({int32_t(i), params_.children[i], -1});
    mapping_.push_back({panel::kMappingEnd, nullptr, -1});
    if (!PreprocessMapping(mapping_.data(), nullptr)) return false;
    // The preset choice shows pressed; the ring lets go of it when another is chosen.
    if (const char* preset = CreateChildOf(params_, function_))
        if (const int index = GetChildByName(preset); index >= 0) SetChildChecked(index, 1);
    // The dialog takes the panel's place and size.
    win::RECT r{};
    // The panel's screen box becomes the pop-up's box, and the panel then sits at the pop-up's
    // client origin.
    win::GetWindowRect(m_hwnd, &r);
    win::MoveWindow(dialog, r.left, r.top, r.right - r.left, r.bottom - r.top, win::TRUE);
    win::SetWindowPos(m_hwnd, nullptr, 0, 0, 0, 0, win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
    win::ShowWindow(m_hwnd, win::SW_SHOW);
    win::InvalidateRect(dialog, nullptr, win::TRUE);
    return true;
}

win::INT_PTR CCreateDialog::DialogProc(win::HWND h, win::UINT msg, win::WPARAM w, win::LPARAM l) {
    if (msg == win::WM_INITDIALOG) {
        auto* self = reinterpret_cast<CCreateDialog*>(l);
        win::SetWindowLongPtr(h, win::GWLP_USERDATA, l);
        if (!self->OnInitDialog(h)) win::EndDialog(h, win::IDCANCEL);
        return 1;
    }
    // Only IDOK and IDCANCEL end the dialog, and the id becomes the value Run tests.
    if (msg == win::WM_COMMAND) {
        const int id = win::LOWORD(w);
        if (id == win::IDOK || id == win::IDCANCEL) {
            win::EndDialog(h, id);
            return 1;
        }
    }
    // Closing the window counts as cancel.
    if (msg == win::WM_CLOSE) {
        win::EndDialog(h, win::IDCANCEL);
        return 1;
    }
    return 0;
}

int CCreateDialog::ChildClick(int index, const char* name) {
    // Choice buttons come first; a name CreateFunctionOf maps to 0 falls through to the ok, cancel
    // and exit checks.
    if (const int f = CreateFunctionOf(params_, name)) {
        function_ = f;
        return 0;
    }
    if (name && platform::io::EqualsNoCase(name, "ok")) {
        // Posted rather than ended here, so the click handler returns before the modal loop ends.
        win::PostMessage(dialog_, win::WM_COMMAND, win::IDOK, 0);
        return 0;
    }
    if (name && (platform::io::EqualsNoCase(name, "cancel") || platform::io::EqualsNoCase(name, "exit"))) {
        win::PostMessage(dialog_, win::WM_COMMAND, win::IDCANCEL, 0);
        return 0;
    }
    return CQVZOProcBase::ChildClick(index, name);
}

int CCreateDialog::ChildMouseDown(int index, const char* name, UINT keyFlags, short button, short x, short y) {
    // Releasing the capture and faking a caption press hands the drag to the system's own
    // window-move loop.
    if (name && platform::io::EqualsNoCase(name, "#title") && dialog_) {
        // Drags the dialog by its title strip.
        win::ReleaseCapture();
        win::SendMessage(dialog_, win::WM_NCLBUTTONDOWN, win::HTCAPTION, 0);
        return 0;
    }
    return CQVZOProcBase::ChildMouseDown(index, name, keyFlags, button, x, y);
}

int CCreateDialog::ChildMouseMove(int index, const char* name, UINT keyFlags, short x, short y) {
    // Only the message kind shows the hand. The first byte is read unsigned: "#title" gets no
    // hand, "ok" does, and bytes above 0x7F count as after "#".
    if (params_.kind == CreateKind::Message && name && static_cast<unsigned char>(name[0]) > '#')
        win::SetCursor(hand_ ? hand_ : win::LoadCursor(nullptr, win::IDC_HAND));
    return CQVZOProcBase::ChildMouseMove(index, name, keyFlags, x, y);
}

void CCreateDialog::OnDialogCancel() {
    // Does nothing once Run has cleared dialog_.
    if (dialog_) win::PostMessage(dialog_, win::WM_COMMAND, win::IDCANCEL, 0);
}

}  // namespace modules
