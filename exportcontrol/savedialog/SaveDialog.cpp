/*
 * Runs the window layer's save-file dialog with a hook that, at init, creates panel 168 under the
 * file dialog, grows the dialog to fit it and subclasses the three edit boxes. A single
 * SaveDialogContext on ShowSaveDialog's stack is shared by storing its pointer as a window
 * property on the hook window and the panel; it lives until GetSaveFileName returns. Each panel
 * event reads the control texts into the model, runs one model rule and shows the texts back. A
 * type change resets the model's type, the default extension and the layout; OK runs Accept and,
 * for BMP, the frame sequence question, which can keep the dialog open.
 */
#include "exportcontrol/savedialog/SaveDialog.h"

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "exportcontrol/savedialog/MediaSaveModel.h"
#include "exportcontrol/savedialog/MediaType.h"
#include "exportcontrol/savedialog/PanelFont.h"
#include "exportcontrol/savedialog/ResourceIds.h"
#include "exportcontrol/savedialog/ResourceIds.h"
#include "exportcontrol/savedialog/SequenceDialog.h"
#include "platform/win/CommonDialogs.h"
#include "platform/win/Gdi.h"
#include "platform/win/Resources.h"
#include "platform/win/User.h"

namespace exportcontrol {

namespace win = platform::win;

namespace {

// Property names: the context pointer is stored under the first on both the hook window and the
// panel, and each edit's previous window procedure under the second.
constexpr const char* kContextProp = "qvMediaSave";
constexpr const char* kOldProcProp = "qvMediaSaveEdit";

// host and out are references, valid because the context never outlives ShowSaveDialog's frame.
struct SaveDialogContext {
    SaveDialogHost& host;
    CMediaSaveModel model;
    MediaOutput& out;
    std::string folder;         // the chosen folder, for DefaultPath
    win::HWND panel = nullptr;  // our panel, a child of the file dialog
    win::HFONT font = nullptr;
};

// An empty path is not a folder; stat follows links.
bool IsFolder(const std::string& path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

SaveDialogContext* ContextOf(win::HWND hwnd) {
    return reinterpret_cast<SaveDialogContext*>(win::GetProp(hwnd, kContextProp));
}

std::string TextOf(win::HWND dialog, int id) { return win::GetWindowTextString(win::GetDlgItem(dialog, id)); }

constexpr int kEditIds[3] = {kIdWidthEdit, kIdHeightEdit, kIdRateEdit};
constexpr int kCopyIds[3] = {kIdWidthCopy, kIdHeightCopy, kIdRateCopy};

// The model's texts into the boxes (only those that differ, so the caret stays).
void ShowTexts(SaveDialogContext& c) {
    for (int b = 0; b < 3; ++b) {
        const std::string& text = c.model.Text(CMediaSaveModel::Box(b));
        if (TextOf(c.panel, kEditIds[b]) != text) win::SetDlgItemText(c.panel, kEditIds[b], text.c_str());
    }
}

// Every handler calls this before a model method so the model works on what is currently typed.
void ReadTexts(SaveDialogContext& c) {
    for (int b = 0; b < 3; ++b) c.model.SetText(CMediaSaveModel::Box(b), TextOf(c.panel, kEditIds[b]));
}

// Edit boxes for BMP, AVI and RealMedia; disabled read-only copies for WAV and WMV.
void LayOut(SaveDialogContext& c) {
    // The texts are read first so CopyText reflects the current boxes when switching to WAV or
    // WMV.
    ReadTexts(c);
    const bool edits = c.model.EditsShown();
    for (int b = 0; b < 3; ++b) {
        win::HWND edit = win::GetDlgItem(c.panel, kEditIds[b]);
        win::HWND copy = win::GetDlgItem(c.panel, kCopyIds[b]);
        // Hidden edits are also made read-only; the copies stay disabled in every case and are
        // written only when shown.
        win::SendMessage(edit, win::EM_SETREADONLY, edits ? 0 : 1, 0);
        win::ShowWindow(edit, edits ? win::SW_SHOW : win::SW_HIDE);
        if (!edits) win::SetWindowText(copy, c.model.CopyText(CMediaSaveModel::Box(b)).c_str());
        win::EnableWindow(copy, 0);
        win::ShowWindow(copy, edits ? win::SW_HIDE : win::SW_SHOW);
    }
    for (int id : {kIdWidthLabel, kIdHeightLabel, kIdRateLabel}) win::EnableWindow(win::GetDlgItem(c.panel, id), edits);
}

// Subclass of the three edit boxes: letters are answered with a message box and never reach the
// previous procedure, so they are not inserted.
win::LRESULT EditProc(win::HWND edit, win::UINT msg, win::WPARAM w, win::LPARAM l) {
    auto old = reinterpret_cast<win::WNDPROC>(win::GetProp(edit, kOldProcProp));
    win::HWND panel = win::GetParent(edit);
    SaveDialogContext* c = ContextOf(panel);
    if (msg == win::WM_CHAR && c && CMediaSaveModel::RefusesChar(static_cast<unsigned>(w))) {
        c->host.ShowResourceMessage(kStrNoLetters, panel);
        return 0;
    }
    // Runs the previous procedure first so that, on key up, the control already holds the new text
    // that ReadTexts picks up.
    const win::LRESULT r = old ? win::CallWindowProc(old, edit, msg, w, l) : 0;
    if (msg == win::WM_KEYUP && c) {
        const int id = win::GetDlgCtrlID(edit);
        // Any id other than width or height is treated as the rate box.
        const auto box = CMediaSaveModel::Box(id == kIdWidthEdit ? 0 : id == kIdHeightEdit ? 1 : 2);
        ReadTexts(*c);
        c->model.OnKeyRelease(box);
        ShowTexts(*c);
    }
    return r;
}

// The lParam of WM_INITDIALOG is the context passed to CreateDialogParam; until it is stored, and
// for anything but WM_COMMAND, messages are left alone.
win::LRESULT PanelProc(win::HWND panel, win::UINT msg, win::WPARAM w, win::LPARAM l) {
    if (msg == win::WM_INITDIALOG) {
        win::SetProp(panel, kContextProp, reinterpret_cast<win::HANDLE>(l));
        return 1;
    }
    SaveDialogContext* c = ContextOf(panel);
    if (!c || msg != win::WM_COMMAND) return 0;
    const int id = win::LOWORD(w);
    const unsigned code = win::HIWORD(w);
    // Only the size boxes are corrected on focus loss; the rate is corrected at OK only.
    if ((id == kIdWidthEdit || id == kIdHeightEdit) && code == win::EN_KILLFOCUS) {
        ReadTexts(*c);
        c->model.OnLeave(id == kIdWidthEdit ? CMediaSaveModel::kWidth : CMediaSaveModel::kHeight);
        ShowTexts(*c);
        return 1;
    }
    if (id == kIdKeepSquare && code == win::BN_CLICKED) {
        ReadTexts(*c);
        c->model.ToggleKeepSquare();
        // The check mark is set from the model's state so the button and the model agree.
        win::CheckDlgButton(panel, kIdKeepSquare, c->model.KeepSquare() ? win::BST_CHECKED : win::BST_UNCHECKED);
        ShowTexts(*c);
        return 1;
    }
    if (id == kIdDefaults && code == win::BN_CLICKED) {
        // No ReadTexts here: the defaults replace all three texts.
        c->model.SetDefaults();
        ShowTexts(*c);
        return 1;
    }
    return 0;
}

// The panel's font: face and character set by the code page, the height of the text the
// save dialog shows.
win::HFONT MakePanelFont(const SaveDialogHost& host, win::HWND fileDialog) {
    const PanelFontChoice choice = PanelFontFor(SystemAnsiCodePage());
    win::LOGFONT lf;
    win::HDC screen = win::GetDC(nullptr);
    if (screen) {
        auto dialogFont = reinterpret_cast<win::HGDIOBJ>(win::SendMessage(fileDialog, win::WM_GETFONT, 0, 0));
        // Measures the file dialog's font in a screen DC; without one the DC's own font gives the
        // height, and the old object is put back before release.
        win::HGDIOBJ old = dialogFont ? win::SelectObject(screen, dialogFont) : nullptr;
        win::TEXTMETRIC tm;
        if (win::GetTextMetrics(screen, &tm)) lf.lfHeight = tm.tmHeight;
        if (old) win::SelectObject(screen, old);
        win::ReleaseDC(nullptr, screen);
    }
    lf.lfCharSet = static_cast<win::BYTE>(choice.charSet);
    const std::string face = host.ResourceString(choice.faceText);
    // Leaves the last byte of the face buffer for the terminator.
    std::strncpy(lf.lfFaceName, face.c_str(), sizeof lf.lfFaceName - 1);
    return win::CreateFontIndirect(&lf);
}

// Returning 1 keeps EnumChildWindows going; the final 1 asks each child to redraw.
win::BOOL SetFontOfChild(win::HWND child, win::LPARAM font) {
    win::SendMessage(child, win::WM_SETFONT, static_cast<win::WPARAM>(font), 1);
    return 1;
}

// Creates our panel below the file dialog's controls and makes the dialog taller by it.
void MakePanel(win::HWND fileDialog, SaveDialogContext& c) {
    c.font = MakePanelFont(c.host, fileDialog);
    c.panel = win::CreateDialogParam(c.host.Resources(), win::MAKEINTRESOURCE(kDlgSavePanel), fileDialog, &PanelProc,
                                    reinterpret_cast<win::LPARAM>(&c));
    if (!c.panel) return;
    win::RECT client, panel, frame;
    win::GetClientRect(fileDialog, &client);
    win::GetWindowRect(c.panel, &panel);
    const int width = std::max<int>(client.right, panel.width()), height = panel.height();
    win::SetWindowPos(c.panel, nullptr, 0, client.bottom, width, height, win::SWP_NOZORDER | win::SWP_NOACTIVATE);
    win::GetWindowRect(fileDialog, &frame);
    win::SetWindowPos(fileDialog, nullptr, 0, 0, frame.width() + (width - client.right), frame.height() + height,
                      win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
    if (c.font) win::EnumChildWindows(c.panel, &SetFontOfChild, reinterpret_cast<win::LPARAM>(c.font));
    const std::pair<int, int> texts[] = {{kIdWidthLabel, kStrWidthLabel}, {kIdHeightLabel, kStrHeightLabel},
                                         {kIdRateLabel, kStrRateLabel},   {kIdKeepSquare, kStrKeepSquare},
                                         {kIdDefaults, kStrDefaults}};
    for (const auto& [id, text] : texts) {
        const std::string s = c.host.ResourceString(text);
        // An empty ExprRes text keeps the template's own label.
        if (!s.empty()) win::SetDlgItemText(c.panel, id, s.c_str());
    }
    for (int b = 0; b < 3; ++b) {
        win::HWND edit = win::GetDlgItem(c.panel, kEditIds[b]);
        // Three characters fit sizes up to 999; two fit rates up to 99, which LimitRate brings to
        // 60.
        win::SendMessage(edit, win::EM_LIMITTEXT, b == 2 ? 2 : 3, 0);
        const auto old = win::SetWindowLongPtr(edit, win::GWLP_WNDPROC, reinterpret_cast<win::LONG_PTR>(&EditProc));
        win::SetProp(edit, kOldProcProp, reinterpret_cast<win::HANDLE>(old));
    }
    // ShowTexts must precede LayOut, which reads the texts back from the controls; otherwise the
    // model would take the template's texts.
    ShowTexts(c);
    win::ShowWindow(c.panel, win::SW_SHOWNA);
    LayOut(c);
}

// The name box without its extension, when it has one.
void DropTypedExtension(win::HWND fileDialog) {
    // A leading dot is kept, so ".avi" stays whole; "clip.avi" becomes "clip" and the new default
    // extension then applies.
    char typed[260] = {};
    win::SendMessage(fileDialog, win::CDM_GETSPEC, sizeof typed, reinterpret_cast<win::LPARAM>(typed));
    std::string name = typed;
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0) return;
    name.resize(dot);
    win::SendMessage(fileDialog, win::CDM_SETCONTROLTEXT, win::edt1, reinterpret_cast<win::LPARAM>(name.c_str()));
}

// Answers nonzero to refuse the OK.
bool RefuseOk(win::HWND fileDialog, SaveDialogContext& c, const std::string& chosen) {
    // Accept writes `out` before the sequence question, so a refused OK still leaves those values
    // until the next OK.
    ReadTexts(c);
    c.folder = c.model.Accept(chosen, c.out);
    ShowTexts(c);
    if (c.model.MediaType() != kMediaBmp) return false;
    const std::string output = CMediaSaveModel::OutputPath(kMediaBmp, chosen);
    std::vector<std::string> files = CMediaSaveModel::FindSequence(output);
    if (files.empty()) return false;
    // The folder is cut at the last '/', and an empty one becomes "/": "/x.bmp" asks about folder
    // "/".
    const std::string folder = output.substr(0, output.find_last_of('/'));
    return !CSequenceDialog(c.host, folder.empty() ? "/" : folder, std::move(files)).DoModal(fileDialog);
}

// The hook is a child of the file dialog, so the panel is created on its parent; lCustData carries
// the context. Notifications are ignored until the panel exists.
win::LRESULT HookProc(win::HWND hook, win::UINT msg, win::WPARAM, win::LPARAM l) {
    if (msg == win::WM_INITDIALOG) {
        auto* ofn = reinterpret_cast<win::OPENFILENAME*>(l);
        auto* c = reinterpret_cast<SaveDialogContext*>(ofn->lCustData);
        win::SetProp(hook, kContextProp, reinterpret_cast<win::HANDLE>(c));
        MakePanel(win::GetParent(hook), *c);
        return 1;
    }
    SaveDialogContext* c = ContextOf(hook);
    if (msg != win::WM_NOTIFY || !c || !c->panel) return 0;
    auto* n = reinterpret_cast<win::OFNOTIFY*>(l);
    win::HWND fileDialog = n->hdr.hwndFrom;
    switch (n->hdr.code) {
    case win::CDN_TYPECHANGE:
        // nFilterIndex counts from 1, as SelectPosition expects.
        c->model.SelectPosition(static_cast<int>(n->lpOFN->nFilterIndex));
        win::SendMessage(fileDialog, win::CDM_SETDEFEXT, 0,
                         reinterpret_cast<win::LPARAM>(CMediaSaveModel::Extension(c->model.MediaType())));
        DropTypedExtension(fileDialog);
        LayOut(*c);
        return 0;
    case win::CDN_FILEOK: {
        char path[4096] = {};
        win::SendMessage(fileDialog, win::CDM_GETFILEPATH, sizeof path, reinterpret_cast<win::LPARAM>(path));
        const bool refused = RefuseOk(fileDialog, *c, path);
        // A nonzero DWL_MSGRESULT keeps the dialog open; returning 1 marks the notification as
        // handled.
        win::SetWindowLongPtr(hook, win::DWL_MSGRESULT, refused ? 1 : 0);
        return 1;
    }
    }
    return 0;
}

}  // namespace

bool ShowSaveDialog(SaveDialogHost& host, short type, MediaOutput& out) {
    std::string proposal = host.DefaultPath();
    while (proposal.size() > 1 && (proposal.back() == '\\' || proposal.back() == '/')) proposal.pop_back();
    const std::string folder = host.GetDefaultExportFolder(proposal);
    if (folder.empty()) return false;
    if (!host.LoadResourceDll()) return false;
    const SaveFilter filter =
        BuildSaveFilter(type, IsFolder(host.MakeInstallPath("Profile")), IsFolder(host.MakeInstallPath("HelixBin")),
                        [&](int id) { return host.ResourceString(id); });
    // A position below 1 means the filter offers no entry to preselect, and the dialog is not
    // shown.
    if (filter.position < 1) return false;
    out.defaultExtension = filter.defaultExtension;
    const std::string title = host.ResourceString(kStrSaveTitle);
    // Drops the leading "*." of the pattern: "*.avi" gives "avi".
    const std::string defExt = filter.defaultExtension.size() > 2 ? filter.defaultExtension.substr(2) : std::string();

    SaveDialogContext context{host, CMediaSaveModel(filter), out, {}, nullptr, nullptr};
    char file[4096] = {};
    win::OPENFILENAME ofn;
    ofn.hwndOwner = host.Window();
    ofn.lpstrFilter = filter.text.c_str();
    ofn.nFilterIndex = static_cast<win::DWORD>(filter.position);
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = folder.c_str();
    ofn.lpstrTitle = title.c_str();
    ofn.lpstrDefExt = defExt.c_str();
    ofn.Flags = win::OFN_OVERWRITEPROMPT | win::OFN_HIDEREADONLY | win::OFN_PATHMUSTEXIST | win::OFN_EXPLORER |
                win::OFN_ENABLEHOOK;
    ofn.lpfnHook = &HookProc;
    ofn.lCustData = reinterpret_cast<win::LPARAM>(&context);
    const bool chosen = win::GetSaveFileName(&ofn);
    // The font is deleted whether or not a file was chosen.
    if (context.font) win::DeleteObject(context.font);
    if (!chosen) return false;
    // context.folder comes from the last accepted OK; the type and path are rebuilt from the final
    // file and the type in force at close.
    host.SetDefaultPath(context.folder);
    out.mediaType = context.model.MediaType();
    out.outputPath = CMediaSaveModel::OutputPath(out.mediaType, file);
    return true;
}

}  // namespace exportcontrol
