// Browse for folder: the folders below the one shown, one level at a time; the caller's
// callback hears when the dialog is up and of every change of the selection.
#include <cstring>
#include <filesystem>

#include "platform/io/Paths.h"
#include "platform/win/CommonDialogInternal.h"
#include "platform/win/CommonDialogs.h"
#include "platform/win/Controls.h"

namespace platform::win {

// Implements a folder picker in the shape of the shell's browse-for-folder calls, where a folder
// identifier is just a normalized path string held in a heap ITEMIDLIST. SHBrowseForFolder builds
// the dialog template and keeps a BrowseState on its own stack. It hands that state's address to
// the dialog through the init parameter, and BrowseProc stores it as a window property so every
// later message can reach it. Show fills the list with the shown folder's subfolders, plus an
// upward row below the root, and keeps rows parallel to the list items. Select records the chosen
// path and reports it to the caller's callback. Identifiers from ILCreateFromPath and
// SHBrowseForFolder are released with ILFree.
struct ITEMIDLIST {
    std::string path;
};

namespace {

namespace fs = std::filesystem;

// Lives on SHBrowseForFolder's stack for the whole modal loop. root bounds navigation and defaults
// to "/". shown is the folder being listed, selected is what OK returns, and rows[i] is the full
// path behind list item i.
struct BrowseState {
    BROWSEINFO* bi = nullptr;
    std::string root = "/", shown, selected;
    std::vector<std::string> rows;  // full paths of the list's rows
};

BrowseState* StateOf(HWND dlg) { return reinterpret_cast<BrowseState*>(GetProp(dlg, "qvBrowseState")); }

// Canonical form used for every comparison: native separators, dot segments resolved lexically,
// and no trailing slash except on "/". An empty result becomes "/". For example, "a/b/../c/" turns
// into "a/c".
std::string Normal(const std::string& path) {
    std::string p = fs::path(platform::io::ToNativeSeparators(path)).lexically_normal().string();
    if (p.size() > 1 && p.back() == '/') p.pop_back();
    return p.empty() ? "/" : p;
}

// Requires root plus a separator as a prefix. With root "/home/a", the path "/home/a/x" is inside
// but "/home/ab" is not. A root of "/" admits every path.
bool Within(const std::string& root, const std::string& path) {
    return root == "/" || path == root || path.compare(0, root.size() + 1, root + "/") == 0;
}

// The ITEMIDLIST handed to the callback is a local, so its address is only good for the duration
// of the callback.
void Select(HWND dlg, BrowseState& st, const std::string& path) {
    st.selected = path;
    SetDlgItemText(dlg, kBrowsePath, path.c_str());
    if (st.bi->lpfn) {
        ITEMIDLIST id{path};
        st.bi->lpfn(dlg, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(&id), st.bi->lParam);
    }
}

// Rebuilds the list box and rows in step. The parent entry comes first, and only below the root,
// so navigation can never climb past it. Each subfolder from ListFolder is joined without doubling
// the slash at "/". Ends by selecting the shown folder itself.
void Show(HWND dlg, BrowseState& st, const std::string& folder) {
    st.shown = folder;
    st.rows.clear();
    HWND list = GetDlgItem(dlg, kBrowseList);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    if (folder != st.root) {
        st.rows.push_back(fs::path(folder).parent_path().string());
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("[..]"));
    }
    for (const auto& f : detail::ListFolder(folder, "").folders) {
        st.rows.push_back(folder == "/" ? "/" + f : folder + "/" + f);
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.c_str()));
    }
    Select(dlg, st, folder);
}

LRESULT BrowseProc(HWND dlg, UINT msg, WPARAM w, LPARAM l) {
    BrowseState* st = StateOf(dlg);
    switch (msg) {
    // The state pointer arrives only with this message. It is kept as a window property so that
    // later messages, which find it through StateOf, can use it.
    case WM_INITDIALOG:
        st = reinterpret_cast<BrowseState*>(l);
        SetProp(dlg, "qvBrowseState", st);
        Show(dlg, *st, st->root);
        if (st->bi->lpfn) st->bi->lpfn(dlg, BFFM_INITIALIZED, 0, st->bi->lParam);
        return TRUE;
    // A nonzero w means l is a path string; zero means l points at an ITEMIDLIST. Requests outside
    // the root, or naming no directory, are refused and leave the view as it is. The error_code
    // overload keeps is_directory from throwing.
    case BFFM_SETSELECTION: {
        if (!st || !l) return FALSE;
        std::string path = w ? std::string(reinterpret_cast<const char*>(l)) : reinterpret_cast<ITEMIDLIST*>(l)->path;
        path = Normal(path);
        std::error_code ec;
        if (!Within(st->root, path) || !fs::is_directory(path, ec)) return FALSE;
        Show(dlg, *st, path);
        return TRUE;
    }
    case BFFM_ENABLEOK: EnableWindow(GetDlgItem(dlg, IDOK), l != 0); return TRUE;
    case BFFM_SETSTATUSTEXT: SetDlgItemText(dlg, kBrowseStatus, reinterpret_cast<const char*>(l)); return TRUE;
    case WM_COMMAND: {
        if (!st) return FALSE;
        int id = LOWORD(w), code = HIWORD(w);
        // A single click only changes the selection. A double click opens the row, which for
        // "[..]" moves up to the parent.
        if (id == kBrowseList && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
            int sel = int(SendDlgItemMessage(dlg, kBrowseList, LB_GETCURSEL, 0, 0));
            if (sel < 0 || size_t(sel) >= st->rows.size()) return TRUE;
            if (code == LBN_DBLCLK)
                Show(dlg, *st, st->rows[size_t(sel)]);
            else
                Select(dlg, *st, st->rows[size_t(sel)]);
        } else if (id == IDOK || id == IDCANCEL) {
            EndDialog(dlg, id);
        }
        return TRUE;
    }
    // Removes the property so the window no longer refers to the BrowseState, which ends when
    // SHBrowseForFolder returns.
    case WM_DESTROY: RemoveProp(dlg, "qvBrowseState"); return FALSE;
    }
    return FALSE;
}

}  // namespace

