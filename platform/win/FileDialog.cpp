// The open and save file dialogs: a folder listing with the filter in force, the name box,
// the type list, and the explorer-style hook with its panel below the standard controls.
#include <fnmatch.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>

#include "platform/io/Paths.h"
#include "platform/io/UserFolders.h"
#include "platform/win/CommonDialogInternal.h"
#include "platform/win/CommonDialogs.h"
#include "platform/win/Controls.h"
#include "platform/win/Gdi.h"
#include "platform/win/Internal.h"
#include "platform/win/Resources.h"

namespace platform::win {

namespace fs = std::filesystem;

namespace detail {

FolderEntries ListFolder(const std::string& folder, const std::string& patterns) {
    FolderEntries out;
    std::vector<std::string> globs;
    // Splits the pattern list on ';', trims leading spaces and maps "*.*" to "*", so "*.avi; *.*"
    // gives the globs "*.avi" and "*". The loop runs while at <= size, so a trailing ';' still
    // yields one more piece, which is dropped because it is empty.
    for (size_t at = 0; at <= patterns.size();) {
        size_t semi = patterns.find(';', at);
        std::string p = patterns.substr(at, semi == std::string::npos ? std::string::npos : semi - at);
        p.erase(0, p.find_first_not_of(' '));
        if (!p.empty()) globs.push_back(p == "*.*" ? "*" : p);
        if (semi == std::string::npos) break;
        at = semi + 1;
    }
    std::error_code ec;
    // An error from the constructor or from increment ends the listing, and the entries gathered
    // so far are returned. A folder that cannot be opened therefore lists as empty.
    for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::string name = it->path().filename().string();
        // Names starting with a dot are never listed.
        if (name.empty() || name[0] == '.') continue;
        std::error_code e2;
        // If is_directory fails, e2 is dropped and the entry is treated as a file and tested
        // against the globs.
        if (it->is_directory(e2)) {
            // Folders are listed whatever the patterns are. Files need a case-insensitive fnmatch
            // hit on at least one glob, so an empty pattern list shows folders only.
            out.folders.push_back(name);
        } else if (std::any_of(globs.begin(), globs.end(),
                               [&](const std::string& g) { return fnmatch(g.c_str(), name.c_str(), FNM_CASEFOLD) == 0; })) {
            out.files.push_back(name);
        }
    }
    // Sorts by LessNoCase and breaks its ties by plain byte order, so "Readme" and "readme" keep a
    // fixed relative order from one listing to the next.
    auto byName = [](const std::string& a, const std::string& b) { return LessNoCase()(a, b) || (!LessNoCase()(b, a) && a < b); };
    std::sort(out.folders.begin(), out.folders.end(), byName);
    std::sort(out.files.begin(), out.files.end(), byName);
    return out;
}

}  // namespace detail

