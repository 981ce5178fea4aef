/*
 * Runs the tip-of-the-day dialog. DoModal loads the tips file, prepares a TipsOrder seeded from
 * the tick count and picks the first tip before any window exists. DialogProc then calls
 * OnInitDialog, which builds the TipsPanel, sizes the dialog to it and shows the tip. The panel
 * calls back OnNext, OnSwitch, End and OnPanelDestroyed. The order, the position and the switch
 * are written once per run, either when the panel's window is destroyed or after
 * DialogBoxIndirectParam returns, guarded by written_.
 */
#include "mainapp/TipsDlg.h"

#include "platform/io/UserFolders.h"
#include "platform/win/Clock.h"
#include "platform/win/Gdi.h"
#include "platform/win/ImageFile.h"
#include "platform/win/User.h"

namespace mainapp {

namespace win = platform::win;
using platform::io::UserFolderKind;

namespace {
constexpr const char* kConfig = "Config";
constexpr const char* kStartUp = "StartUp";
}  // namespace

CTipsDlg::CTipsDlg(win::HWND parent, const char* programFolder) : parent_(parent), programFolder_(programFolder) {}

CTipsDlg::~CTipsDlg() {
    // The panel paints the bitmap returned by picture(), so it is released before that bitmap is
    // freed.
    panel_.reset();
    if (picture_) win::DeleteObject(picture_);
}

win::DialogTemplate CTipsDlg::Template() {
    win::DialogTemplate t;
    t.style = win::WS_POPUP | win::WS_SYSMENU | win::WS_CLIPSIBLINGS | win::WS_CLIPCHILDREN;
    t.cx = 307;  // the panel sets the size
    t.cy = 182;
    t.title = "Parlamo";
    return t;
}

std::string CTipsDlg::ProgramFolder() const {
    // A null folder gives "", which stays empty; "C:/Prog" becomes "C:/Prog/".
    std::string folder = programFolder_ ? programFolder_ : "";
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

std::string CTipsDlg::ReadPath() const {
    const std::string user = platform::io::FindInFolder(platform::io::UserFolder(UserFolderKind::Config), kTipsFile);
    if (!user.empty()) return user;
    return platform::io::FindInFolder(ProgramFolder(), kTipsFile);
}

std::string CTipsDlg::WritePath() { return platform::io::UserFilePath(UserFolderKind::Config, kTipsFile); }

bool CTipsDlg::StartUpSwitch() const {
    platform::io::IniFile ini;
    ini.Load(ReadPath());
    return ini.GetInt(kConfig, kStartUp, 0) != 0;
}

win::INT_PTR CTipsDlg::DoModal() {
    ini_ = platform::io::IniFile();
    ini_.Load(ReadPath());
    // The tick-count seed gives a different shuffle each run whenever the Sequence is missing or
    // bad.
    if (!order_.Load(ini_, win::GetTickCount())) return win::IDCANCEL;
    startUp_ = ini_.GetInt(kConfig, kStartUp, 0) != 0;
    // A tip is chosen before the dialog opens, so OnInitDialog has text to show and a file whose
    // tips are all skipped never opens a window.
    if (!NextTip()) return win::IDCANCEL;
    const win::INT_PTR r =
        win::DialogBoxIndirectParam(nullptr, Template(), parent_, &CTipsDlg::DialogProc, reinterpret_cast<win::LPARAM>(this));
    // written_ starts true and is cleared only once the panel has been created, so a run whose
    // panel failed writes nothing.
    if (!written_) WriteBack();
    panel_.reset();
    dialog_ = nullptr;
    return r;
}

bool CTipsDlg::NextTip() {
    std::string image;
    if (!order_.Next(ini_, &text_, &image)) return false;
    if (picture_) win::DeleteObject(picture_);
    picture_ = nullptr;
    // "*" means no picture. An image that is not found also leaves picture_ null, and the panel
    // then draws only the background.
    if (image != "*") {
        const std::string path = platform::io::FindInFolder(ProgramFolder(), image);
        if (!path.empty()) picture_ = win::LoadImageAsBitmap(path);
    }
    return true;
}

bool CTipsDlg::OnInitDialog(win::HWND h) {
    dialog_ = h;
    // Replaces the window's whole style with exactly these bits.
    win::SetWindowLongPtr(h, win::GWL_STYLE,
                          win::LONG_PTR(win::WS_POPUP | win::WS_SYSMENU | win::WS_CLIPSIBLINGS | win::WS_CLIPCHILDREN));
    const std::string content = ProgramFolder() + "content/";
    panel_ = std::make_unique<TipsPanel>(*this);
    if (!panel_->Create(h, 0, 0, win::WS_CHILD, content.c_str(), "Tips.cnt", content.c_str(), ".bmp", win::DWORD(-2)))
        return false;
    written_ = false;
    panel_->OptimizeContent(0);
    panel_->EnableDoubleClick(-1, 1);
    // The panel's texts come from the user's data copy of "qvzoui.ini" when one is found,
    // otherwise from the program folder's copy.
    std::string profile = platform::io::FindInFolder(platform::io::UserFolder(UserFolderKind::Data), "qvzoui.ini");
    if (profile.empty()) profile = ProgramFolder() + "qvzoui.ini";
    panel_->LoadTextFromProfile(profile.c_str(), "TipsDialog");
    panel_->SetColumn(256);
    panel_->PreparePicture();
    win::RECT panelRect{};
    // The dialog takes the size of the panel's window and is centred on the screen.
    win::GetWindowRect(panel_->m_hwnd, &panelRect);
    const int w = panelRect.width(), ht = panelRect.height();
    const int sw = win::GetSystemMetrics(win::SM_CXSCREEN), sh = win::GetSystemMetrics(win::SM_CYSCREEN);
    win::SetWindowPos(h, nullptr, (sw - w) / 2, (sh - ht) / 2, w, ht, win::SWP_NOZORDER);
    panel_->ShowText(text_.c_str());
    panel_->ShowContent(win::SW_SHOW);
    panel_->SetSwitch(startUp_);
    return true;
}

bool CTipsDlg::OnNext() {
    if (!NextTip()) return false;
    if (panel_) panel_->ShowText(text_.c_str());
    return true;
}

void CTipsDlg::OnSwitch(bool on) {
    startUp_ = on;
    // The switch is saved at once: the current file is read and written whole to the user's copy.
    platform::io::IniFile ini;
    ini.Load(ReadPath());
    ini.SetString(kConfig, kStartUp, on ? "1" : "0");
    const std::string path = WritePath();
    if (!path.empty()) ini.Save(path);
}

void CTipsDlg::OnPanelDestroyed() {
    if (!written_) WriteBack();
}

void CTipsDlg::WriteBack() {
    // Set first so the write happens once, whether it is reached from the panel's WM_DESTROY or
    // from DoModal.
    written_ = true;
    // The switch is read from the panel only while its window exists; otherwise the value last set
    // by OnSwitch or read from the file stands.
    if (panel_ && panel_->m_hwnd) startUp_ = panel_->SwitchOn();
    // The whole file goes to the user's copy, so that the tips stay with it.
    platform::io::IniFile ini;
    ini.Load(ReadPath());
    order_.Store(&ini, startUp_);
    const std::string path = WritePath();
    if (!path.empty()) ini.Save(path);
}

void CTipsDlg::End(win::INT_PTR result) {
    if (!dialog_) return;
    win::EndDialog(dialog_, result);
    // Clearing dialog_ makes any later End call do nothing.
    dialog_ = nullptr;
}

win::INT_PTR CTipsDlg::DialogProc(win::HWND h, win::UINT msg, win::WPARAM w, win::LPARAM l) {
    if (msg == win::WM_INITDIALOG) {
        auto* self = reinterpret_cast<CTipsDlg*>(l);
        win::SetWindowLongPtr(h, win::GWLP_USERDATA, l);
        // Ending the dialog from inside WM_INITDIALOG makes DialogBoxIndirectParam return
        // IDCANCEL.
        if (!self->OnInitDialog(h)) self->End(win::IDCANCEL);
        return 1;
    }
    auto* self = reinterpret_cast<CTipsDlg*>(win::GetWindowLongPtr(h, win::GWLP_USERDATA));
    if (!self) return 0;
    switch (msg) {
    case win::WM_COMMAND:
        // IDOK and IDCANCEL are what Enter and Esc send.
        if (win::LOWORD(w) == win::IDOK || win::LOWORD(w) == win::IDCANCEL) {
            self->End(win::LOWORD(w));
            return 1;
        }
        return 0;
    case win::WM_DESTROY:
        self->dialog_ = nullptr;
        return 0;
    default:
        return 0;
    }
}

}  // namespace mainapp
