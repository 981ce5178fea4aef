/*
 * Runs the format dialog. DoModal builds an in-memory popup dialog template and shows it modally,
 * and DialogProc routes its messages to the object kept in the window's user data. OnInitDialog
 * creates a CFormatChooserCnt inside the dialog, sizes and places the dialog, and runs the
 * chooser's SetUp. On IDOK the chooser's pending format becomes format_, while cancel, close or a
 * failed set-up end the dialog with IDCANCEL. A failure is shown in a message box with its text
 * from ModuleStrings, and its id is recorded in messages_.
 */
#include "modules/messenger/subpages/CFormatDialog.h"

#include <string>

#include "modules/common/ModuleStrings.h"
#include "panel/dialogs/MessageBoxLayout.h"
#include "platform/io/Paths.h"
#include "platform/io/UserFolders.h"
#include "platform/win/Dialog.h"
#include "platform/win/Gdi.h"
#include "platform/win/User.h"

namespace messenger::subpages {

namespace win = platform::win;

namespace {

constexpr int kCreateFailed = 5097;  // the chooser's layout cannot be loaded
constexpr int kSetUpFailed = 5044;   // its children or the pressed button are missing

}  // namespace

CFormatDialog::CFormatDialog(int format, panel::CControlPreload* preload, const modules::ModuleStrings* strings)
    : preload_(preload), strings_(strings), format_(format) {}

CFormatDialog::~CFormatDialog() {
    DropChooser();
    Close();
}

// The id is recorded before the box is shown; without strings, the number itself is the text.
void CFormatDialog::Message(int id) {
    messages_.push_back(id);
    const std::string text = strings_ ? strings_->Get(uint32_t(id)) : std::to_string(id);
    CntMessageBox(text.c_str(), nullptr, win::MB_OK, preload_);
}

// Closes the panel before the object is released; does nothing when there is no chooser.
void CFormatDialog::DropChooser() {
    if (chooser_) chooser_->Close();
    chooser_.reset();
}

int CFormatDialog::DoModal(CQVZOProcBase* page) {
    if (page) page->DeclareFriend(this);
    // Centres on the page's own window, else on its main window, else on nothing, which means the
    // screen.
    centreOn_ = page && page->m_hwnd ? page->m_hwnd : page ? page->GetMainHWND() : nullptr;
    win::DialogTemplate t;
    t.style = win::WS_POPUP;
    // A starting size only; OnInitDialog replaces it with the chooser's size.
    t.cx = 180;
    t.cy = 110;
    // The object's address travels as the init parameter, and DialogProc keeps it for later
    // messages.
    const win::INT_PTR r = win::DialogBoxIndirectParam(nullptr, t, page ? page->GetMainHWND() : nullptr,
                                                       &CFormatDialog::DialogProc, reinterpret_cast<win::LPARAM>(this));
    DropChooser();
    Close();
    dialog_ = nullptr;
    // Any result other than IDOK, including a dialog that failed to start, counts as cancel.
    return r == win::IDOK ? win::IDOK : win::IDCANCEL;
}

bool CFormatDialog::OnInitDialog(win::HWND dialog) {
    dialog_ = dialog;
    const std::string content = platform::io::FindInFolder(m_tszModulePath, "content");
    chooser_ = std::make_unique<CFormatChooserCnt>(format_);
    chooser_->SetDialog(dialog);
    chooser_->SetHandCursor(hand_);
    // An empty content folder is reported the same way as a failed Create, and the chooser is
    // released.
    if (content.empty() ||
        !chooser_->Create(dialog, 0, 0, win::WS_CHILD, content.c_str(), "2-4.cnt", content.c_str(), ".bmp", DWORD(-2))) {
        Message(kCreateFailed);
        chooser_.reset();
        return false;
    }
    chooser_->OptimizeContent(0);
    // The dialog takes the chooser's size, centred on the page (on the screen without one)
    // and kept on the screen.
    win::RECT r{};
    win::GetWindowRect(chooser_->m_hwnd, &r);
    const win::SIZE size{r.right - r.left, r.bottom - r.top};
    win::RECT page{};
    const bool onPage = centreOn_ && win::IsWindow(centreOn_) && win::GetWindowRect(centreOn_, &page);
    // The screen size is passed so the chosen position keeps the dialog on the screen.
    const win::POINT at = panel::PlaceMessageBox(size, onPage ? &page : nullptr,
                                                 {win::GetSystemMetrics(win::SM_CXSCREEN),
                                                  win::GetSystemMetrics(win::SM_CYSCREEN)});
    win::MoveWindow(dialog, at.x, at.y, size.cx, size.cy, win::TRUE);
    // Places the chooser at the dialog's top-left corner and keeps its size.
    win::SetWindowPos(chooser_->m_hwnd, nullptr, 0, 0, 0, 0, win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
    LoadProcAccelerator(chooser_->m_hwnd, nullptr);
    const std::string ui = std::string(m_tszModulePath) + "qvzoui.ini";
    // The texts come from the QVZOMsg_Format section of qvzoui.ini in the module folder and are
    // loaded before SetUp runs.
    chooser_->LoadTextFromProfile(ui.c_str(), "QVZOMsg_Format");
    if (!chooser_->SetUp()) {
        Message(kSetUpFailed);
        DropChooser();
        return false;
    }
    win::ShowWindow(chooser_->m_hwnd, win::SW_SHOW);
    win::InvalidateRect(dialog, nullptr, win::TRUE);
    return true;
}

void CFormatDialog::OnOK() {
    if (chooser_) {
        // The last clicked format counts even when IDOK did not come through the chooser's "ok"
        // button.
        chooser_->TakePending();
        format_ = chooser_->result();
    }
    DropChooser();
    win::EndDialog(dialog_, win::IDOK);
}

win::INT_PTR CFormatDialog::DialogProc(win::HWND h, win::UINT msg, win::WPARAM w, win::LPARAM l) {
    // The object pointer is stored in GWLP_USERDATA before OnInitDialog, so every later message
    // finds it. A failed init ends the dialog at once with IDCANCEL.
    if (msg == win::WM_INITDIALOG) {
        auto* self = reinterpret_cast<CFormatDialog*>(l);
        win::SetWindowLongPtr(h, win::GWLP_USERDATA, l);
        if (!self->OnInitDialog(h)) win::EndDialog(h, win::IDCANCEL);
        return 1;
    }
    auto* self = reinterpret_cast<CFormatDialog*>(win::GetWindowLongPtr(h, win::GWLP_USERDATA));
    // Messages that arrive before WM_INITDIALOG find no object and are left to default handling.
    if (!self) return 0;
    if (msg == win::WM_COMMAND) {
        const int id = win::LOWORD(w);
        if (id == win::IDOK) {
            self->OnOK();
            return 1;
        }
        if (id == win::IDCANCEL) {
            self->DropChooser();
            win::EndDialog(h, win::IDCANCEL);
            return 1;
        }
    }
    if (msg == win::WM_CLOSE) {
        self->DropChooser();
        win::EndDialog(h, win::IDCANCEL);
        return 1;
    }
    return 0;
}

// Posted, not sent, so the dialog ends only after the message being handled is finished.
void CFormatDialog::OnDialogCancel() {
    if (dialog_) win::PostMessage(dialog_, win::WM_COMMAND, win::IDCANCEL, 0);
}

}  // namespace messenger::subpages
