#pragma once
// The common dialogs: open and save file, the colour chooser and browse for folder, in the
// shapes their callers know (records, flags, control ids, hook notices). Each runs as a
// modal dialog of the layer, so tests drive them with the scripted responders of Dialog.h.
#include <string>

#include "platform/win/Dialog.h"

namespace platform::win {

// Errors of the last common dialog (CommDlgExtendedError); 0 after a cancel.
inline constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
inline constexpr DWORD CDERR_INITIALIZATION = 0x0002;
inline constexpr DWORD CDERR_NOTEMPLATE = 0x0003;
inline constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;
inline constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
DWORD CommDlgExtendedError();

// ---- Colour chooser.
using LPCCHOOKPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
struct CHOOSECOLOR {
    DWORD lStructSize = sizeof(CHOOSECOLOR);
    HWND hwndOwner = nullptr;
    HWND hInstance = nullptr;
    COLORREF rgbResult = 0;
    COLORREF* lpCustColors = nullptr;  // 16 colours, kept between calls by the caller
    DWORD Flags = 0;
    LPARAM lCustData = 0;
    LPCCHOOKPROC lpfnHook = nullptr;
    const char* lpTemplateName = nullptr;
};
inline constexpr DWORD CC_RGBINIT = 0x0001;
inline constexpr DWORD CC_FULLOPEN = 0x0002;
inline constexpr DWORD CC_PREVENTFULLOPEN = 0x0004;
inline constexpr DWORD CC_ENABLEHOOK = 0x0010;
inline constexpr DWORD CC_SOLIDCOLOR = 0x0080;
inline constexpr DWORD CC_ANYCOLOR = 0x0100;
// Control ids of the colour chooser.
inline constexpr int COLOR_RED = 706, COLOR_GREEN = 707, COLOR_BLUE = 708, COLOR_CURRENT = 709, COLOR_ADD = 712,
                     COLOR_BOX1 = 720, COLOR_CUSTOM1 = 721;
// TRUE when the user chose a colour (rgbResult); FALSE on cancel, colour unchanged.
BOOL ChooseColor(CHOOSECOLOR* cc);

// ---- Open and save file.
struct OPENFILENAME;
using LPOFNHOOKPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
struct OPENFILENAME {
    DWORD lStructSize = sizeof(OPENFILENAME);
    HWND hwndOwner = nullptr;
    HINSTANCE hInstance = nullptr;  // holds lpTemplateName (see Resources.h)
    // Pairs of description and patterns ("*.avi;*.wmv"), each ended by a NUL; an empty
    // string ends the list.
    const char* lpstrFilter = nullptr;
    char* lpstrCustomFilter = nullptr;
    DWORD nMaxCustFilter = 0;
    DWORD nFilterIndex = 0;  // from 1; 0 takes the first
    char* lpstrFile = nullptr;  // in: initial name (may hold a folder); out: the choice
    DWORD nMaxFile = 0;
    char* lpstrFileTitle = nullptr;
    DWORD nMaxFileTitle = 0;
    const char* lpstrInitialDir = nullptr;
    const char* lpstrTitle = nullptr;
    DWORD Flags = 0;
    WORD nFileOffset = 0;
    WORD nFileExtension = 0;
    const char* lpstrDefExt = nullptr;
    LPARAM lCustData = 0;
    LPOFNHOOKPROC lpfnHook = nullptr;
    const char* lpTemplateName = nullptr;
};
inline constexpr DWORD OFN_READONLY = 0x00000001;
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
inline constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
inline constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
inline constexpr DWORD OFN_NOVALIDATE = 0x00000100;
inline constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
inline constexpr DWORD OFN_EXTENSIONDIFFERENT = 0x00000400;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
inline constexpr DWORD OFN_EXPLORER = 0x00080000;
// The notices an explorer-style hook receives (WM_NOTIFY with an OFNOTIFY). A nonzero
// answer (DWL_MSGRESULT) to CDN_FILEOK refuses the OK and keeps the dialog open.
inline constexpr UINT CDN_FIRST = 0u - 601u;
inline constexpr UINT CDN_INITDONE = CDN_FIRST;
inline constexpr UINT CDN_SELCHANGE = CDN_FIRST - 1;
inline constexpr UINT CDN_FOLDERCHANGE = CDN_FIRST - 2;
inline constexpr UINT CDN_FILEOK = CDN_FIRST - 5;
inline constexpr UINT CDN_TYPECHANGE = CDN_FIRST - 6;
struct OFNOTIFY {
    NMHDR hdr;  // hwndFrom: the file dialog (the hook panel's parent)
    OPENFILENAME* lpOFN = nullptr;
    char* pszFile = nullptr;
};
// Messages a hook sends to the file dialog (its panel's parent).
inline constexpr UINT CDM_FIRST = WM_USER + 100;
inline constexpr UINT CDM_GETSPEC = CDM_FIRST;          // name box text into (size w, buffer l)
inline constexpr UINT CDM_GETFILEPATH = CDM_FIRST + 1;  // full path of the name box text
inline constexpr UINT CDM_GETFOLDERPATH = CDM_FIRST + 2;
inline constexpr UINT CDM_SETCONTROLTEXT = CDM_FIRST + 4;  // (id w, text l)
inline constexpr UINT CDM_HIDECONTROL = CDM_FIRST + 5;     // (id w)
inline constexpr UINT CDM_SETDEFEXT = CDM_FIRST + 6;       // (extension l)
// Control ids of the file dialog.
inline constexpr int chx1 = 0x410, stc2 = 0x441, stc3 = 0x442, stc4 = 0x443, lst1 = 0x460, cmb1 = 0x470,
                     edt1 = 0x480, stcFolder = 0x4A0, pshUp = 0x4A1;
// TRUE when a file was chosen; FALSE on cancel (CommDlgExtendedError 0) or a fault.
BOOL GetOpenFileName(OPENFILENAME* ofn);
BOOL GetSaveFileName(OPENFILENAME* ofn);

// ---- Browse for folder.
struct ITEMIDLIST;  // an absolute folder path
using PIDLIST_ABSOLUTE = ITEMIDLIST*;
using BFFCALLBACK = int (*)(HWND dialog, UINT msg, LPARAM l, LPARAM data);
struct BROWSEINFO {
    HWND hwndOwner = nullptr;
    PIDLIST_ABSOLUTE pidlRoot = nullptr;  // null: the file system root
    char* pszDisplayName = nullptr;       // 260 characters: the chosen folder's name
    const char* lpszTitle = nullptr;
    UINT ulFlags = 0;
    BFFCALLBACK lpfn = nullptr;
    LPARAM lParam = 0;
    int iImage = 0;
};
inline constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;
inline constexpr UINT BIF_NEWDIALOGSTYLE = 0x0040;
inline constexpr UINT BFFM_INITIALIZED = 1;
inline constexpr UINT BFFM_SELCHANGED = 2;  // l: the PIDLIST_ABSOLUTE now selected
inline constexpr UINT BFFM_SETSTATUSTEXT = WM_USER + 100;
inline constexpr UINT BFFM_ENABLEOK = WM_USER + 101;
inline constexpr UINT BFFM_SETSELECTION = WM_USER + 103;  // (TRUE, path) selects a folder
inline constexpr int kBrowseList = 0x3741, kBrowsePath = 0x3742, kBrowseStatus = 0x3743;
// The chosen folder (free it with ILFree), or null on cancel.
PIDLIST_ABSOLUTE SHBrowseForFolder(BROWSEINFO* bi);
BOOL SHGetPathFromIDList(PIDLIST_ABSOLUTE pidl, char* path);  // path: 260 characters
PIDLIST_ABSOLUTE ILCreateFromPath(const char* path);
void ILFree(PIDLIST_ABSOLUTE pidl);
inline void CoTaskMemFree(PIDLIST_ABSOLUTE pidl) { ILFree(pidl); }

}  // namespace platform::win