// Returns a heap ITEMIDLIST holding the normalized path, to be released with ILFree. A null path
// gives null.
PIDLIST_ABSOLUTE ILCreateFromPath(const char* path) { return path ? new ITEMIDLIST{Normal(path)} : nullptr; }
void ILFree(PIDLIST_ABSOLUTE pidl) { delete pidl; }

// Expects a buffer of 260 chars. A path that would need more, counting its terminator, fails and
// leaves an empty string.
BOOL SHGetPathFromIDList(PIDLIST_ABSOLUTE pidl, char* path) {
    if (!pidl || !path) return FALSE;
    if (pidl->path.size() >= 260) {
        path[0] = 0;
        return FALSE;
    }
    std::memcpy(path, pidl->path.c_str(), pidl->path.size() + 1);
    return TRUE;
}

// Runs the dialog modally. A root from pidlRoot must be an existing directory or nothing is shown;
// without one, the root is "/". Returns null on cancel or failure, otherwise a new ITEMIDLIST of
// the selection for the caller to free with ILFree.
PIDLIST_ABSOLUTE SHBrowseForFolder(BROWSEINFO* bi) {
    detail::SetCommonDialogError(0);
    if (!bi) return nullptr;
    BrowseState st;
    st.bi = bi;
    std::error_code ec;
    if (bi->pidlRoot) {
        st.root = Normal(bi->pidlRoot->path);
        if (!fs::is_directory(st.root, ec)) return nullptr;
    }
    DialogTemplate t;
    // The dialog is centred only when there is no owner window.
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | (bi->hwndOwner ? 0 : DS_CENTER);
    t.title = "Browse for Folder";
    t.x = 20, t.y = 20, t.cx = 212, t.cy = 188;
    auto add = [&](const char* cls, const char* text, int id, DWORD style, int x, int y, int cx, int cy, DWORD ex = 0) {
        t.items.push_back({cls, text, id, style | WS_VISIBLE, x, y, cx, cy, ex});
    };
    add("STATIC", bi->lpszTitle ? bi->lpszTitle : "", 0xFFFF, SS_LEFT, 8, 6, 196, 18);
    add("STATIC", "", kBrowsePath, SS_LEFT | SS_NOPREFIX, 8, 26, 196, 12, WS_EX_CLIENTEDGE);
    add("LISTBOX", "", kBrowseList, WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 8, 42, 196, 112,
        WS_EX_CLIENTEDGE);
    add("STATIC", "", kBrowseStatus, SS_LEFT, 8, 158, 90, 9);
    add("BUTTON", "OK", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 98, 168, 50, 14);
    add("BUTTON", "Cancel", IDCANCEL, WS_TABSTOP, 154, 168, 50, 14);
    INT_PTR r = DialogBoxIndirectParam(nullptr, t, bi->hwndOwner, BrowseProc, reinterpret_cast<LPARAM>(&st));
    // -1 means the dialog could not be created; this is recorded as the common-dialog error before
    // the null return below.
    if (r == -1) detail::SetCommonDialogError(CDERR_INITIALIZATION);
    if (r != IDOK || st.selected.empty()) return nullptr;
    if (bi->pszDisplayName) {
        // The display name is the last path component, or "/" at the top, cut to 259 chars so it
        // fits a 260-char buffer with its terminator.
        std::string name = st.selected == "/" ? "/" : fs::path(st.selected).filename().string();
        name.resize(std::min<size_t>(name.size(), 259));
        std::memcpy(bi->pszDisplayName, name.c_str(), name.size() + 1);
    }
    return new ITEMIDLIST{st.selected};
}

}  // namespace platform::win