namespace {

using detail::SetCommonDialogError;

// One description/patterns pair read from the caller's lpstrFilter.
struct Filter {
    std::string description, patterns;
};

// One instance lives on RunFileDialog's stack for each dialog. It reaches FileDialogProc through
// the WM_INITDIALOG lParam and is stored as a window property.
struct FileDialogState {
    OPENFILENAME* ofn = nullptr;
    bool save = false;
    std::string folder;
    std::vector<Filter> filters;
    // RunFileDialog clamps this into range and the type-list handler checks the index before
    // storing it. Code that reads it still tests it against filters.size().
    size_t filter = 0;  // index into filters
    std::string defExt;
    // Kept apart from defExt so that a null lpstrDefExt, or a null CDM_SETDEFEXT argument, turns
    // extension adding off.
    bool haveDefExt = false;
    HWND hook = nullptr;  // the hook's panel
    // Holds the raw names without brackets. Index i matches list box row i only because the list
    // box is not sorted and Refresh adds rows in the same order.
    std::vector<std::string> listed;  // list box rows: folders first ("[name]"), then files
    size_t folderRows = 0;
    // Set only while the CDN_FILEOK notification is being sent, and empty at every other time.
    std::string pending;  // the full path CDM_GETFILEPATH answers during CDN_FILEOK
    // A common-dialog error code that RunFileDialog reports after the dialog ends.
    DWORD error = 0;
};

// Returns null before WM_INITDIALOG stores the property and after WM_DESTROY removes it.
FileDialogState* StateOf(HWND dlg) { return reinterpret_cast<FileDialogState*>(GetProp(dlg, "qvFileDialog")); }

// An empty name gives the folder itself, and an absolute name replaces the folder. The root gets
// no doubled slash: ("/home/u", "a.txt") gives "/home/u/a.txt" and ("/", "a") gives "/a".
std::string Join(const std::string& folder, const std::string& name) {
    if (name.empty()) return folder;
    std::string n = platform::io::ToNativeSeparators(name);
    if (n[0] == '/') return n;
    return folder == "/" ? "/" + n : folder + "/" + n;
}

// Drops the trailing slash that lexically_normal can leave, but never the root's: "/a/b/../c/"
// becomes "/a/c/" and then "/a/c".
std::string Normal(const std::string& path) {
    std::string p = fs::path(path).lexically_normal().string();
    if (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

bool HasWildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// Takes the text after the last dot, but only when that dot lies after the last slash and is not
// the last character. "a.tar.gz" gives "gz", while "v1.2/readme" and "name." give nothing.
std::string ExtensionOf(const std::string& name) {
    size_t slash = name.find_last_of('/'), dot = name.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 == name.size()) return {};
    return name.substr(dot + 1);
}

// The extension a typed name without one receives: the type's own ("*.avi") when it names
// one, else the caller's default.
std::string ExtensionToAdd(const FileDialogState& st) {
    // Uses the current type's first pattern only when it is "*." followed by text with no
    // wildcard. "*.avi;*.mp4" gives "avi", while "*.*" and "*" fall back to defExt.
    if (!st.haveDefExt) return {};
    if (st.filter < st.filters.size()) {
        const std::string& p = st.filters[st.filter].patterns;
        std::string first = p.substr(0, p.find(';'));
        if (first.size() > 2 && first.compare(0, 2, "*.") == 0 && !HasWildcard(first.substr(2))) return first.substr(2);
    }
    return st.defExt;
}

// Returns 0 when there is no panel or it has been destroyed. Otherwise it returns the hook's
// reply, and for CDN_FILEOK a nonzero reply means refusal. The OFNOTIFY lives on the stack, so it
// is valid only during the SendMessage.
LRESULT Notify(HWND dlg, FileDialogState& st, UINT code, char* file = nullptr) {
    if (!st.hook || !IsWindow(st.hook)) return 0;
    OFNOTIFY n;
    n.hdr.hwndFrom = dlg;
    n.hdr.idFrom = 0;
    n.hdr.code = code;
    n.lpOFN = st.ofn;
    n.pszFile = file;
    return SendMessage(st.hook, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

void Refresh(HWND dlg, FileDialogState& st, const std::string& wildcard = {}) {
    // A wildcard typed by the user overrides the type's patterns for this listing only. It is not
    // stored, so the next Refresh goes back to the type's patterns.
    std::string patterns = !wildcard.empty() ? wildcard : st.filter < st.filters.size() ? st.filters[st.filter].patterns : "*";
    auto entries = detail::ListFolder(st.folder, patterns);
    HWND list = GetDlgItem(dlg, lst1);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    st.listed.clear();
    for (const auto& f : entries.folders) {
        st.listed.push_back(f);
        // The temporary bracketed string lasts until the end of the full expression, so the
        // pointer stays valid during the synchronous send.
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(("[" + f + "]").c_str()));
    }
    st.folderRows = entries.folders.size();
    for (const auto& f : entries.files) {
        st.listed.push_back(f);
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.c_str()));
    }
    SetDlgItemText(dlg, stcFolder, st.folder.c_str());
}

void ChangeFolder(HWND dlg, FileDialogState& st, const std::string& folder) {
    // The listing is rebuilt before CDN_FOLDERCHANGE is sent, so a hook that queries the folder or
    // the list sees the new one. Any typed wildcard is dropped here.
    st.folder = Normal(folder);
    Refresh(dlg, st);
    Notify(dlg, st, CDN_FOLDERCHANGE);
}

// The names in the name box: one, or several in double quotes when several may be chosen.
std::vector<std::string> NamesIn(const std::string& text, bool multi) {
    std::vector<std::string> names;
    // Quoted mode applies only with multi-select and at least one quote. Each pair of quotes gives
    // one name, text between pairs is ignored, "" is skipped, and an unmatched last quote is
    // dropped. For example, "a.txt" x "b.txt" gives a.txt and b.txt.
    if (multi && text.find('"') != std::string::npos) {
        for (size_t at = text.find('"'); at != std::string::npos;) {
            size_t end = text.find('"', at + 1);
            if (end == std::string::npos) break;
            if (end > at + 1) names.push_back(text.substr(at + 1, end - at - 1));
            at = text.find('"', end + 1);
        }
        return names;
    }
    // Otherwise the whole text is one name with its outer spaces trimmed. Text made only of spaces
    // gives no names.
    std::string t = text;
    t.erase(0, t.find_first_not_of(' '));
    while (!t.empty() && t.back() == ' ') t.pop_back();
    if (!t.empty()) names.push_back(t);
    return names;
}

bool Copy(char* out, DWORD size, const std::string& s) {
    // A null buffer counts as success. A string that does not fit with its terminator returns
    // false and leaves the buffer untouched.
    if (!out) return true;
    if (s.size() + 1 > size) return false;
    std::memcpy(out, s.c_str(), s.size() + 1);
    return true;
}

void Warn(HWND dlg, const std::string& text, UINT icon = MB_ICONWARNING) {
    // Uses the dialog's own title as the message box caption.
    std::string caption = GetWindowTextString(dlg);
    MessageBox(dlg, text.c_str(), caption.c_str(), MB_OK | icon);
}

// The OK button or Enter in the name box.
void Accept(HWND dlg, FileDialogState& st) {
    OPENFILENAME& ofn = *st.ofn;
    bool multi = (ofn.Flags & OFN_ALLOWMULTISELECT) != 0;
    auto names = NamesIn(GetWindowTextString(GetDlgItem(dlg, edt1)), multi);
    for (std::string& name : names) name = platform::io::ExpandHomeFolder(name);
    // With an empty name box, a selected folder row is opened and anything else does nothing.
    if (names.empty()) {
        int sel = int(SendDlgItemMessage(dlg, lst1, LB_GETCURSEL, 0, 0));
        if (sel >= 0 && size_t(sel) < st.folderRows) ChangeFolder(dlg, st, Join(st.folder, st.listed[size_t(sel)]));
        return;
    }
    if (names.size() == 1) {
        // A single name with * or ? relists the folder with it and keeps the dialog open.
        if (HasWildcard(names[0])) {  // a pattern of the user's own
            Refresh(dlg, st, names[0]);
            return;
        }
        std::error_code ec;
        std::string full = Normal(Join(st.folder, names[0]));
        // Only a single name that names an existing folder is entered, and the name box is
        // cleared. With several names, folders go on to the checks below.
        if (fs::is_directory(full, ec)) {
            SetDlgItemText(dlg, edt1, "");
            ChangeFolder(dlg, st, full);
            return;
        }
    }
    std::vector<std::string> paths;
    for (std::string name : names) {
        std::string full = Normal(Join(st.folder, name));
        // An extension is added only to a final part that has none. In open mode it is not added
        // when the bare name exists. Saving "clip" with type "*.avi" gives "clip.avi", while
        // opening an existing "README" keeps it as is.
        if (ExtensionOf(full.substr(full.find_last_of('/') + 1)).empty()) {
            std::string ext = ExtensionToAdd(st);
            std::error_code ec;
            if (!ext.empty() && !(st.save == false && fs::exists(full, ec))) full += "." + ext;
        }
        // The max with 1 keeps "/" as the parent of a file in the root: for "/x", find_last_of
        // gives 0, so the parent is "/".
        std::string parent = full.substr(0, std::max<size_t>(full.find_last_of('/'), 1));
        std::error_code ec;
        // Each failed check warns and returns with the dialog still open and the caller's record
        // untouched.
        if (!(ofn.Flags & OFN_NOVALIDATE)) {
            if ((ofn.Flags & OFN_PATHMUSTEXIST) && !fs::is_directory(parent, ec)) {
                Warn(dlg, full + "\nThe folder does not exist.\nCheck the path and try again.");
                return;
            }
            if (!st.save && (ofn.Flags & OFN_FILEMUSTEXIST) && !fs::is_regular_file(full, ec)) {
                Warn(dlg, full + "\nFile not found.\nCheck the file name and try again.");
                return;
            }
            if (st.save && (ofn.Flags & OFN_OVERWRITEPROMPT) && fs::exists(full, ec)) {
                std::string caption = GetWindowTextString(dlg);
                std::string q = full.substr(full.find_last_of('/') + 1) + " already exists.\nDo you want to replace it?";
                // No is the default button, and any answer other than Yes keeps the dialog open.
                if (MessageBox(dlg, q.c_str(), caption.c_str(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) return;
            }
        }
        paths.push_back(full);
    }
    // The hook may still refuse.
    st.pending = paths.front();
    std::vector<char> file(paths.front().begin(), paths.front().end());
    file.push_back(0);
    LRESULT refused = Notify(dlg, st, CDN_FILEOK, file.data());
    st.pending.clear();
    // The hook may have closed the dialog while handling CDN_FILEOK, so the window is checked
    // before anything is written.
    if (refused || !IsWindow(dlg)) return;

    // The answer in the caller's record.
    std::string result;
    WORD offset, extension = 0;
    // For "/home/u/a.txt" (13 characters), offset is 8, the index of "a". Extension is 13 - 3 =
    // 10, the index of "txt", and it stays 0 when there is no extension.
    if (paths.size() == 1) {
        result = paths[0];
        offset = WORD(result.find_last_of('/') + 1);
        std::string ext = ExtensionOf(result.substr(offset));
        if (!ext.empty()) extension = WORD(result.size() - ext.size());
    } else {
        std::string folder = paths[0].substr(0, paths[0].find_last_of('/'));
        result = folder;
        result += '\0';
        for (const auto& p : paths) {
            // Every path must share the first path's folder, or the dialog warns and stays open.
            if (p.substr(0, p.find_last_of('/')) != folder) {
                Warn(dlg, "Choose files of one folder only.");
                return;
            }
            result += p.substr(p.find_last_of('/') + 1);
            result += '\0';
        }
        offset = WORD(folder.size() + 1);
    }
    // The limit of 0xFFFF keeps the WORD offsets valid. When the result does not fit, the first
    // two bytes get the size needed, low byte first: 300 becomes 44 and then 1. The dialog then
    // ends with IDABORT, so the call returns FALSE.
    if (result.size() + 1 > ofn.nMaxFile || result.size() > 0xFFFF || !ofn.lpstrFile) {
        st.error = FNERR_BUFFERTOOSMALL;
        if (ofn.lpstrFile && ofn.nMaxFile >= 2) {  // the size needed, as the callers expect
            ofn.lpstrFile[0] = char((result.size() + 1) & 0xFF);
            ofn.lpstrFile[1] = char(((result.size() + 1) >> 8) & 0xFF);
        }
        EndDialog(dlg, IDABORT);
        return;
    }
    std::memcpy(ofn.lpstrFile, result.data(), result.size());
    ofn.lpstrFile[result.size()] = 0;
    ofn.nFileOffset = offset;
    ofn.nFileExtension = extension;
    // nFilterIndex is one-based.
    ofn.nFilterIndex = DWORD(st.filter + 1);
    // The file title is filled only for a single file.
    if (ofn.lpstrFileTitle && paths.size() == 1) Copy(ofn.lpstrFileTitle, ofn.nMaxFileTitle, result.substr(offset));
    std::string ext = paths.size() == 1 ? ExtensionOf(result.substr(offset)) : std::string();
    // Compared case-insensitively with the caller's default extension. With several files ext
    // stays empty.
    if (ofn.lpstrDefExt && !platform::io::EqualsNoCase(ext, ofn.lpstrDefExt)) ofn.Flags |= OFN_EXTENSIONDIFFERENT;
    // The read-only box is reported only when it was shown.
    if (!(ofn.Flags & OFN_HIDEREADONLY) && IsDlgButtonChecked(dlg, chx1)) ofn.Flags |= OFN_READONLY;
    EndDialog(dlg, IDOK);
}

// Copies as much as fits with a terminator and always returns the full length plus one. For "abc"
// and a size of 2, the buffer gets "a" and the return value is 4. A null buffer or zero size only
// reports the length.
LRESULT Answer(char* buffer, WPARAM size, const std::string& s) {
    if (buffer && size > 0) {
        size_t n = std::min<size_t>(s.size(), size - 1);
        std::memcpy(buffer, s.data(), n);
        buffer[n] = 0;
    }
    return LRESULT(s.size() + 1);
}

// Dialog procedure for a template that has no hook: TRUE for WM_INITDIALOG, FALSE for every other
// message.
LRESULT PanelProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

void MakePanel(HWND dlg, FileDialogState& st) {
    OPENFILENAME& ofn = *st.ofn;
    // A panel is made only when there is a hook with a procedure, a template, or both. A hook
    // without a template gets a default-constructed DialogTemplate.
    bool hook = (ofn.Flags & OFN_ENABLEHOOK) && ofn.lpfnHook;
    bool custom = (ofn.Flags & OFN_ENABLETEMPLATE) != 0;
    if (!hook && !custom) return;
    DialogTemplate t;
    if (custom) {
        auto found = FindDialogTemplate(ofn.hInstance, ofn.lpTemplateName);
        if (!found) {
            // An error set here is seen after MakePanel in WM_INITDIALOG, which ends the dialog
            // with IDABORT.
            st.error = CDERR_NOTEMPLATE;
            return;
        }
        t = *found;
    }
    // The template's popup frame bits are removed and it becomes a child of the dialog.
    t.style = (t.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_THICKFRAME | DS_CENTER)) | WS_CHILD |
              WS_CLIPSIBLINGS;
    RECT client;
    GetClientRect(dlg, &client);
    // The hook receives the caller's OPENFILENAME as its WM_INITDIALOG lParam.
    HWND panel = CreateDialogIndirectParam(ofn.hInstance, t, dlg, hook ? ofn.lpfnHook : PanelProc,
                                           reinterpret_cast<LPARAM>(&ofn));
    if (!panel) {
        st.error = CDERR_INITIALIZATION;
        return;
    }
    st.hook = panel;
    // Below the standard controls, as wide as the dialog; the dialog grows by its height.
    RECT pr;
    GetWindowRect(panel, &pr);
    // With a 400×300 client area and a 350×80 panel, the panel goes to (0,300) and is 400 wide.
    // The dialog grows by 80 in height, and in width only when the panel is wider than the client
    // area.
    int width = std::max<int>(client.right, pr.width()), height = pr.height();
    SetWindowPos(panel, nullptr, 0, client.bottom, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    RECT wr;
    GetWindowRect(dlg, &wr);
    SetWindowPos(dlg, nullptr, 0, 0, wr.width() + (width - client.right), wr.height() + height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(panel, SW_SHOWNA);
}

LRESULT FileDialogProc(HWND dlg, UINT msg, WPARAM w, LPARAM l) {
    // st is null until WM_INITDIALOG stores it, which is why the other messages test it.
    FileDialogState* st = StateOf(dlg);
    switch (msg) {
    case WM_INITDIALOG: {
        st = reinterpret_cast<FileDialogState*>(l);
        SetProp(dlg, "qvFileDialog", st);
        for (const auto& f : st->filters)
            SendDlgItemMessage(dlg, cmb1, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.description.c_str()));
        SendDlgItemMessage(dlg, cmb1, CB_SETCURSEL, st->filter, 0);
        if (st->ofn->Flags & OFN_HIDEREADONLY) ShowWindow(GetDlgItem(dlg, chx1), SW_HIDE);
        if (st->ofn->Flags & OFN_READONLY) CheckDlgButton(dlg, chx1, BST_CHECKED);
        // The order is: fill the listing, create the panel, stop on any error, then send
        // CDN_INITDONE.
        Refresh(dlg, *st);
        MakePanel(dlg, *st);
        if (st->error) {
            EndDialog(dlg, IDABORT);
            return FALSE;
        }
        Notify(dlg, *st, CDN_INITDONE);
        SetFocus(GetDlgItem(dlg, edt1));
        // Returns FALSE because focus has been given to the name box explicitly.
        return FALSE;
    }
    case WM_COMMAND: {
        if (!st) return FALSE;
        int id = LOWORD(w), code = HIWORD(w);
        if (id == IDOK) {
            Accept(dlg, *st);
        } else if (id == IDCANCEL) {
            EndDialog(dlg, IDCANCEL);
        } else if (id == pshUp) {
            // In std::filesystem the parent of "/" is "/", so Up at the root stays there.
            ChangeFolder(dlg, *st, fs::path(st->folder).parent_path().string());
        } else if (id == cmb1 && code == CBN_SELCHANGE) {
            int sel = int(SendDlgItemMessage(dlg, cmb1, CB_GETCURSEL, 0, 0));
            if (sel >= 0 && size_t(sel) < st->filters.size()) {
                st->filter = size_t(sel);
                // The caller's record is updated before CDN_TYPECHANGE, so a hook reading
                // nFilterIndex sees the new type.
                st->ofn->nFilterIndex = DWORD(sel + 1);
                Refresh(dlg, *st);
                Notify(dlg, *st, CDN_TYPECHANGE);
            }
        } else if (id == lst1 && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
            HWND list = GetDlgItem(dlg, lst1);
            int sel = int(SendMessage(list, LB_GETCURSEL, 0, 0));
            if (sel < 0 || size_t(sel) >= st->listed.size()) return TRUE;
            bool isFolder = size_t(sel) < st->folderRows;
            if (code == LBN_DBLCLK) {
                // A double click on a folder row enters it. On a file row, Accept works from the
                // name box text rather than from the row.
                if (isFolder) {
                    ChangeFolder(dlg, *st, Join(st->folder, st->listed[size_t(sel)]));
                } else {
                    Accept(dlg, *st);
                }
                return TRUE;
            }
            // Selecting a folder row leaves the name box as it is. With several selected rows,
            // only file rows are joined, each in quotes, in the form NamesIn reads back.
            if (!isFolder) {
                std::string text = st->listed[size_t(sel)];
                int count = (st->ofn->Flags & OFN_ALLOWMULTISELECT) ? int(SendMessage(list, LB_GETSELCOUNT, 0, 0)) : 1;
                if (count > 1) {
                    std::vector<int> rows(size_t(count), 0);
                    SendMessage(list, LB_GETSELITEMS, WPARAM(count), reinterpret_cast<LPARAM>(rows.data()));
                    text.clear();
                    for (int r : rows)
                        if (r >= int(st->folderRows) && size_t(r) < st->listed.size())
                            text += (text.empty() ? "\"" : " \"") + st->listed[size_t(r)] + "\"";
                }
                SetDlgItemText(dlg, edt1, text.c_str());
            }
            Notify(dlg, *st, CDN_SELCHANGE);
        }
        return TRUE;
    }
    case CDM_GETSPEC:
        return st ? Answer(reinterpret_cast<char*>(l), w, GetWindowTextString(GetDlgItem(dlg, edt1))) : -1;
    case CDM_GETFILEPATH: {
        if (!st) return -1;
        // Inside CDN_FILEOK this is the path being accepted. At other times it is the name box
        // text taken as one name under the folder, or the folder itself when the box is empty.
        std::string path = st->pending;
        if (path.empty()) {
            auto names = NamesIn(GetWindowTextString(GetDlgItem(dlg, edt1)), false);
            path = names.empty() ? st->folder : Normal(Join(st->folder, names[0]));
        }
        return Answer(reinterpret_cast<char*>(l), w, path);
    }
    case CDM_GETFOLDERPATH: return st ? Answer(reinterpret_cast<char*>(l), w, st->folder) : -1;
    // w is the control ID and l the new text.
    case CDM_SETCONTROLTEXT: SetDlgItemText(dlg, int(w), reinterpret_cast<const char*>(l)); return TRUE;
    case CDM_HIDECONTROL: ShowWindow(GetDlgItem(dlg, int(w)), SW_HIDE); return TRUE;
    case CDM_SETDEFEXT:
        // Because of the comma operator, both assignments happen only when st exists. A null l
        // turns extension adding off.
        if (st) st->defExt = l ? reinterpret_cast<const char*>(l) : "", st->haveDefExt = l != 0;
        return TRUE;
    // Removing the property makes StateOf return null for any later message.
    case WM_DESTROY: RemoveProp(dlg, "qvFileDialog"); return FALSE;
    }
    return FALSE;
}

// Layout is in dialog units. The dialog is 12 units shorter when the read-only box is hidden.
DialogTemplate FileTemplate(const OPENFILENAME& ofn, bool save) {
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | (ofn.hwndOwner ? 0 : DS_CENTER);
    t.title = ofn.lpstrTitle ? ofn.lpstrTitle : save ? "Save As" : "Open";
    t.x = 16, t.y = 16, t.cx = 280, t.cy = (ofn.Flags & OFN_HIDEREADONLY) ? 170 : 182;
    auto add = [&](const char* cls, const char* text, int id, DWORD style, int x, int y, int cx, int cy, DWORD ex = 0) {
        t.items.push_back({cls, text, id, style | WS_VISIBLE, x, y, cx, cy, ex});
    };
    // The order of these items matters: item 5 is the name box, which RunFileDialog fills in.
    add("STATIC", "Look &in:", stc4, SS_LEFT, 6, 7, 40, 9);
    add("STATIC", "", stcFolder, SS_LEFT | SS_NOPREFIX, 48, 5, 190, 12, WS_EX_CLIENTEDGE);
    add("BUTTON", "&Up", pshUp, WS_TABSTOP, 242, 4, 32, 14);
    DWORD listStyle = WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT |
                      ((ofn.Flags & OFN_ALLOWMULTISELECT) ? LBS_EXTENDEDSEL : 0);
    // No LBS_SORT style, so rows stay in the order Refresh adds them, matching listed.
    add("LISTBOX", "", lst1, listStyle, 6, 22, 268, 106, WS_EX_CLIENTEDGE);
    add("STATIC", "File &name:", stc3, SS_LEFT, 6, 136, 52, 9);
    add("EDIT", "", edt1, WS_TABSTOP | ES_AUTOHSCROLL, 60, 134, 158, 12, WS_EX_CLIENTEDGE);
    add("STATIC", "Files of &type:", stc2, SS_LEFT, 6, 152, 52, 9);
    add("COMBOBOX", "", cmb1, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 60, 150, 158, 80);
    add("BUTTON", "Open as &read-only", chx1, WS_TABSTOP | BS_AUTOCHECKBOX, 60, 166, 120, 10);
    // The default button is IDOK, so Enter in the name box reaches Accept.
    add("BUTTON", save ? "&Save" : "&Open", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 224, 133, 50, 14);
    add("BUTTON", "Cancel", IDCANCEL, WS_TABSTOP, 224, 149, 50, 14);
    return t;
}

BOOL RunFileDialog(OPENFILENAME* ofn, bool save) {
    SetCommonDialogError(0);
    if (!ofn || ofn->lStructSize != sizeof(OPENFILENAME)) {
        SetCommonDialogError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    FileDialogState st;
    st.ofn = ofn;
    st.save = save;
    // lpstrFilter is read as NUL-terminated description and patterns pairs. Reading stops at an
    // empty description, at a pair with empty patterns, or after 256 pairs.
    for (const char* f = ofn->lpstrFilter; f && *f && st.filters.size() < 256;) {
        Filter entry;
        entry.description = f;
        f += entry.description.size() + 1;
        entry.patterns = f;
        f += entry.patterns.size() + 1;
        st.filters.push_back(std::move(entry));
        if (st.filters.back().patterns.empty()) break;
    }
    if (st.filters.empty()) st.filters.push_back({"All files", "*"});
    // A one-based index that is 0 or too large selects the first type.
    st.filter = ofn->nFilterIndex >= 1 && ofn->nFilterIndex <= st.filters.size() ? ofn->nFilterIndex - 1 : 0;
    if (ofn->lpstrDefExt) st.defExt = ofn->lpstrDefExt, st.haveDefExt = true;
    std::error_code ec;
    // strnlen keeps the read within nMaxFile even when the caller's buffer has no terminator.
    std::string initialName = ofn->lpstrFile && ofn->nMaxFile ? std::string(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile)) : "";
    initialName = platform::io::ToNativeSeparators(initialName);
    // The starting folder is the initial directory if it exists, else the folder part of the
    // initial name if that exists, else the current directory, else the root. It is then made
    // absolute and normalized.
    if (ofn->lpstrInitialDir && fs::is_directory(platform::io::ToNativeSeparators(ofn->lpstrInitialDir), ec)) {
        st.folder = platform::io::ToNativeSeparators(ofn->lpstrInitialDir);
    } else if (initialName.find('/') != std::string::npos &&
               fs::is_directory(initialName.substr(0, std::max<size_t>(initialName.find_last_of('/'), 1)), ec)) {
        st.folder = initialName.substr(0, std::max<size_t>(initialName.find_last_of('/'), 1));
    } else {
        st.folder = fs::current_path(ec).string();
    }
    if (st.folder.empty()) st.folder.assign(1, '/');
    st.folder = Normal(fs::absolute(st.folder, ec).string());
    DialogTemplate t = FileTemplate(*ofn, save);
    // Only the final part of the initial name goes into the name box.
    t.items[5].text = initialName.substr(initialName.find_last_of('/') + 1);  // the name box
    INT_PTR r = DialogBoxIndirectParam(nullptr, t, ofn->hwndOwner, FileDialogProc, reinterpret_cast<LPARAM>(&st));
    // -1 means the dialog could not be created.
    if (r == -1) {
        SetCommonDialogError(CDERR_INITIALIZATION);
        return FALSE;
    }
    // Reports the error from a too-small buffer or a failed panel, or 0 when there was none. Only
    // the OK path returns TRUE.
    SetCommonDialogError(st.error);
    if (r != IDOK) return FALSE;
    return TRUE;
}

}  // namespace

// Open and save share one dialog. The save flag changes the title, the button text, extension
// adding and the existence checks.
BOOL GetOpenFileName(OPENFILENAME* ofn) { return RunFileDialog(ofn, false); }
BOOL GetSaveFileName(OPENFILENAME* ofn) { return RunFileDialog(ofn, true); }

}  // namespace platform::win
